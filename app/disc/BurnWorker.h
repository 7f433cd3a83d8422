#pragma once
// The burn worker of a burn job: the one writer into the burn group, the write parameters of the
// medium, where the session goes, the free space, then the disc library's Init and BurnProcess;
// Deinit and the group's emptying after every attempt. Runs on the burn thread; the engine calls
// the callbacks on that thread.

#include "brenix/BrenixTypes.h"
#include "morvane/MorvaneTypes.h"

#include <QString>

class CFileNode;

struct BURN_REQUEST
{
    brenix::GROUP_TYPE group = 0;
    brenix::BX_DEVICE_TYPE writer = -1;
    CFileNode* pRoot = nullptr;
    QString strLabel;     // at most 32 characters reach the volume record
    bool bAppend = false; // the disc's contents were read in: the session is appended
    morvane::ZEL_FILE_SYSTEM_TYPE nFileSystem = morvane::ZEL_FS_ISO_JOLIET_RR;
    int nDiscValue = -1;
    brenix::STATUS_CALLBACK pfnStatus = nullptr;
    brenix::ERROR_CALLBACK pfnError = nullptr;
};

// What BurnProcess is given besides the request.
struct BURN_ARGS
{
    morvane::ZEL_TOC_TYPE nToc = 0;
    morvane::ZEL_WRITE_METHODS nMethod = 0;
    int nNumber = 1;  // from GetNextWritableAddress when appending, else 1
    int nAddress = 0; // the next writable address when appending, else 0
    DWORD dwFreeBlocks = 0;
};

// Steps before the disc library: the group's writer, the write parameters by GetMediumType and
// IsLJRSupported, the address and the free space. The first failing engine result, else 0.
int PrepareBurn(const BURN_REQUEST& request, BURN_ARGS& args);

// The whole worker: the exit code 0 (written), 2 (the last call returned 0x61) or 1. pArgs (may
// be null) receives what was passed, pResult the last call's result.
int RunBurnWorker(const BURN_REQUEST& request, BURN_ARGS* pArgs = nullptr, int* pResult = nullptr);
