/*
 * Works out, around one lookup, which words the result panes mark and which message is shown. The
 * CLookupReport constructor sets marks from the typed entry before the lookup; Report then puts
 * the outcome's marks in their place, or the earlier ones when nothing ran. After a lookup that
 * ran, it also hands the hint, the message and a history step to the document. Reading options
 * decide whether inflections, hints and line counts take part.
 */
#include "views/lookup_report.h"

#include <QFile>
#include <QLocale>
#include <QThreadPool>

#include <sys/stat.h>

#include <algorithm>

#include "doc/inflected_lookup.h"
#include "index/index_paths.h"
#include "profile/reading_options.h"
#include "views/zelmora_gui_doc.h"
#include "words/char_class.h"
#include "words/cp932_converter.h"
#include "words/english_morphology.h"
#include "words/word_extraction.h"

namespace {

QString FromCp932(std::string_view bytes)
{
    return QString::fromStdU16String(Cp932ToUtf16(bytes).text);
}

// The index file as the builder names it: the directory as typed, the
// letter in lower case (the lookup finds either case).
std::string ShownIndexFile(std::string path)
{
    // The path changes only if exactly one character follows the last prefix in it; any other path
    // is returned as it came.
    const std::size_t cut = path.rfind(kIndexFilePrefix);
    if (cut != std::string::npos && cut + kIndexFilePrefix.size() + 1 == path.size()) {
        char& letter = path.back();
        if (letter >= 'A' && letter <= 'Z')
            letter = static_cast<char>(letter - 'A' + 'a');
    }
    return path;
}

// The index directory is a plain prefix: one that names a folder but lacks
// its "/" finds no index file in it. Said as zelmora-lookup says it.
QString MissingSlashHint(const std::string& indexFilePath)
{
    const std::size_t cut = indexFilePath.rfind(kIndexFilePrefix);
    // With the prefix at 0 there is no directory, and dir.back() below needs a non-empty string.
    if (cut == std::string::npos || cut == 0)
        return {};
    const std::string dir = indexFilePath.substr(0, cut);
    struct stat st {};
    if (dir.back() == '/' || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    const QString shown = QFile::decodeName(QByteArray::fromStdString(dir));
    // The single arg fills both places of %1 with the folder.
    return QString::fromUtf8(" (%1 はフォルダです。インデックスのディレクトリには末尾の / が必要です: %1/ と設定してください)")
        .arg(shown);
}

}  // namespace

const CEnglishMorphology* LookupInflections()
{
    if (!IsReadingOptionOn(EReadingOption::inflections))
        return nullptr;
    return &CEnglishMorphology::Default(IsReadingOptionOn(EReadingOption::wordNetForms)
                                            ? CEnglishMorphology::EIndexFilter::wordNetIndex
                                            : CEnglishMorphology::EIndexFilter::none);
}

const CEnglishMorphology* BaseFormHints()
{
    return IsReadingOptionOn(EReadingOption::baseFormHint) ? LookupInflections() : nullptr;
}

void PreloadBaseFormData()
{
    // The task holds just the pointer, so the morphology must outlive it. With inflections off the
    // pointer is null and no task starts.
    if (const CEnglishMorphology* pMorphology = LookupInflections())
        QThreadPool::globalInstance()->start([pMorphology] { pMorphology->Preload(); });
}

QString WithThousands(std::size_t n)
{
    // The fixed English locale gives commas whatever the system's locale: 1234 becomes "1,234".
    return QLocale(QLocale::English).toString(static_cast<qulonglong>(n));
}

std::vector<std::string> MarkedWordsOf(const CEntryOutcome& outcome)
{
    if (!outcome.baseForms.empty())
        return outcome.baseForms;
    return {outcome.word};
}

QString LookupStatusText(const CEntryOutcome& outcome, bool bCount)
{
    if (outcome.result != EEntryResult::lookedUp)
        return {};
    const QString word = FromCp932(outcome.word);
    const QString file = QFile::decodeName(QByteArray::fromStdString(ShownIndexFile(outcome.indexFilePath)));
    switch (outcome.status) {
    case ELookupStatus::busy: return {};
    case ELookupStatus::noIndexFile:
        if (!bCount)
            return {};
        // Both values go into one arg call, so a "%2" within the word is not taken for a place to
        // fill. The hint is joined on afterwards for the same reason.
        return QString::fromUtf8("%1: インデックスファイル %2 を開けません").arg(word, file) +
               MissingSlashHint(outcome.indexFilePath);
    case ELookupStatus::wrongVersion:
        if (!bCount)
            return {};
        return QString::fromUtf8("%1: インデックスファイル %2 は対応していないバージョンです").arg(word, file);
    case ELookupStatus::done: break;
    }
    // Lines missing for a reason the user can act on are told, whatever the profile says.
    if (outcome.stop == EGatherStop::indexChanging)
        return QString::fromUtf8("%1: インデックスが作り直されている最中でした。もう一度引いてください").arg(word);
    if (outcome.stop == EGatherStop::interruptedBuild)
        return QString::fromUtf8("%1: インデックスの作り直しが途中で止まっています。zelmora-idxgen をもう一度実行してください")
            .arg(word);
    // From here on the lookup ran to its end; base forms that stood in for the word are shown with
    // it.
    const QString forms =
        outcome.baseForms.empty() ? word : FromCp932(BaseFormsNote(outcome.word, outcome.baseForms));
    QString hint;
    if (outcome.hint)
        hint = QString::fromUtf8(" — 基本形 %1: %2 行").arg(FromCp932(outcome.hint->form), WithThousands(outcome.hint->nLines));
    // A word found as typed and without a hint gives an empty text here, which Report takes as no
    // new message.
    if (!bCount)
        return outcome.baseForms.empty() && !outcome.hint ? QString() : forms + hint;
    return QString::fromUtf8("%1: %2 行").arg(forms, WithThousands(outcome.nLines)) + hint;
}

// The marks and the state of the list are copied before the lookup, since by the time of Report
// its lines may already have been added.
CLookupReport::CLookupReport(CZelmoraGuiDoc& doc, std::string_view entry)
    : m_doc(doc), m_previousMarks(doc.m_markedWords), m_bListHadLines(!doc.m_resultList.IsEmpty())
{
    // A lookup of this document from another window is under way: its marks stay.
    if (doc.m_bLookupBusy)
        return;
    std::string lower(entry);
    AnsiLower(lower);
    doc.m_markedWords = IsPhrase(lower) ? AddedTo(lower) : std::vector<std::string>{lower};
}

std::vector<std::string> CLookupReport::AddedTo(const std::string& phrase) const
{
    // A phrase lookup adds to the list: the lines already there keep their marks.
    std::vector<std::string> marks;
    // With lines in the list, the mark "harbour" and the phrase "take off" give both; with an
    // empty list only "take off" remains.
    if (m_bListHadLines)
        marks = m_previousMarks;
    // A phrase looked up again is not marked twice.
    if (std::find(marks.begin(), marks.end(), phrase) == marks.end())
        marks.push_back(phrase);
    return marks;
}

bool CLookupReport::IsPhrase(const std::string& entry)
{
    std::string work = entry + '\0';
    CWordTokenizer tokenizer;
    // The first call hands over the buffer and the null one goes on in it, so an entry is a phrase
    // once a second word is found.
    return tokenizer.Next(work.data()) != nullptr && tokenizer.Next(nullptr) != nullptr;
}

void CLookupReport::Report(const CEntryOutcome& outcome)
{
    const bool bRan = outcome.result == EEntryResult::lookedUp && outcome.status != ELookupStatus::busy;
    // A lookup that did not run gets back the marks the constructor replaced; a phrase adds to
    // them, a word takes their place.
    std::vector<std::string> marks = !bRan            ? m_previousMarks
                                     : outcome.phrase ? AddedTo(outcome.word)
                                                      : MarkedWordsOf(outcome);
    // The views are redrawn for marks only if these differ from what the constructor set.
    if (marks != m_doc.m_markedWords) {
        m_doc.m_markedWords = std::move(marks);
        m_doc.UpdateAllViews();
    }
    if (!bRan)
        return;
    // Assigned even when there is no hint, so that one from an earlier lookup does not linger.
    m_doc.m_baseFormHint = outcome.hint;
    const QString text = LookupStatusText(outcome, IsReadingOptionOn(EReadingOption::lookupMessage));
    if (!text.isEmpty())
        m_doc.SetLookupMessage(text);
    // Comes last, when the marks and the message of this lookup are in place.
    m_doc.RecordLookupStep();
}
