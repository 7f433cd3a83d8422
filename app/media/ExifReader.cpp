#include "ExifReader.h"

#include "MediaItem.h"

#include <QFile>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

// Bytes per component of the TIFF formats 0 to 12.
constexpr BYTE kBytesPerFormat[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// These codes also index kBytesPerFormat, so both must keep the same numbering.
enum : INT
{
    FMT_BYTE = 1,
    FMT_STRING = 2,
    FMT_USHORT = 3,
    FMT_ULONG = 4,
    FMT_URATIONAL = 5,
    FMT_SBYTE = 6,
    FMT_UNDEFINED = 7,
    FMT_SSHORT = 8,
    FMT_SLONG = 9,
    FMT_SRATIONAL = 10,
    FMT_SINGLE = 11,
    FMT_DOUBLE = 12,
};

enum : WORD
{
    TAG_COMPRESSION = 0x0103,
    TAG_MAKE = 0x010F,
    TAG_MODEL = 0x0110,
    TAG_STRIP_OFFSETS = 0x0111,
    TAG_ORIENTATION = 0x0112,
    TAG_STRIP_BYTE_COUNTS = 0x0117,
    TAG_XRESOLUTION = 0x011A,
    TAG_YRESOLUTION = 0x011B,
    TAG_RESOLUTION_UNIT = 0x0128,
    TAG_THUMBNAIL_OFFSET = 0x0201,
    TAG_THUMBNAIL_LENGTH = 0x0202,
    TAG_EXPOSURETIME = 0x829A,
    TAG_FNUMBER = 0x829D,
    TAG_EXIF_OFFSET = 0x8769,
    TAG_EXPOSURE_PROGRAM = 0x8822,
    TAG_ISO_EQUIVALENT = 0x8827,
    TAG_EXIF_VERSION = 0x9000,
    TAG_DATETIME_ORIGINAL = 0x9003,
    TAG_COMPRESSION_LEVEL = 0x9102,
    TAG_SHUTTERSPEED = 0x9201,
    TAG_APERTURE = 0x9202,
    TAG_BRIGHTNESS = 0x9203,
    TAG_EXPOSURE_BIAS = 0x9204,
    TAG_MAXAPERTURE = 0x9205,
    TAG_SUBJECT_DISTANCE = 0x9206,
    TAG_METERING_MODE = 0x9207,
    TAG_LIGHT_SOURCE = 0x9208,
    TAG_FLASH = 0x9209,
    TAG_FOCALLENGTH = 0x920A,
    TAG_USERCOMMENT = 0x9286,
    TAG_EXIF_IMAGEWIDTH = 0xA002,
    TAG_EXIF_IMAGELENGTH = 0xA003,
    TAG_INTEROP_OFFSET = 0xA005,
    TAG_FOCALPLANEXRES = 0xA20E,
    TAG_FOCALPLANEYRES = 0xA20F,
    TAG_FOCALPLANEUNITS = 0xA210,
};

constexpr INT M_SOS = 0xDA;
constexpr INT M_EOI = 0xD9;
constexpr INT M_JFIF = 0xE0;
constexpr INT M_EXIF = 0xE1;
constexpr INT M_COM = 0xFE;

// Equals the size of ExifInfo's szComment, so the two have to change together.
constexpr UINT kMaxComment = 1000;
constexpr size_t kMaxUserComment = 199;

// 0xC4, 0xC8 and 0xCC lie in the same range but are no frame headers: they stand for Huffman
// tables, a reserved extension and arithmetic coding conditions.
bool IsStartOfFrame(INT nMarker)
{
    switch (nMarker)
    {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC5:
    case 0xC6:
    case 0xC7:
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCD:
    case 0xCE:
    case 0xCF:
        return true;
    default:
        return false;
    }
}

// Values from a file may be anything: a conversion outside the target's range is undefined
// behaviour, so the ends of the range stand in for them.
INT ToInt(double dValue)
{
    // NaN compares false with both limits and would reach the cast, so it is sorted out first.
    if (std::isnan(dValue))
        return 0;
    if (dValue >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (dValue <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<INT>(dValue);
}

DWORD ToDword(double dValue)
{
    if (std::isnan(dValue) || dValue <= 0)
        return 0;
    if (dValue >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<DWORD>(dValue);
}

float ToFloat(double dValue)
{
    // A finite double beyond the range of float is cut to the largest float. Infinity and NaN have
    // float counterparts and pass through unchanged.
    if (std::isfinite(dValue))
        return static_cast<float>(
            std::clamp(dValue, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
    return static_cast<float>(dValue);
}

// strncpy into a record member that never reads past the value: at most nLimit bytes of the
// nAvail there are, zero-padded to nLimit and terminated when the member has room for it.
template <size_t N>
void CopyText(char (&szDest)[N], size_t nLimit, const BYTE* pSource, size_t nAvail)
{
    nLimit = std::min(nLimit, N);
    const size_t nTake = std::min(nLimit, nAvail);
    size_t n = 0;
    // A zero byte in the source ends the text early. The rest up to nLimit is then cleared, so
    // nothing of an earlier, longer value remains.
    for (; n < nTake && pSource[n] != 0; ++n)
        szDest[n] = static_cast<char>(pSource[n]);
    std::fill(szDest + n, szDest + nLimit, '\0');
    if (nLimit < N)
        szDest[nLimit] = '\0';
}

// Tags 0xA210 and 0x0128, relative to the inch; other values leave the member as it is.
void SetUnit(float& fMember, INT nUnit)
{
    // The factor is the length of one unit in inches: 3 is the centimetre (1 / 2.54), 4 the
    // millimetre, 5 the micrometre.
    switch (nUnit)
    {
    case 1:
    case 2:
        fMember = 1.0f;
        break;
    case 3:
        fMember = 0.3937008f;
        break;
    case 4:
        fMember = 0.03937008f;
        break;
    case 5:
        fMember = 0.00003937008f;
        break;
    default:
        break;
    }
}

} // namespace

// Without a caller's record the reader fills one of its own, so the other methods can use m_pInfo
// without testing it.
ExifReader::ExifReader(ExifInfo* pInfo) : m_pInfo(pInfo)
{
    if (!m_pInfo)
    {
        m_pOwnedInfo = std::make_unique<ExifInfo>();
        m_pInfo = m_pOwnedInfo.get();
    }
}

// A record owned by the reader dies with it and needs no care. In a caller's record the pointer is
// cleared only if it lies inside one of this reader's segments; a pointer set from elsewhere is
// kept.
ExifReader::~ExifReader()
{
    if (m_pOwnedInfo || !m_pInfo->pThumbnail)
        return;
    // Addresses are compared as integers because ordering pointers into different arrays has no
    // defined meaning.
    const auto nThumb = reinterpret_cast<uintptr_t>(m_pInfo->pThumbnail);
    for (INT n = 0; n < m_nSectionsRead; ++n)
    {
        const auto nStart = reinterpret_cast<uintptr_t>(m_sections[n].pData.get());
        if (nThumb >= nStart && nThumb - nStart < m_sections[n].nSize)
            m_pInfo->pThumbnail = nullptr;
    }
}

void ExifReader::SetError(const char* pszText)
{
    std::strncpy(m_szLastError, pszText, sizeof(m_szLastError) - 1);
}

// The bytes 01 02 read as 258 in Motorola order and as 513 in Intel order. The caller makes sure
// that both bytes exist.
WORD ExifReader::Get16u(const BYTE* p) const
{
    if (m_bMotorolaOrder)
        return static_cast<WORD>((p[0] << 8) | p[1]);
    return static_cast<WORD>((p[1] << 8) | p[0]);
}

DWORD ExifReader::Get32u(const BYTE* p) const
{
    if (m_bMotorolaOrder)
        return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) |
               (static_cast<DWORD>(p[2]) << 8) | p[3];
    return (static_cast<DWORD>(p[3]) << 24) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[1]) << 8) | p[0];
}

LONG ExifReader::Get32s(const BYTE* p) const
{
    return static_cast<LONG>(Get32u(p));
}

// Reads as many bytes as the format has per component, up to 8, and only the first component. It
// checks no bounds: ProcessDir calls it only when that many bytes are readable.
double ExifReader::ConvertAnyFormat(const BYTE* pValue, INT nFormat) const
{
    switch (nFormat)
    {
    case FMT_SBYTE:
        return static_cast<signed char>(pValue[0]);
    case FMT_BYTE:
        return pValue[0];
    case FMT_USHORT:
        return Get16u(pValue);
    case FMT_ULONG:
        return Get32u(pValue);
    case FMT_URATIONAL:
    case FMT_SRATIONAL:
    {
        const LONG nNum = Get32s(pValue);
        const LONG nDen = Get32s(pValue + 4);
        // A zero denominator gives 0 instead of a division by zero; 1 over 125 gives 0.008.
        return nDen == 0 ? 0.0 : static_cast<double>(nNum) / nDen;
    }
    case FMT_SSHORT:
        return static_cast<std::int16_t>(Get16u(pValue));
    case FMT_SLONG:
        return Get32s(pValue);
    case FMT_SINGLE:
    {
        // The bits are put together in the file's byte order and then copied, since pValue may be
        // unaligned and in the other order than the processor's.
        const DWORD nBits = Get32u(pValue);
        float f = 0;
        std::memcpy(&f, &nBits, sizeof f);
        return f;
    }
    case FMT_DOUBLE:
    {
        const DWORD nFirst = Get32u(pValue);
        const DWORD nSecond = Get32u(pValue + 4);
        // In Motorola order the first four bytes are the upper half of the double, in Intel order
        // the lower half.
        const ULONGLONG nBits = m_bMotorolaOrder ? (static_cast<ULONGLONG>(nFirst) << 32) | nSecond
                                                 : (static_cast<ULONGLONG>(nSecond) << 32) | nFirst;
        double d = 0;
        std::memcpy(&d, &nBits, sizeof d);
        return d;
    }
    default:
        return 0.0; // ASCII and undefined carry no number
    }
}

bool ExifReader::ReadJpegSections(FILE* pFile)
{
    if (!pFile || std::fgetc(pFile) != 0xFF || std::fgetc(pFile) != 0xD8)
        return false;
    for (;;)
    {
        // Tested before the next slot is used, since m_sections has a fixed number of them.
        if (m_nSectionsRead >= kMaxSections)
        {
            SetError("Too many sections in jpg file");
            return false;
        }
        INT nMarker = 0;
        // A marker may be preceded by several 0xFF fill bytes. Up to six are skipped, and a
        // seventh gives up. At the end of the file nMarker becomes EOF, and the length check below
        // then ends the walk.
        for (INT a = 0; a < 7; ++a)
        {
            nMarker = std::fgetc(pFile);
            if (nMarker != 0xFF)
                break;
            if (a >= 6)
            {
                std::fputs("too many padding unsigned chars\n", stdout);
                return false;
            }
        }
        const INT nHigh = std::fgetc(pFile);
        const INT nLow = std::fgetc(pFile);
        // The length is big-endian in every JPEG file and counts its own two bytes, so less than 2
        // is impossible. 00 10 means 16, with 14 bytes still to read.
        if (nHigh == EOF || nLow == EOF || ((nHigh << 8) | nLow) < 2)
        {
            SetError("invalid marker");
            return false;
        }
        const UINT nLength = static_cast<UINT>((nHigh << 8) | nLow);

        Section& section = m_sections[m_nSectionsRead];
        try
        {
            section.pData = std::make_unique_for_overwrite<BYTE[]>(nLength);
        }
        catch (const std::bad_alloc&)
        {
            SetError("Could not allocate memory");
            return false;
        }
        // The length bytes are stored too, so the processing methods count their offsets from the
        // length field and find the content at index 2.
        section.pData[0] = static_cast<BYTE>(nHigh);
        section.pData[1] = static_cast<BYTE>(nLow);
        if (std::fread(section.pData.get() + 2, 1, nLength - 2, pFile) != nLength - 2)
        {
            // The count has not been raised yet, so the slot is given back empty and the
            // destructor will not look at it.
            section.pData.reset();
            SetError("Premature end of file?");
            return false;
        }
        section.nMarker = nMarker;
        section.nSize = nLength;
        // Counted before processing because DropLastSection takes the count back by one.
        ++m_nSectionsRead;

        const BYTE* pData = section.pData.get();
        if (IsStartOfFrame(nMarker))
        {
            ProcessSof(section);
            continue;
        }
        switch (nMarker)
        {
        case M_EOI:
            std::fputs("No image in jpeg!\n", stdout);
            return false;
        case M_SOS:
            return true; // the image data is not needed
        case M_JFIF:
            DropLastSection();
            break;
        case M_EXIF:
            // The length test covers the four letters being compared. Other data under the same
            // marker, such as XMP, is dropped. An accepted segment stays even if parsing fails,
            // since a thumbnail pointer may already refer to it.
            if (nLength >= 6 && std::memcmp(pData + 2, "Exif", 4) == 0)
                m_pInfo->bHasExif = ProcessExif(pData, nLength);
            else
                DropLastSection();
            break;
        case M_COM:
            ProcessComment(pData, nLength);
            break;
        default:
            break; // kept unprocessed
        }
    }
}

// Frees the newest segment's bytes and lets the next one reuse its slot. At least one segment must
// have been counted, and nothing may point into it.
void ExifReader::DropLastSection()
{
    m_sections[--m_nSectionsRead] = Section();
}

void ExifReader::ProcessSof(const Section& section)
{
    // A frame header too short for its fields is corrupt; its bytes past the end are not read.
    if (section.nSize < 8)
        return;
    // After the length come the sample precision at 2, height at 3, width at 5 and the number of
    // components at 7. Height bytes 04 38 give 1080.
    const BYTE* pData = section.pData.get();
    m_pInfo->nHeight = (pData[3] << 8) | pData[4];
    m_pInfo->nWidth = (pData[5] << 8) | pData[6];
    m_pInfo->bColor = pData[7] == 3 ? 1 : 0;
    m_pInfo->nProcess = section.nMarker;
}

void ExifReader::ProcessComment(const BYTE* pData, UINT nSize)
{
    // Starting at 2 and stopping at 1000 leaves at most 998 characters, which fit with their
    // terminator.
    const UINT nTake = std::min(nSize, kMaxComment);
    UINT n = 0;
    for (UINT a = 2; a < nTake; ++a)
    {
        BYTE ch = pData[a];
        // The CR of a CR LF pair is skipped and its LF kept; a CR on its own turns into '?'. The
        // look-ahead is bounded by the segment, not by nTake, so a pair at the cut is still
        // recognised.
        if (ch == '\r' && a + 1 < nSize && pData[a + 1] == '\n')
            continue;
        if (ch < 0x20 && ch != '\n' && ch != '\t')
            ch = '?';
        m_pInfo->szComment[n++] = static_cast<char>(ch);
    }
    m_pInfo->szComment[n] = '\0'; // n <= kMaxComment - 2
}

bool ExifReader::ProcessExif(const BYTE* pSegment, UINT nLength)
{
    // Clearing szComment also discards the text of a comment segment that came before the EXIF
    // block; one that follows it overwrites the EXIF comment.
    m_pInfo->bFlash = 0;
    m_pInfo->szComment[0] = '\0';
    m_nExifImageWidth = 0;

    static const BYTE kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (!pSegment || nLength < 8 || std::memcmp(pSegment + 2, kExifHeader, 6) != 0)
    {
        SetError("Incorrect Exif header");
        return false;
    }
    // The order mark must be read before the first Get16u or Get32u, as both depend on
    // m_bMotorolaOrder.
    if (nLength >= 10 && std::memcmp(pSegment + 8, "II", 2) == 0)
        m_bMotorolaOrder = 0;
    else if (nLength >= 10 && std::memcmp(pSegment + 8, "MM", 2) == 0)
        m_bMotorolaOrder = 1;
    else
    {
        SetError("Invalid Exif alignment marker.");
        return false;
    }
    // The fixed number 42 read in the declared order confirms the mark: in the wrong order it
    // would come out as 0x2A00.
    if (nLength < 12 || Get16u(pSegment + 10) != 0x2A)
    {
        SetError("Invalid Exif start (1)");
        return false;
    }
    // A segment under 16 bytes yields 0, which the range test refuses. Past this point pSegment +
    // 16 is at most the segment's end.
    const DWORD nFirstOffset = nLength < 16 ? 0 : Get32u(pSegment + 12);
    if (nFirstOffset < 8 || nFirstOffset > 16)
    {
        SetError("Suspicious offset of first IFD value");
        return false;
    }

    // The TIFF header at 8 is the base of every offset; what follows it up to the end of the
    // segment is the whole EXIF block.
    const BYTE* pLastExifRefd = pSegment;
    const bool bResult =
        ProcessExifDir(pSegment + 16, pSegment + 8, nLength - 8, m_pInfo, &pLastExifRefd);

    // Worked out after the whole block because its three inputs may appear in any order. A width
    // of 2048 with unit 1 and resolution 8192 gives 0.25. A resolution of 0 leaves the sensor
    // width at its earlier value.
    if (m_pInfo->fFocalPlaneXRes != 0)
        m_pInfo->fSensorWidth = static_cast<float>(m_nExifImageWidth) * m_pInfo->fFocalPlaneUnit /
                                m_pInfo->fFocalPlaneXRes;
    return bResult;
}

bool ExifReader::ProcessExifDir(const BYTE* pDirStart, const BYTE* pOffsetBase, UINT nExifLength,
                                ExifInfo* pInfo, const BYTE** ppLastExifRefd)
{
    // The start is checked and turned into an offset from the base; from here on directories are
    // known by that offset.
    const auto nStart = reinterpret_cast<uintptr_t>(pDirStart);
    const auto nBase = reinterpret_cast<uintptr_t>(pOffsetBase);
    if (!pDirStart || !pOffsetBase || !pInfo || nStart < nBase || nStart - nBase > nExifLength)
    {
        SetError("Illegal subdirectory link");
        return false;
    }
    // Emptied only here, at the outermost call: the recursion below shares the list, and clearing
    // it there would defeat the loop check.
    m_visitedDirs.clear();
    return ProcessDir(nStart - nBase, pOffsetBase, nExifLength, pInfo, ppLastExifRefd, true);
}

bool ExifReader::ProcessLinkedDir(UINT nOffset, const BYTE* pOffsetBase, size_t nExifLength,
                                  ExifInfo* pInfo, const BYTE** ppLastExifRefd, bool bChained)
{
    // An offset equal to the length gets through here and is refused by ProcessDir, which needs
    // two bytes for the entry count.
    if (nOffset > nExifLength)
    {
        SetError("Illegal subdirectory link");
        return false;
    }
    return ProcessDir(nOffset, pOffsetBase, nExifLength, pInfo, ppLastExifRefd, bChained);
}

bool ExifReader::ProcessDir(size_t nDirOffset, const BYTE* pOffsetBase, size_t nExifLength,
                            ExifInfo* pInfo, const BYTE** ppLastExifRefd, bool bChained)
{
    // Offsets are kept as numbers until they are known to lie inside the block; sums of 32-bit
    // file values are formed in 64 bits, where they cannot wrap.
    if (nDirOffset > nExifLength || nExifLength - nDirOffset < 2)
    {
        SetError("Illegally sized directory");
        return false;
    }
    // A directory met twice means the links form a loop; the described recursion would never
    // end. Counting them also bounds the depth.
    if (std::find(m_visitedDirs.begin(), m_visitedDirs.end(), nDirOffset) != m_visitedDirs.end() ||
        m_visitedDirs.size() >= kMaxDirectories)
    {
        SetError("Illegal subdirectory link");
        return false;
    }
    // Noted before the entries are read, so that a directory linking to itself is caught on the
    // second visit.
    m_visitedDirs.push_back(nDirOffset);

    const BYTE* pDirStart = pOffsetBase + nDirOffset;
    const size_t nEntries = Get16u(pDirStart);
    // A directory is a 2-byte count followed by 12-byte entries: three entries at offset 8 end at
    // 8 + 2 + 36 = 46. Once this end is inside the block, the loop below can read every entry
    // without further checks.
    const size_t nDirEnd = nDirOffset + 2 + 12 * nEntries;
    if (nDirEnd > nExifLength)
    {
        SetError("Illegally sized directory");
        return false;
    }

    // Thumbnail tags of this directory only.
    INT nThumbCompression = 6;
    DWORD nStripOffset = 0;
    DWORD nStripByteCount = 0;
    DWORD nThumbOffset = 0;
    DWORD nThumbLength = 0;

    for (size_t nEntry = 0; nEntry < nEntries; ++nEntry)
    {
        const BYTE* pEntry = pDirStart + 2 + 12 * nEntry;
        const WORD nTag = Get16u(pEntry);
        const INT nFormat = Get16u(pEntry + 2);
        const ULONGLONG nComponents = Get32u(pEntry + 4);
        // Must come before the table lookup, which has places for 0 to 12 only.
        if (nFormat < 1 || nFormat > 12)
        {
            SetError("Illegal format code in EXIF dir");
            return false;
        }
        // A 32-bit count times at most 8 cannot wrap in 64 bits.
        const ULONGLONG nByteCount = nComponents * kBytesPerFormat[nFormat];
        const BYTE* pValue = pEntry + 8;
        // A value of up to 4 bytes sits in the entry itself. A longer one, such as an 8-byte
        // rational, is replaced by its offset from the base, and the whole value has to end inside
        // the block.
        if (nByteCount > 4)
        {
            const ULONGLONG nValueOffset = Get32u(pEntry + 8);
            if (nValueOffset + nByteCount > nExifLength)
            {
                SetError("Illegal pointer offset value in EXIF.");
                return false;
            }
            pValue = pOffsetBase + nValueOffset;
        }
        // Keeps the furthest end of any value seen so far, across linked directories as well.
        if (ppLastExifRefd && pValue + nByteCount > *ppLastExifRefd)
            *ppLastExifRefd = pValue + nByteCount;

        // A value of no components still has its four bytes in the entry, but not the eight a
        // rational or a double needs.
        const ULONGLONG nReadable = std::max<ULONGLONG>(nByteCount, 4);
        const double dValue =
            kBytesPerFormat[nFormat] <= nReadable ? ConvertAnyFormat(pValue, nFormat) : 0.0;
        const size_t nAvail = static_cast<size_t>(nByteCount);

        switch (nTag)
        {
        case TAG_MAKE:
            CopyText(pInfo->szMake, 31, pValue, nAvail);
            break;
        case TAG_MODEL:
            CopyText(pInfo->szModel, 39, pValue, nAvail);
            break;
        case TAG_EXIF_VERSION:
            CopyText(pInfo->szVersion, 4, pValue, nAvail);
            break;
        case TAG_DATETIME_ORIGINAL:
            CopyText(pInfo->szDateTime, 19, pValue, nAvail);
            break;
        case TAG_USERCOMMENT:
        {
            // An 8-byte character code comes first: "ASCII" named, or zeros for an undefined
            // code, which cameras write with plain 8-bit text after it.
            size_t nStart = 0;
            bool bText = true;
            // The code is followed by zeros or blanks, skipped up to index 10: in "ASCII", three
            // zeros, "Hello" the text starts at 8. If nothing but padding is found up to there,
            // bText stays false and szComment is not touched.
            if (nAvail >= 5 && std::memcmp(pValue, "ASCII", 5) == 0)
            {
                nStart = 5;
                while (nStart < 10 && nStart < nAvail &&
                       (pValue[nStart] == 0 || pValue[nStart] == ' '))
                    ++nStart;
                bText = nStart < 10 && nStart < nAvail;
            }
            else if (nAvail >= 8 && std::all_of(pValue, pValue + 8, [](BYTE b) { return b == 0; }))
            {
                nStart = 8;
            }
            // The text ends at its terminator or with the value; the spaces cameras pad it with
            // (Olympus) are cut.
            size_t nEnd = nStart;
            while (nEnd < nAvail && pValue[nEnd] != 0)
                ++nEnd;
            while (nEnd > nStart && pValue[nEnd - 1] == ' ')
                --nEnd;
            if (bText)
                CopyText(pInfo->szComment, kMaxUserComment, pValue + nStart, nEnd - nStart);
            break;
        }
        case TAG_FNUMBER:
            pInfo->fAperture = ToFloat(dValue);
            break;
        // The value is logarithmic: the f-number is 2 to the power of half of it, so 4 gives f/4.
        // It only fills a gap, while TAG_FNUMBER overwrites, so the direct value wins whichever
        // comes first.
        case TAG_APERTURE:
        case TAG_MAXAPERTURE:
            if (pInfo->fAperture == 0)
                pInfo->fAperture = ToFloat(std::exp(dValue * std::log(2.0) * 0.5));
            break;
        case TAG_FOCALLENGTH:
            pInfo->fFocalLength = ToFloat(dValue);
            break;
        case TAG_SUBJECT_DISTANCE:
            pInfo->fDistance = ToFloat(dValue);
            break;
        case TAG_EXPOSURETIME:
            pInfo->fExposureTime = ToFloat(dValue);
            break;
        // Also logarithmic: the time is 1 over 2 to the power of the value, so 7 gives 1/128 s. An
        // exposure time given directly takes precedence.
        case TAG_SHUTTERSPEED:
            if (pInfo->fExposureTime == 0)
                pInfo->fExposureTime = ToFloat(1.0 / std::exp(dValue * std::log(2.0)));
            break;
        case TAG_FLASH:
            // Only the three lowest bits count, the flash having fired and its returned light. A
            // value of 16, which carries just mode bits, gives 0.
            pInfo->bFlash = (ToInt(dValue) & 7) != 0 ? 1 : 0;
            break;
        case TAG_ORIENTATION:
            pInfo->nOrientation = ToInt(dValue);
            // An orientation out of range is recorded as an error but does not stop the parsing.
            if (pInfo->nOrientation < 1 || pInfo->nOrientation > 8)
            {
                SetError("Undefined rotation value");
                pInfo->nOrientation = 0;
            }
            break;
        case TAG_EXIF_IMAGEWIDTH:
        case TAG_EXIF_IMAGELENGTH:
            // The larger of the two sides is kept, so a portrait picture gives its height here.
            m_nExifImageWidth = std::max(m_nExifImageWidth, ToInt(dValue));
            break;
        case TAG_FOCALPLANEXRES:
            pInfo->fFocalPlaneXRes = ToFloat(dValue);
            break;
        case TAG_FOCALPLANEYRES:
            pInfo->fFocalPlaneYRes = ToFloat(dValue);
            break;
        case TAG_FOCALPLANEUNITS:
            SetUnit(pInfo->fFocalPlaneUnit, ToInt(dValue));
            break;
        // The first non-zero value stays. The next directory in the chain is read after this one's
        // entries, so a thumbnail's resolution does not replace the picture's.
        case TAG_XRESOLUTION:
            if (pInfo->fXRes == 0)
                pInfo->fXRes = ToFloat(dValue);
            break;
        case TAG_YRESOLUTION:
            if (pInfo->fYRes == 0)
                pInfo->fYRes = ToFloat(dValue);
            break;
        case TAG_RESOLUTION_UNIT:
            SetUnit(pInfo->fResUnit, ToInt(dValue));
            break;
        case TAG_BRIGHTNESS:
            pInfo->fBrightness = ToFloat(dValue);
            break;
        case TAG_EXPOSURE_BIAS:
            pInfo->fExposureBias = ToFloat(dValue);
            break;
        case TAG_LIGHT_SOURCE:
            pInfo->nLightSource = ToInt(dValue);
            break;
        case TAG_METERING_MODE:
            pInfo->nMeteringMode = ToInt(dValue);
            break;
        case TAG_EXPOSURE_PROGRAM:
            pInfo->nExposureProgram = ToInt(dValue);
            break;
        case TAG_ISO_EQUIVALENT:
        {
            // Held in 64 bits because a large negative value times 200 would overflow an INT. A
            // stored 2 becomes 400, while 50 and above are taken as they are.
            LONGLONG nIso = ToInt(dValue);
            if (nIso < 50)
                nIso *= 200; // old cameras store a multiple of ISO 200
            pInfo->nIso = static_cast<INT>(std::clamp<LONGLONG>(nIso, INT_MIN, INT_MAX));
            break;
        }
        case TAG_COMPRESSION_LEVEL:
            pInfo->nCompression = ToInt(dValue);
            break;
        case TAG_COMPRESSION:
            nThumbCompression = ToInt(dValue);
            break;
        case TAG_STRIP_OFFSETS:
            nStripOffset = ToDword(dValue);
            break;
        case TAG_STRIP_BYTE_COUNTS:
            nStripByteCount = ToDword(dValue);
            break;
        case TAG_THUMBNAIL_OFFSET:
            nThumbOffset = ToDword(dValue);
            break;
        case TAG_THUMBNAIL_LENGTH:
            nThumbLength = ToDword(dValue);
            break;
        case TAG_EXIF_OFFSET:
        case TAG_INTEROP_OFFSET:
            // The linked directory writes into the same record. If it fails, this directory fails
            // too and its remaining entries are not read.
            if (!ProcessLinkedDir(Get32u(pValue), pOffsetBase, nExifLength, pInfo, ppLastExifRefd,
                                  false))
                return false;
            break;
        default:
            break;
        }
    }

    // The link to the next IFD is a 32-bit offset; a block that ends before it has none. Only
    // IFD0 and IFD1 form a chain: the EXIF and interoperability directories have no successor,
    // and cameras leave junk in their link that must not cost the values already read.
    if (bChained && nDirEnd + 4 <= nExifLength)
    {
        const DWORD nNext = Get32u(pOffsetBase + nDirEnd);
        if (nNext != 0 &&
            !ProcessLinkedDir(nNext, pOffsetBase, nExifLength, pInfo, ppLastExifRefd, true))
            return false;
    }

    ULONGLONG nOffset = 0;
    ULONGLONG nSize = 0;
    // Compression 1 means uncompressed strips and 6 a JPEG stream, each with its own pair of tags.
    // With any other value both numbers stay 0 and no thumbnail is set.
    if (nThumbCompression == 1)
    {
        nOffset = nStripOffset;
        nSize = nStripByteCount;
    }
    else if (nThumbCompression == 6)
    {
        nOffset = nThumbOffset;
        nSize = nThumbLength;
    }
    // The sum is formed in 64 bits from two DWORD values, so it cannot wrap past the check. Linked
    // directories have finished by now, so a thumbnail described here replaces one found there.
    if (nOffset != 0 && nSize != 0 && nOffset + nSize <= nExifLength)
    {
        pInfo->pThumbnail = pOffsetBase + nOffset;
        pInfo->nThumbnailSize = static_cast<UINT>(nSize);
    }
    return true;
}

// Reads year, month and day from fixed positions of the date text. When it returns false, *pDate
// is unchanged.
bool ExifReader::ParseExifDate(const ExifInfo* pInfo, SYSTEMTIME* pDate)
{
    if (!pInfo || !pDate)
        return false;
    // One byte longer than the copy limit and zeroed, so the text is terminated even if szDateTime
    // is full.
    char szText[21] = {};
    for (size_t n = 0; n < 20 && n < sizeof(pInfo->szDateTime) && pInfo->szDateTime[n]; ++n)
        szText[n] = pInfo->szDateTime[n];
    if (szText[0] == '\0' || std::strncmp(szText, "0000", 4) == 0)
        return false;
    // Each field is the decimal number its characters start with; what follows a field (or a
    // text that ends early) stops it.
    const auto Field = [&szText](size_t nFirst, size_t nCount)
    {
        WORD nValue = 0;
        for (size_t n = nFirst; n < nFirst + nCount && szText[n] >= '0' && szText[n] <= '9'; ++n)
            nValue = static_cast<WORD>(nValue * 10 + (szText[n] - '0'));
        return nValue;
    };
    // EXIF writes an unknown date as blanks between the colons: no year, so no date either,
    // or the photo would be grouped under year 0.
    const WORD nYear = Field(0, 4);
    if (nYear == 0)
        return false;
    *pDate = SYSTEMTIME();
    pDate->wYear = nYear;
    // In "2004:07:15" the month starts at 5 and the day at 8. Both are taken without a range check
    // and are 0 when blank; the time of day stays 0.
    pDate->wMonth = Field(5, 2);
    pDate->wDay = Field(8, 2);
    return true;
}

bool IsExifFileName(const QString& strPath)
{
    // Only the last three letters are compared, so a name ending in "jpeg" does not match.
    return strPath.endsWith(QLatin1String("jpg"), Qt::CaseInsensitive);
}

bool ReadExif(MediaItem& item)
{
    item.m_bExifDate = false;
    if (!IsExifFileName(item.m_strPath))
        return false;
    ExifInfo exif;
    FILE* pFile = std::fopen(QFile::encodeName(item.m_strPath).constData(), "rb");
    if (!pFile)
        return false;
    {
        ExifReader reader(&exif);
        reader.ReadJpegSections(pFile);
        std::fclose(pFile);
    } // the reader's segments are gone now, and with them the thumbnail pointer
    if (exif.bHasExif)
        item.m_bExifDate = ExifReader::ParseExifDate(&exif, &item.m_stExifDate);
    return item.m_bExifDate;
}
