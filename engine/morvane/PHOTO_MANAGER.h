#pragma once
// Writing a compilation tree to a disc and reading a disc's tree, over libisofs and libisoburn.
// Results: 0 success, 0x61 aborted by the user, anything else a failure (brenix's BX_ERR_*).
//
// Init, BurnProcess and Deinit belong to one burn and run on one thread (the burn worker): each
// thread has its own burn. The brenix engine must be running.

#include "MorvaneTypes.h"

#include <QByteArray>

#include <utility>
#include <vector>

class CFileNode;

namespace morvane
{

// What writing a session takes (PHOTO_MANAGER::WriteSession).
struct SESSION_WRITE
{
    brenix::GROUP_TYPE group = 0; // holds the one writer
    CFileNode* pRoot = nullptr;
    int nSpeed = -1;        // the drive's own above 0, else its fastest
    DWORD dwFreeBlocks = 0; // a smaller room than the drive's; 0 the drive's
    brenix::STATUS_CALLBACK pfnStatus = nullptr;
    brenix::ERROR_CALLBACK pfnError = nullptr;
    void* pContext = nullptr; // handed to both callbacks
    // The session's recovery data, in percent of its file data (0 none, at most 30).
    int nRecoveryPercent = 0;
    // Files of the session's own data, put into the disc's .lumarch folder (see LumarchFolder.h)
    // by name ("session-003.json") with these bytes; the recovery data covers them.
    std::vector<std::pair<QByteArray, QByteArray>> ownFiles;
};

class PHOTO_MANAGER
{
public:
    // Fills pRoot (attributes 0x91 set by the caller) with the newest session's folders and files,
    // all marked as on disc (see CDiscTreeReader.h), and reports the disc's label, file system
    // type 5, in *pValue1 the first block of the newest session (-1 on a blank disc) and in
    // *pValue2 the number of sessions. A blank disc gives an empty tree and 0; a disc without a
    // readable ISO 9660 image gives BX_ERR_MEDIUM, one whose newest tree leads back into itself
    // (so nothing of it is read) BX_ERR_DISC_DAMAGED. Any of the out pointers may be null.
    //
    // A disc whose file system fails its own checks (a damaged directory record) or reaches
    // beyond what the medium holds is still read, as far as its tree goes, and reported in
    // pInfo->bDamaged: its files can be read and compared, and BurnProcess refuses to write to
    // it (BX_ERR_DISC_DAMAGED). pInfo->nFilesWithoutKey counts the files that came without a
    // recorded MD5 (see ComputeMissingKeys).
    static int ExpolerDisc(brenix::BX_DEVICE_TYPE dev, CFileNode* pRoot, QString* pLabel,
                           ZEL_FILE_SYSTEM_TYPE* pFileSystem, int* pValue1, int* pValue2,
                           DISC_READ_INFO* pInfo = nullptr);

    // Reads the file pFile of a tree that ExpolerDisc read from the disc in dev and gives the
    // MD5 of its bytes (32 lower-case hexadecimal characters) in *pKey, whatever its recorded
    // MD5 says. pfnProgress (may be null) is called with pContext and the bytes read of the
    // file's size; its answer BX_ABORTED stops the reading with BX_ABORTED. The drive is locked
    // (LockUnit) while it reads; the caller must not hold a drive session on dev. BX_ERR_READ
    // when the medium cannot deliver the file; *pKey is then empty.
    static int ComputeFileKey(brenix::BX_DEVICE_TYPE dev, CFileNode* pFile, QString* pKey,
                              KEY_PROGRESS_CALLBACK pfnProgress, void* pContext);
    // Gives every on-disc file of pNode's tree (read by ExpolerDisc from the disc in dev) that
    // has no origin key, such as the files other programs write, the MD5 of its bytes on the
    // disc as its m_strOriginKey, so that local copies of them are recognised. Progress, cancel
    // and locking as for ComputeFileKey, the bytes counted over all those files; the keys found
    // before a cancel stay. A file that cannot be read stays without a key while the others get
    // theirs, and the result is then BX_ERR_READ. Files that have a key are not read.
    static int ComputeMissingKeys(brenix::BX_DEVICE_TYPE dev, CFileNode* pNode,
                                  KEY_PROGRESS_CALLBACK pfnProgress, void* pContext);

