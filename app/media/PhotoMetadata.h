#pragma once
// What a photo's file says about itself before any picture work: the EXIF record and capture
// date, and the IPTC texts, read in one pass over the file.

#include "ExifInfo.h"
#include "IptcInfo.h"

#include <QString>

class MediaItem;

// Reads a photo file's metadata, either part may be null:
//  - *pExif is zeroed and, for a name ending in "jpg", filled by the EXIF reader;
//  - *pIptc is emptied and, for a JPEG file (a name ending in "jpg", or of the JPEG photo
//    format), filled from the Photoshop segment (APP13) the marker reader kept.
// The file is opened once and read up to its start of scan; files of other formats are not
// opened at all. False when the file was not read.
bool ReadPhotoDetails(const QString& strPath, ExifInfo* pExif, IptcRecord* pIptc);

// What a photo item (type 1; other items are left alone) keeps of its metadata: m_bExifDate
// tells whether m_stExifDate holds the EXIF capture date; returns it. The caller holds the
// item's m_csPicture, or the item is not yet shared.
bool ReadPhotoMetadata(MediaItem& item);
