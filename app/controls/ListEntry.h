#pragma once
// One list item's record in a pane: what the list draws for it and what its check box means.
// Folders and timeline groups hold their child entries, so that a tick reaches their content.

#include "os/WinTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

// Flag bit 2: in the destination pane the entry stands for content already on the disc; in the
// source pane the file was burned before.
constexpr DWORD LISTENTRY_ON_DISC = 0x4;

// Check states.
constexpr INT CHECK_NONE = 0;
constexpr INT CHECK_PARTLY = 1;
constexpr INT CHECK_FULL = 2;

struct ListEntry
{
    DWORD m_nFlags = 0;
    QString m_strKey; // the path, or the timeline key of a group
    QString m_strName;
    QString m_strPath;
    INT m_nType = 0; // media item type 1 to 6
    INT m_nCheck = CHECK_NONE;
    INT m_nMediaId = 0; // media cache id; 0 when none
    WORD m_wYear = 0;
    WORD m_wMonth = 0;
    WORD m_wDay = 0;
    // The My Computer rows' type and size texts (the report view's columns 2 to 4).
    QStringList m_strTexts;
    // The source pane's backups in the library: the discs holding a photo's or video's content,
    // or a folder's or timeline group's files on a disc (-1 while not known) of nBackupFiles;
    // the line the tip adds.
    int m_nDiscs = 0;
    int m_nBackupOn = -1;
    int m_nBackupFiles = 0;
    QString m_strBackup;
    // Not owned: the table owns every entry.
    ListEntry* m_pParent = nullptr;
    std::vector<ListEntry*> m_children;

    bool IsOnDisc() const { return (m_nFlags & LISTENTRY_ON_DISC) != 0; }
    bool HasChildren() const { return m_nType == 4 || m_nType == 6; }
};
