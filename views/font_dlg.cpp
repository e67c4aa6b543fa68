/*
 * Lets the user pick a font's family, face, pixel size, line effects and one of sixteen colours,
 * with a live sample. The slant, weight and size chosen so far are kept in members apart from the
 * widgets, so they outlast a family that lacks them or a half-typed number. Changes to the family,
 * style, size and effects end in UpdateSample, which draws with the very font GetFont returns. The
 * constructor creates the widgets, sets the start values and then connects the signals, in that
 * order. The colour stands apart: it goes through GetColor and SetColor and does not affect the
 * sample.
 */
#include "views/font_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "ui/log_font.h"

namespace {

// One entry of the colour list. The name is UTF-8 and has to be read with fromUtf8.
struct CNamedColor {
    COLORREF color;
    const char* name;
};

// The sixteen named colours the dialog offers, in the order of its list.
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
    // Red is in the lowest byte, the reverse of the usual 0xRRGGBB order: 0x0000FF gives pure red,
    // 0xFF0000 pure blue.
    return QColor(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}

// Suggestions for the drop-down list. The field is editable, so sizes between these can be typed
// as well.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 28, 32, 36, 48, 64, 72, 96, 128, 256, 512};

// Latin and Japanese: the panes show both.
const char kSample[] = "AaBbYyZz 123 あいうアイウ亜愛";

}  // namespace

