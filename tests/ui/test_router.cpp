// The command route on its own: who runs a command, who decides its state,
// and what becomes of a file error that escapes it.
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

#include "base/file_exception.h"
#include "support/modal_driver.h"
#include "support/temp_folder.h"
#include "ui/cmd_target.h"
#include "ui/command_router.h"
#include "ui/resource.h"
#include "views/zelmora_gui_doc.h"

namespace {

// Targets with tables of commands, handled with or without an enable rule;
// each run is logged as "name:id".
class CLoggingTarget {
public:
    CLoggingTarget(std::string name, std::vector<std::string>* pLog) : m_name(std::move(name)), m_pLog(pLog) {}

    void Ran(int nID)
    {
        if (nID == m_nThrowOn)
            throw CFileException(CFileException::writeError, "/nowhere/out.txt", 28);
        m_pLog->push_back(m_name + ":" + std::to_string(nID));
    }

    int m_nThrowOn = 0;

private:
    std::string m_name;
    std::vector<std::string>* m_pLog;
};

// 1 without an enable rule, 2 greyed, 3 enabled.
class CPaneTarget : public CLoggingTarget, public CCommandTable<CPaneTarget> {
public:
    using CLoggingTarget::CLoggingTarget;

    static std::span<const SCommand<CPaneTarget>> Commands()
    {
        using T = CPaneTarget;
        static constexpr SCommand<T> kCommands[] = {
            {1, [](T& t) { t.Ran(1); }},
            {2, [](T& t) { t.Ran(2); }, [](const T&) { return false; }},
            {3, [](T& t) { t.Ran(3); }, [](const T&) { return true; }},
        };
        return kCommands;
    }
};

// 1, 4 and Open without an enable rule, 2 enabled.
class CAppTarget : public CLoggingTarget, public CCommandTable<CAppTarget> {
public:
    using CLoggingTarget::CLoggingTarget;

    static std::span<const SCommand<CAppTarget>> Commands()
    {
        using T = CAppTarget;
        static constexpr SCommand<T> kCommands[] = {
            {1, [](T& t) { t.Ran(1); }},
            {4, [](T& t) { t.Ran(4); }},
            {2, [](T& t) { t.Ran(2); }, [](const T&) { return true; }},
            {ID_FILE_OPEN, [](T& t) { t.Ran(ID_FILE_OPEN); }},
        };
        return kCommands;
    }
};

class RouterTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        m_router.SetRouteProvider([this] {
            SCommandRoute route;
            route.targets = {&m_pane, &m_doc, &m_app};
            return route;
        });
        m_router.SetLoadProbe(&CZelmoraGuiDoc::IsAnyTextLoading);
        m_router.SetAfterCommand([this] { ++m_nAfter; });
    }

    std::vector<std::string> m_log;
    CPaneTarget m_pane{"pane", &m_log};
    CZelmoraGuiDoc m_doc;
    CAppTarget m_app{"app", &m_log};
    CCommandRouter m_router;
    int m_nAfter = 0;
};

TEST_F(RouterTest, EnablingIsAskedAlongTheRoute)
{
    struct SRow {
        int nID;
        bool bEnabled;
        const char* why;
    };
    const SRow rows[] = {
        {1, true, "the first handler has no enable rule"},
        {2, false, "the first handler's rule greys it, whatever comes later"},
        {3, true, "the pane's rule enables it"},
        {4, true, "only the application handles it"},
        {ID_FILE_SAVE, true, "the document handles Save"},
        {99, false, "nobody handles it"},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(m_router.IsEnabled(row.nID), row.bEnabled) << row.why;
}

TEST_F(RouterTest, TheFirstHandlerRunsAnEnabledCommandOnly)
{
    EXPECT_TRUE(m_router.Execute(1));
    EXPECT_TRUE(m_router.Execute(4));
    EXPECT_FALSE(m_router.Execute(2));  // greyed: a stale shortcut must not run it
    EXPECT_FALSE(m_router.Execute(99));
    EXPECT_EQ(m_log, (std::vector<std::string>{"pane:1", "app:4"}));
    EXPECT_EQ(m_nAfter, 4);  // the states are refreshed after every command
}

TEST_F(RouterTest, FileErrorEscapingACommandIsReportedAndTheProgramGoesOn)
{
    CModalDriver modal;
    modal.ExpectMessage();
    m_pane.m_nThrowOn = 3;
    EXPECT_TRUE(m_router.Execute(3));
    ASSERT_EQ(modal.Messages().size(), 1u);
    EXPECT_EQ(modal.Messages()[0].text, QString::fromUtf8("コマンドは失敗しました。"));
    EXPECT_EQ(modal.Messages()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(modal.Messages()[0].title, QStringLiteral("Zelmora"));
    EXPECT_EQ(m_nAfter, 1);
    // The next command runs as usual.
    EXPECT_TRUE(m_router.Execute(1));
    EXPECT_EQ(m_log, (std::vector<std::string>{"pane:1"}));
}

TEST_F(RouterTest, CommandsGivenDuringALoadRunAfterItInTheirOrder)
{
    // A text load of this document runs in the pump; Open stays enabled, so
    // its keys are not lost either.
    bool bSawLoad = false;
    bool bOpenEnabledDuringLoad = false;
    std::size_t nPendingDuringLoad = 0;
    std::vector<std::string> logDuringLoad;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!m_doc.IsLoadingText() || m_doc.m_textList.GetCount() < 100 || bSawLoad)
            return;
        bSawLoad = true;
        bOpenEnabledDuringLoad = m_router.IsEnabled(ID_FILE_OPEN);
        EXPECT_TRUE(m_router.Execute(4));
        EXPECT_TRUE(m_router.Execute(ID_FILE_OPEN));
        EXPECT_TRUE(m_router.Execute(1));
        // Close runs at once: it is how a load is ended.
        EXPECT_TRUE(m_router.Execute(ID_FILE_CLOSE));
        nPendingDuringLoad = m_router.GetPendingCount();
        logDuringLoad = m_log;
    });
    probe.start();
    const std::string path = Path("long.txt");
    // Many lines, each a turn of the event loop: the probe meets the load.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i) + "\n";
    WriteFile("long.txt", text);
    m_doc.SetPumpInterval(0);
    CModalDriver modal;
    modal.Expect([&](QWidget* pModal) { ChooseFile(pModal, path); });
    EXPECT_TRUE(m_doc.OpenTextFile());
    probe.stop();
    EXPECT_TRUE(bSawLoad);
    EXPECT_TRUE(bOpenEnabledDuringLoad);
    EXPECT_EQ(nPendingDuringLoad, 3u);
    EXPECT_TRUE(logDuringLoad.empty());
    EXPECT_EQ(m_doc.m_textList.GetCount(), 20000u);
    QTRY_COMPARE(m_router.GetPendingCount(), 0u);
    EXPECT_EQ(m_log, (std::vector<std::string>{"app:4", "app:" + std::to_string(ID_FILE_OPEN), "pane:1"}));
}

}  // namespace
