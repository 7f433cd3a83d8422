/*
 * Picks the item's date under its picture lock, so the EXIF flag and date match.
 */
#include "TimelineDate.h"

#include "MediaItem.h"

#include <mutex>

LONG GetDate(MediaItem& item, SYSTEMTIME* pDate)
{
    if (!pDate)
        return E_POINTER;
    const std::lock_guard lock(item.m_csPicture);
    item.m_stDate = item.m_bExifDate ? item.m_stExifDate : item.m_stModified;
    *pDate = item.m_stDate;
    return 0;
}
