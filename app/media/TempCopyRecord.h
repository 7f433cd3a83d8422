#pragma once
// A temporary copy of a node's file: the file named by m_strCopyPath belongs to the record and
// is deleted with it.

#include "os/WinTypes.h"

#include <QString>

class TempCopyRecord
{
public:
    TempCopyRecord();
    ~TempCopyRecord();

    TempCopyRecord(const TempCopyRecord&) = delete;
    TempCopyRecord& operator=(const TempCopyRecord&) = delete;

    QString m_strOriginalPath;
    QString m_strCopyPath;
    INT m_nValue1 = 0;
    INT m_nValue2 = 0;
    INT m_nValue3 = 0;
};

// Deletes a temporary file owned by a node: makes it writable for its owner first (a read-only
// copy must go too), then removes it. Every failure is ignored: a missing or busy file must not
// keep the node alive, and nobody could act on the error. Links are removed, never followed.
void RemoveTempFile(const QString& strPath);
