#pragma once
// What a photo's file says about itself before any picture work: the EXIF record and capture
// date, and the IPTC texts, read in one pass over the file.

class MediaItem;

// Reads the metadata of a photo item (type 1; other items are left alone) from m_strPath:
//  - m_exif is zeroed and, for a name ending in "jpg", filled by the EXIF reader; m_bExifDate
//    tells whether m_stExifDate holds its capture date;
//  - m_iptc is emptied and, for a JPEG file (a name ending in "jpg", or of the JPEG photo
//    format), filled from the Photoshop segment (APP13) the marker reader kept.
// The file is opened once and read up to its start of scan; files of other formats are not
// opened at all. Returns m_bExifDate. The caller holds the item's m_csPicture, or the item is not
// yet shared. ReadExif and ReadIptc stay for callers that want only one of the two.
bool ReadPhotoMetadata(MediaItem& item);
