#pragma once
// The document model of one window: the text being read, the result lines of
// the lookups and the lookup state. No GUI here: the GUI document derives from
// it and overrides the hooks (message pump, view refresh, message box).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "doc/sorted_string_list.h"
#include "doc/text_file_lines.h"
#include "index/string_tree_index.h"
#include "words/text_encoding.h"

class CByteReader;
class CByteWriter;
class CIndexDescriptor;
struct CTextLoadHooks;

// Capacity of m_firstWord and m_phrase, terminator included.
inline constexpr std::size_t kPhraseBufferSize = 200;

enum class ELookupStatus {
    done,           // the index was walked (found or not)
    busy,           // refused: a single-word lookup of this document runs
    noIndexFile,    // the index file could not be opened
    wrongVersion,   // the index file's version byte is not 4
};

// Why a gathering of result lines ended before the postings' end. The lookup
// shows the lines found up to there and says nothing; its caller may.
enum class EGatherStop {
    none,
    unlistedFileID,        // the descriptor (or the profile) names no dictionary for the number
    unreadableDictionary,  // the dictionary named cannot be opened as a regular file
    indexChanging,         // a build replaced the index under the lookup, again when it looked once more
    interruptedBuild,      // the descriptor is the journal of a commit that no build completes
};

struct CGatherStopInfo {
    EGatherStop reason = EGatherStop::none;
    int fileID = -1;
    std::string descriptorPath;  // where the number was looked up; empty: the profile
    std::string dictionaryPath;  // for unreadableDictionary
};

// What a text load that recognises today's encodings found.
struct CTextLoadInfo {
    ETextEncoding encoding = ETextEncoding::cp932;
    std::size_t nUnconvertible = 0;  // characters CP932 lacks, loaded as '?'
    bool bStopped = false;           // StopTextLoad ended it: the text is a prefix
};

class CZelmoraDoc {
public:
    CZelmoraDoc();  // reads Index/Dir and sets m_descriptorPath
    virtual ~CZelmoraDoc();
    CZelmoraDoc(const CZelmoraDoc&) = delete;
    CZelmoraDoc& operator=(const CZelmoraDoc&) = delete;

    // The hooks: the only ways the core reaches its surroundings; the defaults
    // do nothing.
    //
    // PumpOneMessage is called once per index node read, per posting, per text
    // piece loaded and per entry a sorted insertion of either list visits (the
    // document connects both lists' pumps to it): millions of times in a long
    // lookup or load. An override throttles itself and returns at once when it
    // has nothing to do; the GUI's runs the event loop at most every ~10 ms and
    // otherwise only reads a clock. Anything may run inside it, a nested lookup
    // or load of this document included: IsBusy() tells that one runs.
    virtual void PumpOneMessage() {}
    // Called every few milliseconds while a text load waits for its reading
    // threads: nothing else is done meanwhile, so the GUI's need not throttle
    // itself by a count of calls. The default pumps.
    virtual void PumpWhileWaiting() { PumpOneMessage(); }
    virtual void UpdateAllViews() {}
    // The version message of a phrase lookup on an index of another version.
    virtual void ShowWrongVersionMessage() {}

    // True while LoadTextFile, LookupWord, LookupPhrase or the base-form
    // fallback of this document runs, nested ones included: a window closed
    // meanwhile must wait until it is false. Independent of m_bLookupBusy,
    // which only refuses a second single-word lookup.
    bool IsBusy() const { return m_nBusy > 0; }
    int GetBusyCount() const { return m_nBusy; }

    // Holds the busy count for its lifetime, on every way out.
    class CBusyScope {
    public:
        explicit CBusyScope(CZelmoraDoc& doc) : m_doc(doc) { ++m_doc.m_nBusy; }
        ~CBusyScope() { --m_doc.m_nBusy; }
        CBusyScope(const CBusyScope&) = delete;
        CBusyScope& operator=(const CBusyScope&) = delete;

