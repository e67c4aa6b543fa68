#include "views/font_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct CNamedColor {
    COLORREF color;
    const char* name;
};

// The old dialog's sixteen colours, in its order.
constexpr CNamedColor kColors[] = {
    {RGB(0, 0, 0), "黒"},          {RGB(128, 0, 0), "茶"},       {RGB(0, 128, 0), "緑"},
    {RGB(128, 128, 0), "オリーブ"}, {RGB(0, 0, 128), "紺"},       {RGB(128, 0, 128), "紫"},
    {RGB(0, 128, 128), "青緑"},    {RGB(128, 128, 128), "灰色"}, {RGB(192, 192, 192), "銀色"},
    {RGB(255, 0, 0), "赤"},        {RGB(0, 255, 0), "黄緑"},     {RGB(255, 255, 0), "黄"},
    {RGB(0, 0, 255), "青"},        {RGB(255, 0, 255), "赤紫"},   {RGB(0, 255, 255), "水色"},
    {RGB(255, 255, 255), "白"},
};

QColor ToQColor(COLORREF cr)
{
    return QColor(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}

}  // namespace

CFontDlg::CFontDlg(const QFont& initial, QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QString::fromUtf8("フォント"));
    setObjectName(QStringLiteral("fontDialog"));

    m_pFontChooser = new QFontDialog(this);
    m_pFontChooser->setObjectName(QStringLiteral("fontChooser"));
    m_pFontChooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_pFontChooser->setWindowFlags(Qt::Widget);
    m_pFontChooser->setSizeGripEnabled(false);  // the grip belongs to our dialog
    m_pFontChooser->setCurrentFont(initial);

    m_pColor = new QComboBox(this);
    m_pColor->setObjectName(QStringLiteral("fontColor"));
    m_pColor->setAccessibleName(QString::fromUtf8("色"));
    for (const CNamedColor& entry : kColors) {
        QPixmap swatch(16, 12);
        swatch.fill(ToQColor(entry.color));
        m_pColor->addItem(QIcon(swatch), QString::fromUtf8(entry.name), QVariant::fromValue(entry.color));
    }
    m_pColor->setCurrentIndex(0);
    auto* colorLabel = new QLabel(QString::fromUtf8("色(&C):"), this);
    colorLabel->setBuddy(m_pColor);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(m_pColor);
    colorRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pFontChooser);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
    m_pFontChooser->setVisible(true);
}

QFont CFontDlg::GetFont() const
{
    return m_pFontChooser->currentFont();
}

COLORREF CFontDlg::GetColor() const
{
    return m_pColor->currentData().value<COLORREF>();
}

void CFontDlg::SetColor(COLORREF color)
{
    for (int i = 0; i < m_pColor->count(); ++i) {
        if (m_pColor->itemData(i).value<COLORREF>() == color)
            m_pColor->setCurrentIndex(i);
    }
}

const std::vector<COLORREF>& CFontDlg::Colors()
{
    static const std::vector<COLORREF> colors = [] {
        std::vector<COLORREF> list;
        for (const CNamedColor& entry : kColors)
            list.push_back(entry.color);
        return list;
    }();
    return colors;
}
