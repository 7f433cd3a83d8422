/*
 * Copies and resizes an extent record, passing each new entry array through AdoptEntries so that
 * pointer and count change together.
 */
#include "ExtentRecord.h"

#include <algorithm>
#include <cstddef>

static_assert(sizeof(std::unique_ptr<ExtentEntry[]>) == sizeof(void*));
static_assert(offsetof(ExtentRecord, m_nValue7) == 6 * sizeof(INT));
static_assert(offsetof(ExtentRecord, m_pEntries) < offsetof(ExtentRecord, m_nEntryCount));

ExtentRecord::ExtentRecord() = default;

ExtentRecord::~ExtentRecord() = default;

void ExtentRecord::CopyFrom(const ExtentRecord& source)
{
    if (&source == this)
        return;
    m_nValue2 = source.m_nValue2;
    m_nValue3 = source.m_nValue3;
    m_nValue4 = source.m_nValue4;
    m_nValue5 = source.m_nValue5;
    m_nValue6 = source.m_nValue6;
    m_nValue7 = source.m_nValue7;
    // The new array is filled before AdoptEntries frees the old one, so a failed allocation keeps
    // the old entries and count, though the six values above have already changed.
    std::unique_ptr<ExtentEntry[]> pEntries;
    if (source.m_nEntryCount > 0)
    {
        pEntries = std::make_unique<ExtentEntry[]>(source.m_nEntryCount);
        std::copy_n(source.m_pEntries.get(), source.m_nEntryCount, pEntries.get());
    }
    AdoptEntries(std::move(pEntries), source.m_nEntryCount);
}

void ExtentRecord::SetEntryCount(DWORD nCount)
{
    AdoptEntries(nCount > 0 ? std::make_unique<ExtentEntry[]>(nCount) : nullptr, nCount);
}

void ExtentRecord::AdoptEntries(std::unique_ptr<ExtentEntry[]> pEntries, DWORD nCount)
{
    m_pEntries = std::move(pEntries);
    // A null array forces the count to 0, even if nCount is 5.
    m_nEntryCount = m_pEntries ? nCount : 0;
}
