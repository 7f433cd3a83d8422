#pragma once
// The IPTC texts of a photo: record 2 of the Photoshop block (APP13) of a JPEG file, parsed by
// libiptcdata, kept in the item's m_iptc. Every failure leaves the record empty and is shown to
// nobody. The caller holds the item's m_csPicture, or the item is not yet shared.

#include "IptcInfo.h"
#include "os/WinTypes.h"

#include <cstddef>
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
// The same from a Photoshop block already read: the APP13 segment after its length field, at
// most 65533 bytes. Texts are decoded in the character set dataset 1:90 declares (UTF-8 or
// Latin-1); without one, as UTF-8 when they are valid UTF-8, else as Latin-1.
void ReadIptcBlock(const BYTE* pBlock, size_t nSize, IptcRecord& record);
