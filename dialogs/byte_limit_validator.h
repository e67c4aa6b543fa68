#pragma once
// Keeps a line edit's text within a number of bytes of its stored encoding.
// What goes over the limit is cut off before the cursor, where typed or
// pasted text ends, one whole character at a time: a paste keeps the part
// that fits and no character is ever split.

#include <QValidator>

#include <functional>

class CByteLimitValidator : public QValidator {
    Q_OBJECT

public:
    // Bytes one character (a code point, given as its UTF-16 units) takes.
    using Measure = std::function<int(QStringView)>;

    // A line break pasted into a one-line field stays (a path field refuses
    // it on OK) or becomes one space (between the words of a phrase).
    enum class ELineBreaks { keep, toSpace };

    CByteLimitValidator(int nMaxBytes, Measure measure, QObject* pParent = nullptr,
                        ELineBreaks lineBreaks = ELineBreaks::keep);

    State validate(QString& strInput, int& nPos) const override;
    int ByteLength(QStringView text) const;

    // The encodings of the fields: CP932 (a character CP932 lacks counts two
    // bytes; it is refused later) and the file-system encoding of paths.
    static int Cp932Bytes(QStringView character);
    static int FileSystemBytes(QStringView character);

private:
    int m_nMaxBytes;
    Measure m_measure;
    ELineBreaks m_lineBreaks;
};
