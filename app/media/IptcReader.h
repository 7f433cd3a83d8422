#pragma once
// The IPTC texts of a photo: record 2 of the Photoshop block (APP13) of a JPEG file, parsed by
// libiptcdata, kept in the item's m_iptc. Every failure leaves the record empty and is shown to
// nobody. The caller holds the item's m_csPicture, or the item is not yet shared.

#include "IptcInfo.h"

#include <cstdio>

class MediaItem;

// Empties every text and the keyword list.
void ClearIptc(IptcRecord& record);
void ClearIptc(MediaItem& item);

// Reads the item's file into m_iptc: keywords in file order, and for every other kept dataset
// the last value met.
void ReadIptc(MediaItem& item);
// The same from a JPEG file open at its start; the file stays open.
void ReadIptc(FILE* pFile, IptcRecord& record);