CFontDlg::CFontDlg(const QFont& initial, QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QString::fromUtf8("フォント"));
    setObjectName(QStringLiteral("fontDialog"));

    // QFontInfo describes the font the system really matched, which may differ from the one asked
    // for. The family, slant and weight start from it, while underline and strike-out are taken
    // from the request.
    const QFontInfo start(initial);
    m_bItalic = start.italic();
    m_nWeight = start.weight();
    // A font set in points reports a pixelSize of -1, so the matched font's size stands in. The
    // unbounded figure is kept because the note below names it when it had to be cut.
    const long long wanted = initial.pixelSize() > 0 ? initial.pixelSize() : start.pixelSize();
    m_nPixelSize = BoundedPixelSize(wanted);

    m_pFamilies = new QListWidget(this);
    m_pFamilies->setObjectName(QStringLiteral("fontFamilies"));
    m_pFamilies->setAccessibleName(QString::fromUtf8("フォント名"));
    m_pFamilies->addItems(QFontDatabase::families());
    m_pStyles = new QListWidget(this);
    m_pStyles->setObjectName(QStringLiteral("fontStyles"));
    m_pStyles->setAccessibleName(QString::fromUtf8("スタイル"));

    m_pSize = new QComboBox(this);
    m_pSize->setObjectName(QStringLiteral("fontSize"));
    m_pSize->setAccessibleName(QString::fromUtf8("サイズ"));
    m_pSize->setEditable(true);
    // Without this, pressing Enter on a typed size would add it to the list.
    m_pSize->setInsertPolicy(QComboBox::NoInsert);
    for (const int size : kSizes)
        m_pSize->addItem(QString::number(size));
    // Sizes beyond what can be drawn are refused as they are typed.
    m_pSize->setValidator(new QIntValidator(1, kMaxFontPixelSize, m_pSize));
    m_pSizeNote = new QLabel(this);
    m_pSizeNote->setObjectName(QStringLiteral("fontSizeNote"));
    m_pSizeNote->setWordWrap(true);
    m_pSizeNote->setText(wanted > kMaxFontPixelSize
                             ? QString::fromUtf8("サイズ %1 は表示できないため %2 ピクセルにしました (1～%2)。")
                                   .arg(wanted)
                                   .arg(kMaxFontPixelSize)
                             : QString::fromUtf8("1～%1 ピクセル").arg(kMaxFontPixelSize));

    m_pUnderline = new QCheckBox(QString::fromUtf8("下線(&U)"), this);
    m_pUnderline->setObjectName(QStringLiteral("fontUnderline"));
    m_pUnderline->setChecked(initial.underline());
    m_pStrikeOut = new QCheckBox(QString::fromUtf8("取り消し線(&K)"), this);
    m_pStrikeOut->setObjectName(QStringLiteral("fontStrikeOut"));
    m_pStrikeOut->setChecked(initial.strikeOut());

    m_pColor = new QComboBox(this);
    m_pColor->setObjectName(QStringLiteral("fontColor"));
    m_pColor->setAccessibleName(QString::fromUtf8("色"));
    for (const CNamedColor& entry : kColors) {
        QPixmap swatch(16, 12);
        swatch.fill(ToQColor(entry.color));
        // The colour travels as item data, so GetColor and SetColor need neither the name nor the
        // position. It has to be stored as a COLORREF, the type they read back.
        m_pColor->addItem(QIcon(swatch), QString::fromUtf8(entry.name), QVariant::fromValue(entry.color));
    }
    // Black, the first entry, stays chosen until SetColor is called; a QFont brings no colour with
    // it.
    m_pColor->setCurrentIndex(0);

    m_pSample = new QLabel(QString::fromUtf8(kSample), this);
    m_pSample->setObjectName(QStringLiteral("fontSample"));
    m_pSample->setAlignment(Qt::AlignCenter);
    // The fixed height keeps the dialog from growing and shrinking as the size changes.
    m_pSample->setFixedHeight(72);  // a large size shows its middle, clipped
    m_pSample->setMinimumWidth(360);
    m_pSample->setFrameShape(QFrame::Panel);
    m_pSample->setFrameShadow(QFrame::Sunken);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    const auto label = [this](const char* text, QWidget* pBuddy) {
        auto* pLabel = new QLabel(QString::fromUtf8(text), this);
        // The buddy gets the focus when the letter marked with & in the label is pressed with Alt.
        pLabel->setBuddy(pBuddy);
        return pLabel;
    };
    grid->addWidget(label("フォント名(&F):", m_pFamilies), 0, 0);
    grid->addWidget(label("スタイル(&Y):", m_pStyles), 0, 1);
    grid->addWidget(label("サイズ(&S):", m_pSize), 0, 2);
    // Both lists span two rows, so the size note fits under the size field beside them.
    grid->addWidget(m_pFamilies, 1, 0, 2, 1);
    grid->addWidget(m_pStyles, 1, 1, 2, 1);
    grid->addWidget(m_pSize, 1, 2);
    grid->addWidget(m_pSizeNote, 2, 2, Qt::AlignTop);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    m_pFamilies->setMinimumWidth(200);
    m_pSize->setMinimumWidth(90);

    auto* effects = new QGroupBox(QString::fromUtf8("文字飾り"), this);
    auto* effectsRow = new QHBoxLayout(effects);
    effectsRow->addWidget(m_pUnderline);
    effectsRow->addWidget(m_pStrikeOut);
    effectsRow->addSpacing(16);
    effectsRow->addWidget(label("色(&C):", m_pColor));
    effectsRow->addWidget(m_pColor);
    effectsRow->addStretch();
    auto* sampleBox = new QGroupBox(QString::fromUtf8("サンプル"), this);
    auto* sampleRow = new QVBoxLayout(sampleBox);
    sampleRow->addWidget(m_pSample);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(effects);
    layout->addWidget(sampleBox);
    layout->addWidget(buttons);

    // The start: its family, else the first; the size as close as it can be drawn.
    const QList<QListWidgetItem*> found = m_pFamilies->findItems(start.family(), Qt::MatchFixedString);
    // MatchFixedString compares whole names without regard to case. With no families at all
    // item(0) is null, which OnFamilyChanged and GetFont both check for.
    m_pFamilies->setCurrentItem(found.isEmpty() ? m_pFamilies->item(0) : found.first());
    // Called by hand because nothing is connected yet. It ends in UpdateSample, which uses the
    // sample label and both effect boxes, so those must exist by now.
    OnFamilyChanged();
    // Filling the list left its first size in the field, so the start size is put there before
    // edits are listened to.
    m_pSize->setCurrentText(QString::number(m_nPixelSize));

    connect(m_pFamilies, &QListWidget::currentRowChanged, this, [this] { OnFamilyChanged(); });
    // Needed beside currentRowChanged, because a click on the row already current changes no row.
    // If weight 700 was wanted and the family's 400 face is shown as the nearest, clicking that
    // face is what makes 400 the choice. A click on another row may run the slot twice, which sets
    // the same values again.
    connect(m_pStyles, &QListWidget::itemClicked, this, [this] { OnStyleChosen(); });
    connect(m_pStyles, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row reached by the keyboard is a choice too; one set by a family
        // change is not (the signal is blocked then).
        if (row >= 0)
            OnStyleChosen();
    });
    connect(m_pSize, &QComboBox::currentTextChanged, this, [this] { OnSizeEdited(); });
    // Leaving the field shows the size that is used.
    connect(m_pSize->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { m_pSize->setCurrentText(QString::number(m_nPixelSize)); });
    connect(m_pUnderline, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(m_pStrikeOut, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    m_pFamilies->setFocus();
    UpdateSample();
}

// Picks the face of the wanted slant whose weight is nearest, or -1 when none has that slant. For
// an upright 700 among upright faces of 400, 600 and 900 the distances are 300, 100 and 200, so
// 600 wins. At equal distance the shorter style name wins, which favours a plain face over one
// with a longer, qualified name; if the lengths are equal too, the earlier face stays.
int CFontDlg::MatchStyle(const std::vector<SStyle>& styles, bool bItalic, int nWeight)
{
    int best = -1;
    for (int i = 0; i < static_cast<int>(styles.size()); ++i) {
        const SStyle& style = styles[static_cast<std::size_t>(i)];
        if (style.bItalic != bItalic)
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const SStyle& chosen = styles[static_cast<std::size_t>(best)];
        const int distance = std::abs(style.nWeight - nWeight);
        const int chosenDistance = std::abs(chosen.nWeight - nWeight);
        if (distance < chosenDistance || (distance == chosenDistance && style.nNameLength < chosen.nNameLength))
            best = i;
    }
    return best;
}

void CFontDlg::OnFamilyChanged()
{
    const QListWidgetItem* pFamily = m_pFamilies->currentItem();
    // Clearing and refilling the list changes its current row, and OnStyleChosen would then
    // overwrite the slant and weight the user chose. The blocker lasts to the end of the function,
    // so it covers setCurrentRow as well.
    const QSignalBlocker blocker(m_pStyles);
    m_pStyles->clear();
    m_styles.clear();
    if (pFamily != nullptr) {
        // Every face the family has, bold and italic ones included.
        for (const QString& style : QFontDatabase::styles(pFamily->text())) {
            m_pStyles->addItem(style);
            // QFontDatabase::italic() leaves oblique faces out.
            const QFont face = QFontDatabase::font(pFamily->text(), style, 12);
            // m_styles runs parallel to the rows of the list: entry i describes row i.
            // OnStyleChosen indexes it by row, so both must be filled together and in the same
            // order.
            m_styles.push_back({face.style() != QFont::StyleNormal, QFontDatabase::weight(pFamily->text(), style),
                                static_cast<int>(style.size())});
        }
    }
    // The slant and weight chosen so far stay; no row when the family has no
    // face of that slant, so nothing else is stored unasked.
    m_pStyles->setCurrentRow(MatchStyle(m_styles, m_bItalic, m_nWeight));
    // The sample has to follow even when no row was set, since the family itself has changed.
    UpdateSample();
}

void CFontDlg::OnStyleChosen()
{
    const int row = m_pStyles->currentRow();
    // The row is -1 when the family has no face of the kept slant; the earlier choice then stands.
    if (row < 0 || row >= static_cast<int>(m_styles.size()))
        return;
    // The one place after construction where the kept slant and weight change. A family change
    // leaves them alone, so 700 survives a family that has just 400 and is matched again in the
    // next one.
    m_bItalic = m_styles[static_cast<std::size_t>(row)].bItalic;
    m_nWeight = m_styles[static_cast<std::size_t>(row)].nWeight;
    UpdateSample();
}

void CFontDlg::OnSizeEdited()
{
    bool bNumber = false;
    // Read as a 64-bit number, so a size beyond the int range still reaches BoundedPixelSize with
    // its true value.
    const long long size = m_pSize->currentText().toLongLong(&bNumber);
    // An empty field or a 0 leaves the last good size in force, so the sample does not jump while
    // a number is being retyped.
    if (bNumber && size >= 1) {
        m_nPixelSize = BoundedPixelSize(size);
        m_pSizeNote->setText(size > kMaxFontPixelSize
                                 ? QString::fromUtf8("%1 ピクセルまでです。%1 で表示します。").arg(kMaxFontPixelSize)
                                 : QString::fromUtf8("1～%1 ピクセル").arg(kMaxFontPixelSize));
    }
    UpdateSample();
}

void CFontDlg::UpdateSample()
{
    m_pSample->setFont(GetFont());
}

// Builds the font from the kept members and the check boxes, not from the style row, so the kept
// weight is asked for even where the family shows a lighter face. The style's name is not carried
// over, just its slant and weight. Without a current family the default font's family remains.
QFont CFontDlg::GetFont() const
{
    QFont font;
    if (const QListWidgetItem* pFamily = m_pFamilies->currentItem())
        font.setFamily(pFamily->text());
    font.setPixelSize(m_nPixelSize);
    // QFont weights run from 1 to 1000, so a database figure outside that range is brought to the
    // nearest end.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(m_nWeight, 1, 1000)));
    font.setItalic(m_bItalic);
    font.setUnderline(m_pUnderline->isChecked());
    font.setStrikeOut(m_pStrikeOut->isChecked());
    return font;
}

COLORREF CFontDlg::GetColor() const
{
    return m_pColor->currentData().value<COLORREF>();
}

void CFontDlg::SetColor(COLORREF color)
{
    // A colour outside the sixteen matches no entry and leaves the present choice as it is.
    for (int i = 0; i < m_pColor->count(); ++i) {
        if (m_pColor->itemData(i).value<COLORREF>() == color)
            m_pColor->setCurrentIndex(i);
    }
}

const std::vector<COLORREF>& CFontDlg::Colors()
{
    // Built once, at the first call, from the table that also fills the combo box, so the order is
    // the same. The reference returned stays valid for later calls.
    static const std::vector<COLORREF> colors = [] {
        std::vector<COLORREF> list;
        for (const CNamedColor& entry : kColors)
            list.push_back(entry.color);
        return list;
    }();
    return colors;
}
