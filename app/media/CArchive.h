#pragma once
// The class library's archive: a stream of little-endian primitives over a device or a byte
// buffer, either storing or loading. Strings carry a length prefix: 0xFF, the wide mark 0xFFFE,
// then the length as one byte (< 0xFF), 0xFF + 16 bits (< 0xFFFE) or 0xFF 0xFFFF + 32 bits,
// then UTF-16LE code units. A prefix without the wide mark announces 8-bit text in the locale's
// encoding. Counts are 16 bits below 0xFFFF, else 0xFFFF + 32 bits.
//
// Loading never trusts a length: data is read in bounded pieces, so a prefix that announces more
// than the input holds ends in CArchiveException(endOfFile) without a large allocation.
// Failures: CArchiveException (endOfFile, badFormat, readOnly, writeOnly); CFileException when
// the device refuses to write.

#include "Exceptions.h"
#include "os/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QBuffer;
class QIODevice;

class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1
    };

    // The device must be open for writing (store) or reading (load); the archive does not own it.
    CArchive(QIODevice* pDevice, Mode nMode);
    // Store: the buffer's contents are replaced by the archive's bytes. Load: reads the buffer
    // from its start. The buffer must outlive the archive.
    CArchive(QByteArray* pBuffer, Mode nMode);
    ~CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_nMode == load; }
    bool IsStoring() const { return m_nMode == store; }
    QIODevice* GetDevice() const { return m_pDevice; }

    // Raw bytes. Read returns what it got, which is less than nCount only at the end of the data.
    void Write(const void* pData, UINT nCount);
    UINT Read(void* pData, UINT nCount);
    // Reads exactly nCount bytes or throws endOfFile.
    void ReadExact(void* pData, UINT nCount);

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(LONG l);
    CArchive& operator<<(ULONGLONG n);
    CArchive& operator<<(LONGLONG n);
    CArchive& operator<<(const QString& str);

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(ULONGLONG& n);
    CArchive& operator>>(LONGLONG& n);
    CArchive& operator>>(QString& str);

    void WriteCount(DWORD nCount);
    DWORD ReadCount();

    void Flush();

private:
    void CheckStoring() const;
    void CheckLoading() const;
    DWORD ReadStringLength(bool& bWide);
    QByteArray ReadBytes(qint64 nBytes);

    Mode m_nMode;
    QIODevice* m_pDevice;
    std::unique_ptr<QBuffer> m_pBuffer; // set when the archive runs over a byte buffer
};
