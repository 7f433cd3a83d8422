#include "MediaTables.h"

#include <array>

namespace
{

constexpr std::array<MediaFormat, 25> kPhotoFormats{{
    {3, "JPEG", "Jpeg"}, {3, "JPG", "Jpeg"},  {1, "BMP", "Bitmap"}, {4, "PNG", "Png"},
    {6, "TIF", "Tiff"},  {6, "TIFF", "Tiff"}, {2, "GIF", "Gif"},    {7, "PSD", "Psd"},
    {8, "RAW", "Raw"},   {8, "DNG", "Dng"},   {8, "CRW", "Crw"},    {8, "CR2", "Cr2"},
    {8, "RAF", "Raf"},   {8, "3FR", "3fr"},   {8, "DCR", "Dcr"},    {8, "KDC", "Kdc"},
    {8, "MRW", "Mrw"},   {8, "NEF", "Nef"},   {8, "NRW", "Nrw"},    {8, "ORF", "Orf"},
    {8, "RW2", "Rw2"},   {8, "PEF", "Pef"},   {8, "X3F", "X3f"},    {8, "SRF", "Srf"},
    {8, "SR2", "Sr2"},
}};

constexpr std::array<MediaFormat, 21> kVideoFormats{{
    {31, "AVI", "Avi"},
    {32, "Mpg", "Mpeg"},
    {32, "Mpeg", "Mpeg"},
    {33, "WMV", "Winodws Media"},
    {34, "ASF", "Winodws Media"},
    {35, "Mp4", "Mp4"},
    {36, "Divx", "Divx"},
    {37, "Rmvb", "Rmvb"},
    {38, "Dat", "Dat"},
    {39, "3gp", "3gp"},
    {40, "TS", "TS"},
    {41, "Mov", "Mov"},
    {42, "Mod", "Mod"},
    {43, "Mmv", "Mmv"},
    {44, "Tod", "Tod"},
    {45, "M4v", "M4v"},
    {46, "M2T", "M2T"},
    {47, "3G2", "3G2"},
    {48, "M2ts", "M2ts"},
    {49, "Mts", "Mts"},
    {50, "Mkv", "Mkv"},
}};

constexpr std::array<MediaFormat, 3> kAudioFormats{{
    {61, "WAV", "Wave"},
    {62, "MP3", "Mp3"},
    {63, "WMA", "Windows Audio"},
}};

} // namespace

std::span<const MediaFormat> PhotoFormats()
{
    return kPhotoFormats;
}
std::span<const MediaFormat> VideoFormats()
{
    return kVideoFormats;
}
std::span<const MediaFormat> AudioFormats()
{
    return kAudioFormats;
}

QString GetExtension(const QString& strPath)
{
    const qsizetype nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype nDot = strPath.lastIndexOf(QLatin1Char('.'));
    if (nDot < 0 || nDot < nSlash)
        return {};
    return strPath.mid(nDot + 1);
}

const MediaFormat* FindFormatByExtension(std::span<const MediaFormat> table,
                                         const QString& strExtension)
{
    for (const MediaFormat& format : table)
    {
        if (strExtension.compare(QLatin1String(format.pszExtension), Qt::CaseInsensitive) == 0)
            return &format;
    }
    return nullptr;
}

namespace
{
INT CodeOf(std::span<const MediaFormat> table, const QString& strPath)
{
    const MediaFormat* pFormat = FindFormatByExtension(table, GetExtension(strPath));
    return pFormat ? pFormat->nCode : 0;
}
} // namespace

INT GetPhotoFormat(const QString& strPath)
{
    return CodeOf(kPhotoFormats, strPath);
}
INT GetVideoFormat(const QString& strPath)
{
    return CodeOf(kVideoFormats, strPath);
}
INT GetAudioFormat(const QString& strPath)
{
    return CodeOf(kAudioFormats, strPath);
}
