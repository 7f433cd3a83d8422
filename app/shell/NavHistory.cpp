/*
 * Keeps the visited places in a list with the index of the current one, and the folder of an entry
 * in a map keyed by its position. Any change to the list must therefore keep the map's keys in
 * step. The folders are only pointed to, so dropping an entry deletes none.
 */
#include "NavHistory.h"

void NavHistory::Push(const QString& strPlace, CFileNode* pFolder)
{
    // With four entries and current index 1, entries 3 and 2 go and the new place becomes entry 2.
    // The map key is erased first, while Count() - 1 is still the index of the last entry.
    while (Count() > m_nCurrent + 1)
    {
        m_folders.erase(Count() - 1);
        m_entries.removeLast();
    }
    m_entries.append(strPlace);
    m_nCurrent = Count() - 1;
    if (pFolder)
        m_folders[m_nCurrent] = pFolder;
    else
        m_folders.erase(m_nCurrent);
}

CFileNode* NavHistory::FolderAt(int nIndex) const
{
    const auto it = m_folders.find(nIndex);
    return it == m_folders.end() ? nullptr : it->second;
}

bool NavHistory::Back(QString* pPlace, CFileNode** ppFolder)
{
    const bool bStep = CanBack();
    if (bStep)
        --m_nCurrent;
    if (pPlace)
        *pPlace = bStep ? m_entries[m_nCurrent] : QString();
    if (ppFolder)
        *ppFolder = bStep ? FolderAt(m_nCurrent) : nullptr;
    return bStep;
}

bool NavHistory::Forward(QString* pPlace, CFileNode** ppFolder)
{
    const bool bStep = CanForward();
    if (bStep)
        ++m_nCurrent;
    if (pPlace)
        *pPlace = bStep ? m_entries[m_nCurrent] : QString();
    if (ppFolder)
        *ppFolder = bStep ? FolderAt(m_nCurrent) : nullptr;
    return bStep;
}

// Both containers are rebuilt because a removal shifts the later indexes. For A, B, A, C with
// current index 2, removing A leaves B, C with B current at 0. When nothing is left the index is
// -1.
void NavHistory::Remove(const QString& strPlace)
{
    QStringList entries;
    std::map<int, CFileNode*> folders;
    int nCurrent = -1;
    for (int i = 0; i < Count(); ++i)
    {
        if (m_entries[i] == strPlace)
            continue;
        if (CFileNode* pFolder = FolderAt(i))
            folders[static_cast<int>(entries.size())] = pFolder;
        entries.append(m_entries[i]);
        if (i <= m_nCurrent)
            nCurrent = static_cast<int>(entries.size()) - 1;
    }
    // With every entry up to the current one gone, the first kept entry becomes current.
    if (nCurrent < 0 && !entries.isEmpty())
        nCurrent = 0;
    m_entries = entries;
    m_folders = folders;
    m_nCurrent = nCurrent;
}

void NavHistory::Clear()
{
    m_entries.clear();
    m_folders.clear();
    m_nCurrent = -1;
}

QString NavHistory::Current() const
{
    return m_nCurrent >= 0 ? m_entries[m_nCurrent] : QString();
}
