/*
 * Answers which format a file name stands for, purely from its extension and without touching the
 * file. Every lookup ends in FindFormatByExtension, which scans one of three constant tables;
 * CodeOf turns the entry found into its code for the three format getters, while ClassifyFileName
 * only asks whether the photo or the video table has an entry. The tables are the sole shared
 * state and never change, so calls need no order and no lock.
 */
#include "MediaTables.h"

#include "MediaItem.h"

#include <algorithm>
#include <array>

namespace
{

// JPEG and JPG share code 3, which ReadPhotoMetadata compares with its own constant to pick the
// files it opens for IPTC. The array size must equal the number of rows: with too few rows the
// rest would be zero-filled, and the lookup would read through a null extension.
constexpr std::array<MediaFormat, 25> kPhotoFormats{{
    {3, "JPEG", "Jpeg"}, {3, "JPG", "Jpeg"},  {1, "BMP", "Bitmap"}, {4, "PNG", "Png"},
    {6, "TIF", "Tiff"},  {6, "TIFF", "Tiff"}, {2, "GIF", "Gif"},    {7, "PSD", "Psd"},
    {8, "RAW", "Raw"},   {8, "DNG", "Dng"},   {8, "CRW", "Crw"},    {8, "CR2", "Cr2"},
    {8, "RAF", "Raf"},   {8, "3FR", "3fr"},   {8, "DCR", "Dcr"},    {8, "KDC", "Kdc"},
    {8, "MRW", "Mrw"},   {8, "NEF", "Nef"},   {8, "NRW", "Nrw"},    {8, "ORF", "Orf"},
    {8, "RW2", "Rw2"},   {8, "PEF", "Pef"},   {8, "X3F", "X3f"},    {8, "SRF", "Srf"},
    {8, "SR2", "Sr2"},
}};

// The mixed case does not matter, as lookups ignore it. An extension longer than 4 characters
// would get a code here but still be left out by ClassifyFileName.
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

namespace
{
// Locale-free, as Qt's case-insensitive comparison is.
char16_t AsciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool AsciiEqualsIgnoringCase(QStringView str, const char* pszAscii)
{
    // Both must end together: "JP" fails against "JPG" inside the loop, and "JPGX" fails at the
    // final size check.
    qsizetype i = 0;
    for (; pszAscii[i]; ++i)
    {
        if (i == str.size() ||
            AsciiUpper(str[i].unicode()) != AsciiUpper(static_cast<unsigned char>(pszAscii[i])))
            return false;
    }
    return i == str.size();
}
} // namespace

QString GetExtension(const QString& strPath)
{
    const qsizetype nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype nDot = strPath.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: "/a.b/c" has its dot at 2 and its slash at
    // 4, so it gives no extension.
    if (nDot < 0 || nDot < nSlash)
        return {};
    return strPath.mid(nDot + 1);
}

const MediaFormat* FindFormatByExtension(std::span<const MediaFormat> table,
                                         QStringView strExtension)
{
    // The tables are ASCII, so an ASCII extension needs no Unicode case folding; the scan
    // classifies every listed name this way.
    const bool bAscii = std::all_of(strExtension.begin(), strExtension.end(),
                                    [](QChar c) { return c.unicode() < 0x80; });
    for (const MediaFormat& format : table)
    {
        if (bAscii ? AsciiEqualsIgnoringCase(strExtension, format.pszExtension)
                   : strExtension.compare(QLatin1String(format.pszExtension),
                                          Qt::CaseInsensitive) == 0)
            return &format;
    }
    return nullptr;
}

namespace
{
INT CodeOf(std::span<const MediaFormat> table, const QString& strPath)
{
    const MediaFormat* pFormat = FindFormatByExtension(table, GetExtension(strPath));
    // 0 means no match, so no table entry may use it as its code.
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

INT ClassifyFileName(const QString& strName)
{
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    // "a.jpeg" has 6 - 1 - 1 = 4 characters after the dot and is looked up; a longer extension
    // falls through to the last return and is not shown.
    if (nDot >= 0 && strName.size() - nDot - 1 <= 4)
    {
        const QStringView strExtension = QStringView(strName).mid(nDot + 1);
        if (FindFormatByExtension(kPhotoFormats, strExtension))
            return MEDIA_PHOTO;
        if (FindFormatByExtension(kVideoFormats, strExtension))
            return MEDIA_VIDEO;
        return MEDIA_NOT_SHOWN;
    }
    // POSIX names may hold colons, so only the empty name (My Computer) is a drive here.
    return strName.isEmpty() ? MEDIA_DRIVE : MEDIA_NOT_SHOWN;
}
