#include "doc/inflected_lookup.h"

#include <cstddef>
#include <optional>

#include "base/byte_reader.h"
#include "base/file_handle.h"
#include "base/scope_guard.h"
#include "doc/zelmora_doc.h"
#include "index/index_paths.h"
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
    CScopeExit end([&doc] {
        doc.UpdateAllViews();
        doc.m_bLookupBusy = false;
    });
    std::vector<std::string> forms = morphology.BaseForms(
        word, [&](const std::string& candidate) { return AppendWordLines(doc, indexDir, candidate); });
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
