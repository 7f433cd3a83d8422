/*
 * Runs one burn from start to end: PrepareBurn fills the arguments from the drive and medium, then
 * PHOTO_MANAGER is initialised and writes the session. A single result runs through the steps, and
 * the first failure skips the remaining ones. The cleanup follows on both paths, and the result is
 * then turned into an exit code.
 */
#include "BurnWorker.h"

#include "BurnMedia.h"
#include "CBurnJob.h"
#include "brenix/Brenix.h"
#include "morvane/PHOTO_MANAGER.h"

using namespace brenix;
using namespace morvane;

int PrepareBurn(const BURN_REQUEST& request, BURN_ARGS& args)
{
    // Writers left in the group from before would otherwise stay beside the requested one.
    RemoveAllWriter(request.group);
    int nResult = AddWriter(request.group, request.writer);
    if (nResult != BX_OK)
        return nResult;
    const BURN_WRITE_PARAMS params =
        BurnWriteParams(GetMediumType(request.writer), IsLJRSupported(request.writer));
    args.nToc = params.nToc;
    args.nMethod = params.nMethod;
    args.nNumber = 1;
    args.nAddress = 0;
    if (request.bAppend)
    {
        // Replaces the values 1 and 0 set above, which hold for a session that is not appended.
        nResult =
            GetNextWritableAddress(request.writer, nullptr, &args.nNumber, &args.nAddress, true);
        if (nResult != BX_OK)
            return nResult;
    }
    return GetFreeDiscSpace(request.writer, &args.dwFreeBlocks, request.bAppend);
}

int RunBurnWorker(const BURN_REQUEST& request, BURN_ARGS* pArgs, int* pResult)
{
    BURN_ARGS args;
    int nResult = PrepareBurn(request, args);
    if (nResult == BX_OK)
        nResult = PHOTO_MANAGER::Init(MakeVolumeInfo(request.strLabel), request.nFileSystem, false,
                                      QString(), QString(), request.nDiscValue, 1, true);
    if (nResult == BX_OK)
        nResult = PHOTO_MANAGER::BurnProcess(false, request.group, args.nMethod, -1, true,
                                             args.nToc, false, false, request.pRoot, QString(),
                                             request.pfnStatus, request.pfnError, args.nNumber,
                                             args.nAddress, args.dwFreeBlocks, request.bAppend);
    // Reached even when preparation or Init failed. The results of these two calls are not kept,
    // so nResult still tells how the burn went.
    PHOTO_MANAGER::Deinit();
    RemoveAllWriter(request.group);
    if (pArgs)
        *pArgs = args;
    if (pResult)
        *pResult = nResult;
    return CBurnJob::BurnExitCode(nResult);
}
