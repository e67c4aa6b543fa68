/*
 * Sums the sizes of a field's characters and, when the sum passes the limit, deletes whole
 * characters around the cursor until the rest fits. validate() works directly on the string and
 * cursor handed to it and answers Acceptable in either case, so the shortened text takes the place
 * of the input instead of a refusal. Each size comes from the measure passed to the constructor,
 * which the two static functions can serve as; ByteLength() applies the same measure without
 * changing the text.
 */
#include "dialogs/byte_limit_validator.h"

#include <QFile>

#include <vector>

#include "words/cp932_converter.h"

namespace {

// Length in UTF-16 units of the character starting at `i`.
qsizetype CharLength(QStringView text, qsizetype i)
{
    // The bounds test comes before the read of the next unit. A surrogate without its partner
    // counts as one character of one unit, so the loops that step by this length still move on.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return 2;
    return 1;
}

// CR LF, CR and LF each become one space; the cursor keeps its place.
void LineBreaksToSpaces(QString& text, int& nPos)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return;
    QString result;
    result.reserve(text.size());
    int pos = nPos;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            // Only a pair that begins before the old cursor moves it: "a\r\nb" with the cursor at
            // 3 becomes "a b" with the cursor at 2.
            if (i < nPos)
                --pos;
            continue;  // the LF that follows gives the space
        }
        result += (c == QLatin1Char('\r') || c == QLatin1Char('\n')) ? QChar(QLatin1Char(' ')) : c;
    }
    text = result;
    nPos = pos;
}

}  // namespace

CByteLimitValidator::CByteLimitValidator(int nMaxBytes, Measure measure, QObject* pParent, ELineBreaks lineBreaks)
    : QValidator(pParent), m_nMaxBytes(nMaxBytes), m_measure(std::move(measure)), m_lineBreaks(lineBreaks)
{
}

int CByteLimitValidator::ByteLength(QStringView text) const
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = CharLength(text, i);
        bytes += m_measure(text.mid(i, n));
        i += n;
    }
    return bytes;
}

QValidator::State CByteLimitValidator::validate(QString& strInput, int& nPos) const
{
    if (m_lineBreaks == ELineBreaks::toSpace)
        LineBreaksToSpaces(strInput, nPos);
    // Characters with their sizes, so cutting a long paste stays linear.
    struct CChar {
        qsizetype start;
        qsizetype length;
        int bytes;
    };
    std::vector<CChar> chars;
    int total = 0;
    for (qsizetype i = 0; i < strInput.size();) {
        const qsizetype n = CharLength(strInput, i);
        const int bytes = m_measure(QStringView(strInput).mid(i, n));
        chars.push_back({i, n, bytes});
        total += bytes;
        i += n;
    }
    if (total <= m_nMaxBytes)
        return Acceptable;

    // Drop characters from just before the cursor backwards; if that is not
    // enough (the cursor at the start), drop from the end.
    std::vector<bool> keep(chars.size(), true);
    // nPos counts UTF-16 units while chars is indexed by character, so this finds how many
    // characters start left of the cursor.
    std::size_t before = 0;
    while (before < chars.size() && chars[before].start < nPos)
        ++before;
    int removedBeforeCursor = 0;
    // With a limit of 4 and XY pasted into "abcd" after b, the cursor is at 4 and the total 6: Y
    // goes, then X, leaving "abcd" and the cursor at 2.
    for (std::size_t k = before; k-- > 0 && total > m_nMaxBytes;) {
        keep[k] = false;
        total -= chars[k].bytes;
        removedBeforeCursor += static_cast<int>(chars[k].length);
    }
    for (std::size_t k = chars.size(); k-- > before && total > m_nMaxBytes;) {
        keep[k] = false;
        total -= chars[k].bytes;
    }
    QString result;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        if (keep[k])
            result += QStringView(strInput).mid(chars[k].start, chars[k].length);
    }
    strInput = result;
    nPos -= removedBeforeCursor;
    return Acceptable;
}

int CByteLimitValidator::Cp932Bytes(QStringView character)
{
    if (character.size() == 1 && character[0].unicode() < 0x80)
        return 1;
    // The view is a slice without a terminator of its own, so its length has to go along with the
    // pointer.
    const CCp932Text cp932 = Utf16ToCp932(std::u16string_view(reinterpret_cast<const char16_t*>(character.utf16()),
                                                               static_cast<std::size_t>(character.size())));
    return cp932.complete ? static_cast<int>(cp932.bytes.size()) : 2;
}

int CByteLimitValidator::FileSystemBytes(QStringView character)
{
    return static_cast<int>(QFile::encodeName(character.toString()).size());
}