    private:
        CZelmoraDoc& m_doc;
    };

    // Loads a text in text mode into m_textList, in pieces of at most 2047 bytes,
    // pumping once per piece. Returns false (nothing changed) when the file
    // cannot be opened; throws CFileException on a read error, keeping the
    // lines read so far.
    bool LoadTextFile(const std::string& path);
    // The same; with `bDetectEncoding`, a UTF-8 or UTF-16 text (see
    // words/text_encoding.h) is loaded converted to CP932, read in blocks, so
    // the file is never held whole. The file is never changed.
    bool LoadTextFile(const std::string& path, bool bDetectEncoding, CTextLoadInfo* pInfo = nullptr);
    // Ends the text loads of this document that run (from inside a pump, or
    // from any thread) within one block read: each keeps the lines read so
    // far as far as they follow on from the start, and frees the rest.
    void StopTextLoad();

    // Writes every result entry followed by CR LF. Save replaces `path` only
    // when the whole file was written; throws CFileException otherwise.
    void Serialize(CByteWriter& ar) const;
    void SaveResults(const std::string& path) const;

    // The lookups. The word and the phrase are in lower case.
    ELookupStatus LookupWord(const std::string& indexFilePath, std::string_view word);
    ELookupStatus LookupPhrase(const std::string& indexFilePath);
    void CollectHitLines(CByteReader& reader, std::string_view key);
    void CollectPhraseHitLines(CByteReader& reader, std::string_view key);

    // The index file of a lookup and the descriptor of its build, read
    // together: when a build replaced one between the two reads, or a commit
    // was under way, they are read again once (after the commit). While it
    // lives, the gatherings of the document read the dictionaries it names.
    class COneBuild {
    public:
        COneBuild(CZelmoraDoc& doc, const std::string& indexFilePath);
        ~COneBuild();
        COneBuild(const COneBuild&) = delete;
        COneBuild& operator=(const COneBuild&) = delete;

        bool IsOpen() const;
        int Fd() const;
        // none, indexChanging or interruptedBuild: with either of the last
        // two the file is closed and nothing should be read.
        EGatherStop Stop() const { return m_stop; }

    private:
        bool WaitForCommit();

        CZelmoraDoc& m_doc;
        const CIndexDescriptor* m_pPrevious;
        int m_fd = -1;
        std::unique_ptr<CIndexDescriptor> m_pDescriptor;
        EGatherStop m_stop = EGatherStop::none;
    };

    // Copies at most 199 bytes; the rest is dropped.
    void SetFirstWord(std::string_view word);
    void SetPhrase(std::string_view phrase);

    CSortedStringList m_resultList;
    CStringTreeIndex m_index;
    std::string m_descriptorPath;
    // The first early end of a gathering since LookupWord last emptied the
    // result list (or since the document was made).
    CGatherStopInfo m_gatherStop;
    char m_firstWord[kPhraseBufferSize] = {};
    char m_phrase[kPhraseBufferSize] = {};
    bool m_bHideType2 = true;
    bool m_bLookupBusy = false;
    CSortedStringList m_textList;
    // How a text load cuts the file into segments read side by side.
    CTextSplit m_textSplit;

private:
    int m_nBusy = 0;  // loads and lookups under way
    const CIndexDescriptor* m_pOneBuild = nullptr;  // of the lookup under way
    // The stop of the innermost text load under way (a nested load has its
    // own, and StopTextLoad asks every one).
    std::vector<std::stop_source> m_loadStops;
    void LoadUtf16Text(int fd, const std::string& path, ETextEncoding encoding, const CTextLoadHooks& hooks,
                       CTextLoadInfo* pInfo);
    template <bool Phrase>
    void GatherLines(CByteReader& reader, std::string_view key);
    void NoteGatherStop(EGatherStop reason, int fileID, const std::string& dictionaryPath);
};
