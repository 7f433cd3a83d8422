#include "BurnWorker.h"

#include "CBurnJob.h"
#include "brenix/Brenix.h"
#include "morvane/PHOTO_MANAGER.h"

using namespace brenix;
using namespace morvane;

int PrepareBurn(const BURN_ORDER& order, DWORD& dwFreeBlocks)
{
    RemoveAllWriter(order.group);
    const int nResult = AddWriter(order.group, order.writer);
    if (nResult != BX_OK)
        return nResult;
    return GetFreeDiscSpace(order.writer, &dwFreeBlocks, order.bDiscLoaded);
}

int RunBurnWorker(const BURN_ORDER& order, STATUS_CALLBACK pfnStatus, ERROR_CALLBACK pfnError,
                  void* pContext, int* pResult)
{
    SESSION_WRITE write;
    write.group = order.group;
    write.pRoot = order.pCompilation;
    write.pfnStatus = pfnStatus;
    write.pfnError = pfnError;
    write.pContext = pContext;
    write.nRecoveryPercent = order.nRecoveryPercent;
    write.ownFiles = order.ownFiles;
    int nResult = PrepareBurn(order, write.dwFreeBlocks);
    if (nResult == BX_OK)
        nResult = PHOTO_MANAGER::PrepareSession(MakeVolumeInfo(order.strLabel), order.nFileSystem,
                                                order.nDiscValue);
    if (nResult == BX_OK)
        nResult = PHOTO_MANAGER::WriteSession(write);
    PHOTO_MANAGER::Deinit();
    RemoveAllWriter(order.group);
    if (pResult)
        *pResult = nResult;
    return CBurnJob::BurnExitCode(nResult);
}
