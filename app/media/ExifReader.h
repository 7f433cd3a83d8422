#pragma once
// A small JPEG marker reader and EXIF (TIFF directory) parser. It reads a file up to the start
// of its scan, keeps the segments it met and fills an ExifInfo; it never writes files. Errors go
// to the reader's error text, never to the user.
//
// Files come from cameras, phones and the internet, so every length, count and offset is checked
// against the segment before it is used, in arithmetic that cannot overflow, and directories
// that link back into the tree end the parse instead of recursing for ever.

#include "ExifInfo.h"
#include "os/WinTypes.h"

#include <QString>

#include <cstdio>
#include <memory>
#include <vector>

class MediaItem;

class ExifReader
{
public:
    static constexpr INT kMaxSections = 20;
    // No camera writes more than a handful (IFD0, EXIF, interoperability, IFD1); the bound keeps
    // overlapping directories from turning one segment into quadratic work.
    static constexpr size_t kMaxDirectories = 32;

    struct Section
    {
        std::unique_ptr<BYTE[]> pData; // the segment from its length field on
        INT nMarker = 0;
        UINT nSize = 0; // the segment length, its two length bytes included
    };

    // Fills pInfo, or a record of its own when none is given.
    explicit ExifReader(ExifInfo* pInfo = nullptr);
    // Frees the sections; a caller's record loses its thumbnail pointer, which pointed into them.
    ~ExifReader();
    ExifReader(const ExifReader&) = delete;
    ExifReader& operator=(const ExifReader&) = delete;

    // Reads the markers of a file open at its start. True when the start of scan was reached.
    bool ReadJpegSections(FILE* pFile);
    // Parses one APP1 segment (from its length field on, nLength bytes). True on success.
    bool ProcessExif(const BYTE* pSegment, UINT nLength);
    // Parses the IFD at pDirStart and, recursively, its linked and sub IFDs (the next-IFD links of
    // the EXIF and interoperability sub-IFDs are not followed). Offsets count from
    // pOffsetBase, whose nExifLength bytes are all there is; *ppLastExifRefd follows the highest
    // end of a value seen.
    bool ProcessExifDir(const BYTE* pDirStart, const BYTE* pOffsetBase, UINT nExifLength,
                        ExifInfo* pInfo, const BYTE** ppLastExifRefd);
    // The capture date of szDateTime (year, month and day; other fields 0). False for an empty
    // text, one starting with "0000" or one without a year (blanks); the date is left alone then.
    static bool ParseExifDate(const ExifInfo* pInfo, SYSTEMTIME* pDate);

    const char* GetLastError() const { return m_szLastError; }
    ExifInfo* GetInfo() const { return m_pInfo; }
    INT GetSectionCount() const { return m_nSectionsRead; }
    const Section& GetSection(INT n) const { return m_sections[n]; } // n below the count

private:
    // bChained: the directory is IFD0 or one linked after it, whose next-IFD link is followed.
    bool ProcessDir(size_t nDirOffset, const BYTE* pOffsetBase, size_t nExifLength, ExifInfo* pInfo,
                    const BYTE** ppLastExifRefd, bool bChained);
    bool ProcessLinkedDir(UINT nOffset, const BYTE* pOffsetBase, size_t nExifLength,
                          ExifInfo* pInfo, const BYTE** ppLastExifRefd, bool bChained);
    void ProcessSof(const Section& section);
    void ProcessComment(const BYTE* pData, UINT nSize);
    void DropLastSection();
    void SetError(const char* pszText);

    WORD Get16u(const BYTE* p) const;
    DWORD Get32u(const BYTE* p) const;
    LONG Get32s(const BYTE* p) const;
    double ConvertAnyFormat(const BYTE* pValue, INT nFormat) const;

    ExifInfo* m_pInfo = nullptr;
    char m_szLastError[256] = {};
    INT m_nExifImageWidth = 0; // the largest pixel dimension of tags 0xA002 and 0xA003
    INT m_bMotorolaOrder = 0;  // 0 "II" little-endian, 1 "MM" big-endian
    Section m_sections[kMaxSections];
    INT m_nSectionsRead = 0;
    std::unique_ptr<ExifInfo> m_pOwnedInfo; // set when no record was given
    std::vector<size_t> m_visitedDirs;      // directory offsets of the parse under way
};

// True when the name ends in "jpg" in any case (so ".jpeg" files are not read).
bool IsExifFileName(const QString& strPath);

// What the photo loader keeps of EXIF: for a name ending in "jpg", the capture date in
// m_stExifDate. m_bExifDate tells whether a date was found (the record itself is not kept: see
// MediaItem::GetExif). The caller holds the item's m_csPicture, or the item is not yet shared.
bool ReadExif(MediaItem& item);
