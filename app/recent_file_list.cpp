#include "app/recent_file_list.h"

#include <algorithm>

#include "profile/profile.h"
#include "profile/profile_keys.h"

static_assert(static_cast<int>(EProfileKey::recentFile4) - static_cast<int>(EProfileKey::recentFile1) + 1 ==
              CRecentFileList::kSize);

void CRecentFileList::ReadList()
{
    for (int i = 0; i < kSize; ++i)
        m_arrNames[static_cast<std::size_t>(i)] = GetProfileString(RecentFileKey(i));
}

void CRecentFileList::WriteList() const
{
    // Slots after the first empty one were never shown; a key left in them
    // from an earlier run would come back as an entry (a dropped one, or a
    // copy of one that moved up), so it is emptied. A key that is not there
    // stays away.
    bool bEnded = false;
    for (int i = 0; i < kSize; ++i) {
        const std::string& name = m_arrNames[static_cast<std::size_t>(i)];
        bEnded = bEnded || name.empty();
        if (!bEnded) {
            WriteProfileString(RecentFileKey(i), name);
            continue;
        }
        constexpr std::string_view kAbsent = "\x01";  // no path reads as this
        const CProfileKey& key = ProfileKey(RecentFileKey(i));
        const std::string stored = GetProfileString(key.section, key.name, kAbsent);
        if (!stored.empty() && stored != kAbsent)
            WriteProfileString(RecentFileKey(i), "");
    }
}

void CRecentFileList::Add(const std::string& path)
{
    // Paths keep their letter case: on this file system case makes a difference.
    auto it = std::find(m_arrNames.begin(), m_arrNames.end(), path);
    if (it == m_arrNames.end())
        it = m_arrNames.end() - 1;
    std::move_backward(m_arrNames.begin(), it, it + 1);
    m_arrNames.front() = path;
}

void CRecentFileList::Remove(int nIndex)
{
    std::move(m_arrNames.begin() + nIndex + 1, m_arrNames.end(), m_arrNames.begin() + nIndex);
    m_arrNames.back().clear();
}

int CRecentFileList::GetShownCount() const
{
    const auto firstEmpty = std::find_if(m_arrNames.begin(), m_arrNames.end(), [](const std::string& s) { return s.empty(); });
    return static_cast<int>(firstEmpty - m_arrNames.begin());
}
