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

bool ReadPhotoDetails(const QString& strPath, ExifInfo* pExif, IptcRecord* pIptc)
{
    if (pExif)
        *pExif = ExifInfo();
    if (pIptc)
        ClearIptc(*pIptc);
    const bool bExif = pExif && IsExifFileName(strPath);
    if (!bExif && (!pIptc || (!IsExifFileName(strPath) && GetPhotoFormat(strPath) != kFormatJpeg)))
        return false;

    const std::unique_ptr<FILE, FileCloser> pFile(
        std::fopen(QFile::encodeName(strPath).constData(), "rb"));
    if (!pFile)
        return false;
    // A .jpeg file's EXIF is not kept: the reader fills a record of its own for it.
    ExifReader reader(bExif ? pExif : nullptr);
    reader.ReadJpegSections(pFile.get());
    if (!pIptc)
        return true;
    if (const ExifReader::Section* pSection = FindPhotoshopSection(reader))
    {
        ReadIptcBlock(pSection->pData.get() + 2, pSection->nSize - 2, *pIptc);
    }
    else if (reader.GetSectionCount() >= ExifReader::kMaxSections)
    {
        // The marker reader gives up after its 20 segments; libiptcdata looks further.
        std::rewind(pFile.get());
        ReadIptc(pFile.get(), *pIptc);
    }
    return true;
} // the reader's segments are gone now, and with them the thumbnail pointer

bool ReadPhotoMetadata(MediaItem& item)
{
    if (item.m_nType != MEDIA_PHOTO)
        return false;
    item.m_bExifDate = false;
    ExifInfo exif;
    if (ReadPhotoDetails(item.m_strPath, &exif, nullptr) && exif.bHasExif)
        item.m_bExifDate = ExifReader::ParseExifDate(&exif, &item.m_stExifDate);
    return item.m_bExifDate;
}
