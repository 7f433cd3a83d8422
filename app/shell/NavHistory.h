#pragma once
// A navigation history: the visited places, oldest first, and the current one. The source pane
// keeps one of folders ("" is My Computer) and one of timeline positions; the destination pane
// one of compilation folders, each entry with the folder it stands for.

#include <QString>
#include <QStringList>

#include <map>

class CFileNode;

class NavHistory
{
public:
    // Drops every entry after the current one, appends strPlace and makes it current; pFolder,
    // when given, is remembered for that entry (not owned).
    void Push(const QString& strPlace, CFileNode* pFolder = nullptr);
    // Steps to the entry before (after) the current one and hands it out with its folder; false,
    // with an empty place and no folder, when there is none.
    bool Back(QString* pPlace, CFileNode** ppFolder = nullptr);
    bool Forward(QString* pPlace, CFileNode** ppFolder = nullptr);
    // Takes out every entry equal to strPlace. The current entry stays current when it is kept,
    // else the nearest kept one before it becomes current.
    void Remove(const QString& strPlace);
    void Clear();

    bool CanBack() const { return m_nCurrent > 0; }
    bool CanForward() const { return m_nCurrent < Count() - 1; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    // -1 when empty.
    int CurrentIndex() const { return m_nCurrent; }
    // The current place, empty when there is none.
    QString Current() const;
    const QStringList& Entries() const { return m_entries; }

private:
    CFileNode* FolderAt(int nIndex) const;

    QStringList m_entries;
    int m_nCurrent = -1;
    std::map<int, CFileNode*> m_folders; // entry index to its compilation folder
};
