#pragma once
// Beeps and message boxes go through one replaceable hook, so a test can
// observe them without a sound card or a modal box.

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

enum class EMessageIcon {
    none,
    information,
    exclamation,  // the "!" of a user message
    warning,      // the document commands' file messages (gui_message.h)
    stop,
};

class IUserFeedback {
public:
    virtual ~IUserFeedback() = default;
    virtual void Beep() = 0;
    // A message box captioned with the application's title and an OK button.
    virtual void ShowMessage(const QString& text, EMessageIcon icon) = 0;
};

// The default beep (QApplication::beep).
void MessageBeep();
void ShowMessageBox(const QString& text, EMessageIcon icon);

// The box ShowMessageBox runs: captioned "Zelmora", OK, the dialog font and
// colours, the style's margins round its text and wide enough for its
// caption.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, EMessageIcon icon, QWidget* pOwner = nullptr);
int MessageBoxMinimumWidth(const QMessageBox& box);
inline constexpr int kMessageBoxMinMargin = 11;

// Installs `pFeedback` (nullptr: the real beep and box); returns the previous one.
IUserFeedback* SetUserFeedback(IUserFeedback* pFeedback);

// The string table's message for a profile that could not be written,
// naming the profile file: locked or read-only, or another write error.
QString ProfileWriteErrorText();
void ShowProfileWriteError();
