/*
 * Builds a one-row search bar that does no searching itself: it emits findRequested with a
 * direction, and its owner reads Text and IsWholeWord and reports back through SetState. Enter,
 * Shift+Enter and the buttons all end in that one signal. Esc and the close button both go through
 * Close, which hides the bar and then emits closed.
 */
#include "views/find_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QToolButton* Button(const char* text, const char* name, QWidget* pParent)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setText(QString::fromUtf8(text));
    pButton->setObjectName(QString::fromLatin1(name));
    pButton->setAccessibleName(QString::fromUtf8(text));
    pButton->setAutoRaise(true);
    return pButton;
}

}  // namespace

CFindBar::CFindBar(QWidget* pParent)
    : QWidget(pParent), m_pText(new QLineEdit(this)), m_pWholeWord(new QCheckBox(QString::fromUtf8("単語単位"), this)),
      m_pState(new QLabel(this))
{
    setObjectName(QStringLiteral("findBar"));
    setAccessibleName(QString::fromUtf8("検索バー"));
    m_pText->setObjectName(QStringLiteral("findText"));
    m_pText->setAccessibleName(QString::fromUtf8("検索する文字列"));
    m_pText->setClearButtonEnabled(true);
    // Lets eventFilter see the field's key presses before the field does, which Shift+Enter
    // depends on.
    m_pText->installEventFilter(this);
    m_pWholeWord->setObjectName(QStringLiteral("findWholeWord"));
    m_pState->setObjectName(QStringLiteral("findState"));
    m_pState->setAccessibleName(QString::fromUtf8("検索の結果"));
    QToolButton* pPrev = Button("前を検索", "findPrev", this);
    QToolButton* pNext = Button("次を検索", "findNext", this);
    QToolButton* pClose = Button("閉じる", "findClose", this);

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(4, 2, 4, 2);
    auto* pLabel = new QLabel(QString::fromUtf8("検索:"), this);
    pLabel->setBuddy(m_pText);
    pLayout->addWidget(pLabel);
    // The field and the result label have the same stretch factor, so they share the spare width
    // while the buttons keep theirs.
    pLayout->addWidget(m_pText, 1);
    pLayout->addWidget(m_pWholeWord);
    pLayout->addWidget(pPrev);
    pLayout->addWidget(pNext);
    pLayout->addWidget(m_pState, 1);
    pLayout->addWidget(pClose);

    connect(m_pText, &QLineEdit::returnPressed, this, [this] { emit findRequested(false); });
    // An edited text makes the last result stale, so the label is emptied. textEdited fires for
    // the user's edits, not for setText.
    connect(m_pText, &QLineEdit::textEdited, this, [this] { SetState(QString()); });
    connect(pNext, &QToolButton::clicked, this, [this] { emit findRequested(false); });
    connect(pPrev, &QToolButton::clicked, this, [this] { emit findRequested(true); });
    connect(pClose, &QToolButton::clicked, this, &CFindBar::Close);
}

QString CFindBar::Text() const { return m_pText->text(); }
bool CFindBar::IsWholeWord() const { return m_pWholeWord->isChecked(); }

void CFindBar::Open()
{
    show();
    m_pText->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it, also when the bar was already open.
    m_pText->selectAll();
}

void CFindBar::SetState(const QString& text) { m_pState->setText(text); }
QString CFindBar::GetState() const { return m_pState->text(); }

void CFindBar::Close()
{
    // Hidden before the signal, so a slot on closed finds the bar already gone and can move the
    // focus elsewhere.
    hide();
    emit closed();
}

void CFindBar::keyPressEvent(QKeyEvent* pEvent)
{
    // Esc pressed in the field arrives here because a line edit leaves that key unhandled and Qt
    // passes it to the parent. With a modifier held it goes on to the base class.
    if (pEvent->key() == Qt::Key_Escape && pEvent->modifiers() == Qt::NoModifier) {
        Close();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

bool CFindBar::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Shift+Enter steps back; the field's own Enter steps on.
    if (pWatched == m_pText && pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) && pKey->modifiers() == Qt::ShiftModifier) {
            emit findRequested(true);
            // Returning true keeps the key from the field. Otherwise its returnPressed would also
            // ask for a forward search, undoing the step back.
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}