    // Prepares a burn: volume name, file system type (5 when none was read; any other type is
    // BX_ERR_INVALID_ARGUMENT), the value from ExpolerDisc (-1 when none). The program passes
    // (info, fs, false, "", "", value, 1, true): PrepareSession with what is used.
    static int Init(const CD_VOLUME_INFO& volume, ZEL_FILE_SYSTEM_TYPE nFileSystem, bool bReserved1,
                    const QString& strReserved1, const QString& strReserved2, int nDiscValue,
                    int nReserved, bool bReserved2);
    static int PrepareSession(const CD_VOLUME_INFO& volume, ZEL_FILE_SYSTEM_TYPE nFileSystem,
                              int nDiscValue);

    // Writes the entries of pRoot that are not on the disc, together with the disc's existing
    // tree, as a new session after the existing ones, on the one writer of the burn group, and
    // returns when the burn has ended. Sessions are always added, also with bAppend false: what
    // is on the disc is never written over (erase a rewritable disc to start anew).
    //
    // Nothing is written when a new file is missing or unreadable (BX_ERR_SOURCE), a name cannot
    // be recorded or an on-disc entry of the other kind has it (BX_ERR_NAME), the disc holds data
    // but no readable image (BX_ERR_MEDIUM), its file system is damaged (BX_ERR_DISC_DAMAGED,
    // see ExpolerDisc), or the exact size of the session exceeds the free
    // blocks (the drive's, or dwFreeBlocks when that is smaller and not 0; BX_ERR_NO_SPACE). A
    // new file that is replaced or modified (size, modification or change time) before the
    // session is complete fails the burn with BX_ERR_SOURCE, however much of it had been written;
    // one that cannot be read to its end fails it too. These, a cancel (a status answer of 0x61
    // or AbortBurn) and a write error leave the disc's newest session as it was.
    //
    // Files of the disc without a recorded MD5 (written by other programs) are read for their
    // MD5 before the session is made, and the new session records it, so that the next reading
    // of the disc gives them their origin keys; one the medium cannot deliver stays without.
    //
    // The session's own data goes into the disc's .lumarch folder (LumarchFolder.h): the files
    // of write.ownFiles and, with write.nRecoveryPercent, the recovery data of the session's
    // file data (RecoveryStream.h); the room check counts them.
    //
    // Status codes: 22 for phases without progress, 13 when writing starts (cancelling allowed),
    // 12 with done and total sectors while writing, 10 while closing, 14 with the session's
    // sectors when finished. Failures other than the user's cancel are also reported through
    // pfnError and as the drive's last error. Both callbacks are called on the calling thread,
    // with pContext. nMethod, nToc, nNumber, nNextWritable and bAppend are accepted as the
    // program passes them and not used: the write type follows the medium, the session goes
    // after the disc's last one. WriteSession with what is used.
    static int BurnProcess(bool bReserved1, brenix::GROUP_TYPE group, ZEL_WRITE_METHODS nMethod,
                           int nSpeed, bool bReserved2, ZEL_TOC_TYPE nToc, bool bReserved3,
                           bool bReserved4, CFileNode* pRoot, const QString& strReserved,
                           brenix::STATUS_CALLBACK pfnStatus, brenix::ERROR_CALLBACK pfnError,
                           int nNumber, int nNextWritable, DWORD dwFreeBlocks, bool bAppend,
                           void* pContext = nullptr);
    // BurnProcess on what it uses.
    static int WriteSession(const SESSION_WRITE& write);

    // Ends every burn attempt, whether or not Init was reached or succeeded.
    static int Deinit();
};

} // namespace morvane
