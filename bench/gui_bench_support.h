#pragma once
// What the GUI benchmarks share: an offscreen application with a profile of
// its own, and a document window's two panes.

#include <QApplication>
#include <QElapsedTimer>

#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>

#include "views/zel_disp_view.h"
#include "views/zelmora_gui_doc.h"
#include "views/zelmora_view.h"

// Offscreen unless a display was chosen; a fresh profile folder unless one
// was given.
inline void PrepareGuiBenchEnvironment()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (::getenv("XDG_CONFIG_HOME") == nullptr) {
        std::string config = (std::filesystem::temp_directory_path() / "zelmora-bench-XXXXXX").string();
        if (::mkdtemp(config.data()) != nullptr)
            ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
}

struct CBenchWindow {
    explicit CBenchWindow(QSize paneSize = QSize(600, 700))
    {
        pDoc = std::make_unique<CZelmoraGuiDoc>();
        pText = std::make_unique<CZelmoraView>(pDoc.get());
        pResult = std::make_unique<CZelDispView>(pDoc.get());
        for (CLinePane* pane : {static_cast<CLinePane*>(pText.get()), static_cast<CLinePane*>(pResult.get())}) {
            pane->resize(paneSize);
            pane->OnInitialUpdate();
            pane->show();
        }
        pText->move(0, 0);
        pResult->move(paneSize.width(), 0);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    ~CBenchWindow()
    {
        pText.reset();
        pResult.reset();
        pDoc.reset();
    }

    std::unique_ptr<CZelmoraGuiDoc> pDoc;
    std::unique_ptr<CZelmoraView> pText;
    std::unique_ptr<CZelDispView> pResult;
};

inline long PeakRssKiB()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
