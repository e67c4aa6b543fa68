/*
 * Finds base forms of a word through the index, either adding their lines to the document's result
 * list or only counting them. The morphology proposes candidates and a callback tells it which
 * ones have lines. Appending goes through the document's own line collection under its busy flag;
 * counting walks the postings with a separate scan state, so it leaves the result list alone and
 * can serve for hints.
 */
#include "doc/inflected_lookup.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/byte_reader.h"
#include "base/file_exception.h"
#include "base/file_handle.h"
#include "base/scope_guard.h"
#include "doc/zelmora_doc.h"
#include "index/index_paths.h"
#include "index/string_tree_index.h"
#include "words/english_morphology.h"

namespace {

// The lines of one candidate, appended; false when it gave none (no index
// file for its first letter, another version, not in the index, or only
// hidden postings).
bool AppendWordLines(CZelmoraDoc& doc, const std::string& indexDir, const std::string& word)
{
    const std::optional<std::string> path = IndexFilePath(indexDir, word);
    if (!path)
        return false;
    const CZelmoraDoc::COneBuild index(doc, *path);
    if (index.Stop() != EGatherStop::none || !index.IsOpen())
        return false;
    // The reader works on the descriptor held by `index`, which must stay in scope until the lines
    // are collected. Reading the version byte also moves the reader on to where CollectHitLines
    // expects it.
    CByteReader reader(index.Fd(), *path);
    if (reader.ReadByte() != kIndexVersion)
        return false;
    const std::size_t before = doc.m_resultList.GetCount();
    doc.CollectHitLines(reader, word);
    return doc.m_resultList.GetCount() > before;
}

}  // namespace

std::vector<std::string> AppendBaseFormLines(CZelmoraDoc& doc, const std::string& indexDir, std::string_view word,
                                             const CEnglishMorphology& morphology)
{
    const CZelmoraDoc::CBusyScope busy(doc);
    if (doc.m_bLookupBusy)
        return {};
    doc.m_bLookupBusy = true;
    // Runs on every way out, exceptions included. The views are refreshed while the flag is still
    // set, so a lookup started from the refresh is refused by the check above.
    CScopeExit end([&doc] {
        doc.UpdateAllViews();
        doc.m_bLookupBusy = false;
    });
    std::vector<std::string> forms = morphology.BaseForms(
        word, [&](const std::string& candidate) { return AppendWordLines(doc, indexDir, candidate); });
    // Comes before the guard's refresh, so the views meet a list whose maximum length already
    // covers the new lines.
    doc.m_resultList.ComputeMaxLength();
    return forms;
}

std::string BaseFormsNote(std::string_view word, const std::vector<std::string>& forms)
{
    std::string note(word);
    note += " \x81\xA8 ";
    for (std::size_t i = 0; i < forms.size(); ++i) {
        if (i > 0)
            note += ", ";
        note += forms[i];
    }
    return note;
}

std::optional<std::size_t> CountWordLines(CZelmoraDoc& doc, const std::string& indexDir, std::string_view word)
{
    const std::optional<std::string> path = IndexFilePath(indexDir, word);
    if (!path)
        return std::nullopt;
    const CZelmoraDoc::CBusyScope busy(doc);
    CFileHandle file(OpenIndexFile(*path));
    if (!file.IsOpen())
        return std::nullopt;
    try {
        CByteReader reader(file.Get(), *path);
        if (reader.ReadByte() != kIndexVersion)
            return std::nullopt;
        // A scan state of its own: the document's may be a lookup's.
        CStringTreeIndex scan;
        // Zero means the index was read and the word is not in it; nullopt means the index could
        // not be used. The pump callback lets messages be handled during the search.
        if (!scan.FindWord(word, reader, [&doc] { doc.PumpOneMessage(); }))
            return 0;
        // The postings end at the first Offset with its sign bit set; the
        // hidden ones give no line.
        std::size_t n = 0;
        // A posting is 11 bytes: 4 for the offset, 4 for the line number, 2 for the file and 1 for
        // the type. All must be read even for a hidden posting, or the next offset would start at
        // the wrong byte. An offset of 0x80000000 turns negative and ends the loop.
        while (static_cast<std::int32_t>(reader.ReadDWord()) >= 0) {
            reader.ReadDWord();  // LineNumber
            reader.ReadWord();   // FileID
            const std::uint8_t type = reader.ReadByte();
            if (!(doc.m_bHideType2 && type == 2))
                ++n;
        }
        return n;
    } catch (const CFileException&) {
        return std::nullopt;
    }
}

std::optional<CBaseFormHint> FindBaseFormHint(CZelmoraDoc& doc, const std::string& indexDir, std::string_view word,
                                              std::size_t nLines, const CEnglishMorphology& morphology)
{
    std::optional<CBaseFormHint> best;
    morphology.BaseForms(word, [&](const std::string& candidate) {
        const std::size_t n = CountWordLines(doc, indexDir, candidate).value_or(0);
        // With 4 lines for the word and candidates of 3, 10 and 10, the 3 is passed over, the
        // first 10 is kept and the second does not replace it.
        if (n > nLines && (!best || n > best->nLines))
            best = CBaseFormHint{candidate, n};
        return n > 0;
    });
    return best;
}

std::size_t AppendFormLines(CZelmoraDoc& doc, const std::string& indexDir, const std::string& form)
{
    const CZelmoraDoc::CBusyScope busy(doc);
    if (doc.m_bLookupBusy)
        return 0;
    doc.m_bLookupBusy = true;
    CScopeExit end([&doc] {
        doc.UpdateAllViews();
        doc.m_bLookupBusy = false;
    });
    const std::size_t before = doc.m_resultList.GetCount();
    AppendWordLines(doc, indexDir, form);
    doc.m_resultList.ComputeMaxLength();
    // The difference is taken before the guard refreshes the views; it is 0 when the form gave no
    // lines.
    return doc.m_resultList.GetCount() - before;
}
