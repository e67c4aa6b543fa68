#pragma once
// wdxindex.ini as one lookup reads it: once, right after the index file was
// opened, so that every dictionary the lookup reads is named by the build the
// index file belongs to. A build replaces the index while lookups run; a
// descriptor read later than the index file may be of another build, whose
// numbers name other dictionaries.

#include <string>

#include "profile/profile.h"

class CIndexDescriptor {
public:
    enum class EMatch {
        sameBuild,   // or one that cannot tell: written before builds named their files, or copied
        otherBuild,  // the index file is none of those this descriptor's build wrote
        journal,     // a commit is under way, or stopped half way
    };

    // Reads the descriptor at `path` for the index file open at `indexFd`. An
    // empty path stands for the application profile, which is read at every
    // key as before.
    CIndexDescriptor(std::string path, int indexFd);

    EMatch Match() const { return m_match; }
    // ReadDescriptor's answer for section FileID and the number in "%d".
    std::string DictionaryOf(int fileID) const;

private:
    std::string m_path;
    bool m_bRead = false;  // m_fileIDs holds the section; otherwise read per key
    CIniSection m_fileIDs;
    EMatch m_match = EMatch::sameBuild;
};
