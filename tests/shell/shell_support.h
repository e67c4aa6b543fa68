#pragma once
// Helpers of the shell's tests: panes that answer the pane commands as the
// real panes do, and a fixture that starts and ends the program around each
// test.

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/doc_template.h"
#include "app/main_frame.h"
#include "app/zelmora_app.h"
#include "base/file_exception.h"
#include "profile/profile.h"
#include "support/index_fixture.h"
#include "support/modal_driver.h"
#include "ui/cmd_target.h"
#include "ui/resource.h"
#include "ui/window_placement.h"
#include "views/split_frame.h"
#include "views/zelmora_gui_doc.h"

// The window placement sees screens of these areas (the first the primary)
// while the object lives.
class CFakeScreens {
public:
    explicit CFakeScreens(std::vector<QRect> areas)
        : m_previous(SetScreenAreaSource([areas = std::move(areas)] { return areas; }))
    {
    }
    ~CFakeScreens() { SetScreenAreaSource(m_previous); }
    CFakeScreens(const CFakeScreens&) = delete;
    CFakeScreens& operator=(const CFakeScreens&) = delete;

private:
    ScreenAreaSource m_previous;
};

inline CZelmoraApp& App() { return *static_cast<CZelmoraApp*>(qApp); }

// A pane with the real panes' command rules: both answer Open, Copy (enabled
// with result lines), the colours, the font, Settings, print and preview; the
// text pane's text output is enabled with text lines, the result pane's never;
// translation aid is always greyed.
class CFakePane : public QAbstractScrollArea, public CCommandTable<CFakePane>, public IDocView {
public:
    CFakePane(CZelmoraGuiDoc* pDoc, bool bText, QWidget* pParent)
        : QAbstractScrollArea(pParent), m_pDoc(pDoc), m_bText(bText)
    {
        setAccessibleName(bText ? QStringLiteral("text") : QStringLiteral("result"));
        m_pDoc->AddView(this);
    }
    ~CFakePane() override { m_pDoc->RemoveView(this); }

    static std::span<const SCommand<CFakePane>> Commands()
    {
        using P = CFakePane;
        static constexpr SCommand<P> kCommands[] = {
            {ID_FILE_OPEN, [](P& p) { p.Open(); }},
            {ID_EDIT_COPY, [](P& p) { p.Record(ID_EDIT_COPY); },
             [](const P& p) { return p.m_pDoc->m_resultList.GetCount() != 0; }},
            {ID_FONT, [](P& p) { p.Record(ID_FONT); }},
            {ID_TEXT_COLOR, [](P& p) { p.Record(ID_TEXT_COLOR); }},
            {ID_BK_COLOR, [](P& p) { p.Record(ID_BK_COLOR); }},
            {ID_SETTINGS, [](P& p) { p.Record(ID_SETTINGS); }},
            {ID_TEXT_OUTPUT, [](P& p) { p.Record(ID_TEXT_OUTPUT); },
             [](const P& p) { return p.m_bText && p.m_pDoc->m_textList.GetCount() != 0; }},
            {ID_TRANSLATION_AID, [](P& p) { p.Record(ID_TRANSLATION_AID); }, [](const P&) { return false; }},
            {ID_FILE_PRINT, [](P& p) { p.Record(ID_FILE_PRINT); }},
            {ID_FILE_PRINT_PREVIEW, [](P& p) { p.Record(ID_FILE_PRINT_PREVIEW); }},
        };
        return kCommands;
    }

    void Record(int nID)
    {
        if (nID == s_nThrowOn)
            throw CFileException(CFileException::readError, "/nowhere/text.txt", 5);
        m_commands.push_back(nID);
    }

    void Open()
    {
        Record(ID_FILE_OPEN);
        // Whatever the open routine does, the views are updated.
        struct SUpdate {
            CZelmoraGuiDoc* pDoc;
            ~SUpdate() { pDoc->UpdateAllViews(); }
        } update{m_pDoc};
        m_pDoc->OpenTextFile();
    }

    void OnUpdate() override { ++m_nUpdates; }

    CZelmoraGuiDoc* m_pDoc;
    bool m_bText;
    int m_nUpdates = 0;
    std::vector<int> m_commands;
    static inline int s_nThrowOn = 0;  // a command that fails with a file error
};

inline CSplitFrame::SPaneFactory FakePanes()
{
    CSplitFrame::SPaneFactory panes;
    panes.createText = [](CZelmoraGuiDoc* pDoc, QWidget* pParent) -> QWidget* { return new CFakePane(pDoc, true, pParent); };
    panes.createResult = [](CZelmoraGuiDoc* pDoc, QWidget* pParent) -> QWidget* {
        return new CFakePane(pDoc, false, pParent);
    };
    return panes;
}

inline CFakePane* Pane(CSplitFrame* pFrame, int nColumn) { return static_cast<CFakePane*>(pFrame->GetPane(nColumn)); }

inline void ProcessEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Starts the program on a fresh profile in a temporary folder and ends it
// after the test.
class CShellTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        m_pModal = std::make_unique<CModalDriver>();
        CFakePane::s_nThrowOn = 0;
        App().SetPaneFactory(FakePanes());
    }
    void TearDown() override
    {
        if (m_bStarted)
            App().ExitInstance();
        EXPECT_TRUE(m_pModal->Unexpected().empty()) << m_pModal->Unexpected().front().toStdString();
        m_pModal.reset();
        App().SetPaneFactory(CSplitFrame::DefaultPanes());
        CTempDirTest::TearDown();
    }

    // With an index directory set, so no settings dialog comes up.
    void Start()
    {
        ASSERT_TRUE(WriteProfileString("Index", "Dir", Prefix()));
        ASSERT_TRUE(App().InitInstance());
        m_bStarted = true;
        ProcessEvents();
    }
    void Exit()
    {
        App().ExitInstance();
        m_bStarted = false;
    }

    CMainFrame& Frame() { return *App().GetMainFrame(); }
    CSplitFrame* Active() { return Frame().GetActiveFrame(); }
    QAction* Action(int nID) { return Frame().GetCommandAction(nID); }
    bool Enabled(int nID) { return Action(nID)->isEnabled(); }
    // As a menu item or a button sends it.
    void Run(int nID) { Action(nID)->trigger(); }

    std::unique_ptr<CModalDriver> m_pModal;
    bool m_bStarted = false;
};
