#pragma once
// The find bar under a document window's panes: the text to find in the text
// pane, whether only whole words count, the next and previous buttons, and a
// word on the last step (not found, round past the end). Enter finds the
// next match, Shift+Enter the previous one, Esc closes the bar.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

class CFindBar : public QWidget {
    Q_OBJECT

public:
    explicit CFindBar(QWidget* pParent = nullptr);

    QString Text() const;
    bool IsWholeWord() const;
    // Shows the bar with the focus in its field, the text there selected.
    void Open();
    // What the last step came to; empty to say nothing.
    void SetState(const QString& text);
    QString GetState() const;

signals:
    void findRequested(bool bBackward);
    // Esc or the close button: the bar is hidden.
    void closed();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void Close();

    QLineEdit* m_pText;
    QCheckBox* m_pWholeWord;
    QLabel* m_pState;
};
