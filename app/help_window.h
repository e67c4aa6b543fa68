#pragma once
// ﾍﾙﾌﾟ > 目次: the installed manual (one HTML page made at build time from
// the README's reading sections and zelmora(1)) in a small window of ours,
// so it opens the same with or without a desktop browser.

#include <QDialog>

#include <string>

class QTextBrowser;

// The manual's path: $ZELMORA_MANUAL when set, else the installed one
// beside the program, else the build tree's; empty when none is there.
std::string FindManual();

class CHelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit CHelpWindow(const std::string& manualPath, QWidget* pParent = nullptr);
    QTextBrowser* Browser() const { return m_pBrowser; }

private:
    QTextBrowser* m_pBrowser;
};

// Shows the manual (one window, raised when it is open already); false when
// there is no manual to show.
bool ShowManual(QWidget* pOwner);
