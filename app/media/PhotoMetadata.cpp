#include "PhotoMetadata.h"

#include "ExifReader.h"
#include "IptcReader.h"
#include "MediaItem.h"
#include "MediaTables.h"

#include <QFile>

#include <cstdio>
#include <memory>

namespace
{

constexpr INT kFormatJpeg = 3;
constexpr INT kMarkerPhotoshop = 0xED; // APP13

struct FileCloser
{
    void operator()(FILE* pFile) const { std::fclose(pFile); }
};

const ExifReader::Section* FindPhotoshopSection(const ExifReader& reader)
{
    for (INT n = 0; n < reader.GetSectionCount(); ++n)
    {
        if (reader.GetSection(n).nMarker == kMarkerPhotoshop)
            return &reader.GetSection(n);
    }
    return nullptr;
}

} // namespace

bool ReadPhotoMetadata(MediaItem& item)
{
    if (item.m_nType != MEDIA_PHOTO)
        return false;
    item.m_bExifDate = false;
    item.m_exif = ExifInfo();
    ClearIptc(item.m_iptc);
    const bool bExif = IsExifFileName(item.m_strPath);
    if (!bExif && GetPhotoFormat(item.m_strPath) != kFormatJpeg)
        return false;

    const std::unique_ptr<FILE, FileCloser> pFile(
        std::fopen(QFile::encodeName(item.m_strPath).constData(), "rb"));
    if (!pFile)
        return false;
    {
        // A .jpeg file's EXIF is not kept: the reader fills a record of its own for it.
        ExifReader reader(bExif ? &item.m_exif : nullptr);
        reader.ReadJpegSections(pFile.get());
        if (const ExifReader::Section* pSection = FindPhotoshopSection(reader))
        {
            ReadIptcBlock(pSection->pData.get() + 2, pSection->nSize - 2, item.m_iptc);
        }
        else if (reader.GetSectionCount() >= ExifReader::kMaxSections)
        {
            // The marker reader gives up after its 20 segments; libiptcdata looks further.
            std::rewind(pFile.get());
            ReadIptc(pFile.get(), item.m_iptc);
        }
    } // the reader's segments are gone now, and with them the thumbnail pointer
    if (bExif && item.m_exif.bHasExif)
        item.m_bExifDate = ExifReader::ParseExifDate(&item.m_exif, &item.m_stExifDate);
    return item.m_bExifDate;
}
