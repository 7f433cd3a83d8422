#pragma once
// A node's extents on the disc. The values are the disc library's; the program only creates,
// archives, copies and destroys the record.

#include "os/WinTypes.h"

#include <memory>

struct ExtentEntry
{
    INT m_nValue1 = -1;
    INT m_nValue2 = 0;
    INT m_nValue3 = -1;
};
static_assert(sizeof(ExtentEntry) == 12);

class ExtentRecord
{
public:
    ExtentRecord();
    ~ExtentRecord();

    ExtentRecord(const ExtentRecord&) = delete;
    ExtentRecord& operator=(const ExtentRecord&) = delete;

    // Takes the second to seventh values and a fresh copy of the entries; the first value is
    // the record's own and stays as it is.
    void CopyFrom(const ExtentRecord& source);
    // Replaces the entry array by one of nCount default entries (none for 0).
    void SetEntryCount(DWORD nCount);
    // Takes over nCount entries of an array (none for 0).
    void AdoptEntries(std::unique_ptr<ExtentEntry[]> pEntries, DWORD nCount);

    INT m_nValue1 = 0;
    INT m_nValue2 = 0;
    INT m_nValue3 = 0;
    INT m_nValue4 = -1;
    INT m_nValue5 = -1;
    INT m_nValue6 = 0;
    INT m_nValue7 = 0;
    std::unique_ptr<ExtentEntry[]> m_pEntries;
    DWORD m_nEntryCount = 0;
};
