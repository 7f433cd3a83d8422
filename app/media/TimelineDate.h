#pragma once
// The date a photo or video belongs to in the timeline.

#include "os/WinTypes.h"

class MediaItem;

// The platform's invalid-pointer result.
constexpr LONG E_POINTER = static_cast<LONG>(0x80004003u);

// The EXIF capture date when the item has one (year, month and day), else its last write time in
// local time; the value is stored in m_stDate too. E_POINTER for a null pDate, changing nothing;
// otherwise 0. The loader rewrites the dates under the item's m_csPicture, so this takes it:
// never call it with that lock held.
LONG GetDate(MediaItem& item, SYSTEMTIME* pDate);
