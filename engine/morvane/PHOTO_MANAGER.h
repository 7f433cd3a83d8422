#pragma once
// Writing a compilation tree to a disc and reading a disc's tree, over libisofs and libisoburn.
// Results: 0 success, 0x61 aborted by the user, anything else a failure.

#include "MorvaneTypes.h"

class CFileNode;

namespace morvane
{

class PHOTO_MANAGER
{
public:
    // Fills pRoot (attributes 0x91 set by the caller) with the newest session's folders and files,
    // all marked as on disc, and reports the disc's label, file system type and one value for
    // Init. pValue2 is not used by the program.
    static int ExpolerDisc(brenix::BX_DEVICE_TYPE dev, CFileNode* pRoot, QString* pLabel,
                           ZEL_FILE_SYSTEM_TYPE* pFileSystem, int* pValue1, int* pValue2);

    // Prepares a burn: volume name, file system type (5 when none was read), the value from
    // ExpolerDisc (-1 when none). The program passes (info, fs, false, "", "", value, 1, true).
    static int Init(const CD_VOLUME_INFO& volume, ZEL_FILE_SYSTEM_TYPE nFileSystem, bool bReserved1,
                    const QString& strReserved1, const QString& strReserved2, int nDiscValue,
                    int nReserved, bool bReserved2);

    // Writes the entries of pRoot that are not on the disc as a new session and returns when the
    // burn has ended. Status and error callbacks are called on the library's threads.
    static int BurnProcess(bool bReserved1, brenix::GROUP_TYPE group, ZEL_WRITE_METHODS nMethod,
                           int nSpeed, bool bReserved2, ZEL_TOC_TYPE nToc, bool bReserved3,
                           bool bReserved4, CFileNode* pRoot, const QString& strReserved,
                           brenix::STATUS_CALLBACK pfnStatus, brenix::ERROR_CALLBACK pfnError,
                           int nNumber, int nNextWritable, DWORD dwFreeBlocks, bool bAppend);

    // Ends every burn attempt, whether or not Init was reached or succeeded.
    static int Deinit();
};

} // namespace morvane
