#include "BurnWorker.h"

#include "CBurnJob.h"
#include "brenix/Brenix.h"
#include "morvane/PHOTO_MANAGER.h"

using namespace brenix;
using namespace morvane;

int PrepareBurn(const BURN_SPEC& spec, DWORD& dwFreeBlocks)
{
    RemoveAllWriter(spec.group);
    const int nResult = AddWriter(spec.group, spec.writer);
    if (nResult != BX_OK)
        return nResult;
    return GetFreeDiscSpace(spec.writer, &dwFreeBlocks, spec.bDiscLoaded);
}

int RunBurnWorker(const BURN_SPEC& spec, STATUS_CALLBACK pfnStatus, ERROR_CALLBACK pfnError,
                  void* pContext, int* pResult)
{
    SESSION_WRITE write;
    write.group = spec.group;
    write.pRoot = spec.pCompilation;
    write.pfnStatus = pfnStatus;
    write.pfnError = pfnError;
    write.pContext = pContext;
    write.nRecoveryPercent = spec.nRecoveryPercent;
    write.ownFiles = spec.ownFiles;
    int nResult = PrepareBurn(spec, write.dwFreeBlocks);
    if (nResult == BX_OK)
        nResult = PHOTO_MANAGER::PrepareSession(MakeVolumeInfo(spec.strLabel), spec.nFileSystem,
                                                spec.nDiscValue);
    if (nResult == BX_OK)
        nResult = PHOTO_MANAGER::WriteSession(write);
    PHOTO_MANAGER::Deinit();
    RemoveAllWriter(spec.group);
    if (pResult)
        *pResult = nResult;
    return CBurnJob::BurnExitCode(nResult);
}
