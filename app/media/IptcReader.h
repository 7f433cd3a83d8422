#pragma once
// The IPTC texts of a photo: record 2 of the Photoshop block (APP13) of a JPEG file, parsed by
// libiptcdata, read when asked for (MediaItem::GetIptc). Every failure leaves the record empty
// and is shown to nobody.

#include "IptcInfo.h"
#include "os/WinTypes.h"

#include <cstddef>
#include <cstdio>

// Empties every text and the keyword list.
void ClearIptc(IptcRecord& record);

// Reads a JPEG file open at its start: keywords in file order, and for every other kept dataset
// the last value met; the file stays open.
void ReadIptc(FILE* pFile, IptcRecord& record);
// The same from a Photoshop block already read: the APP13 segment after its length field, at
// most 65533 bytes. Texts are decoded in the character set dataset 1:90 declares (UTF-8 or
// Latin-1); without one, as UTF-8 when they are valid UTF-8, else as Latin-1.
void ReadIptcBlock(const BYTE* pBlock, size_t nSize, IptcRecord& record);
