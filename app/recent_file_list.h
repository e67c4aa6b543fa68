#pragma once
// The four recent files, most recent first, kept in section
// "Recent File List" as File1 … File4 (paths as file-system bytes).

#include <array>
#include <string>

class CRecentFileList {
public:
    static constexpr int kSize = 4;

    void ReadList();   // every slot, empty where the key is absent
    // In order, up to the first empty slot; keys of later slots left from
    // before are emptied, so ReadList gives back what was shown.
    void WriteList() const;

    // Puts the path first; an entry already in the list moves up.
    void Add(const std::string& path);
    void Remove(int nIndex);
    const std::string& operator[](int nIndex) const { return m_arrNames[static_cast<std::size_t>(nIndex)]; }
    // Entries shown: those before the first empty slot.
    int GetShownCount() const;

private:
    std::array<std::string, kSize> m_arrNames;
};
