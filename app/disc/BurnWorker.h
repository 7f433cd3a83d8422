#pragma once
// The burn worker of a burn job: the one writer into the burn group, the free space, then the
// disc library's PrepareSession and WriteSession; Deinit and the group's emptying after every
// attempt. Runs on the burn thread; the engine calls the callbacks on that thread, with pContext.

#include "BurnOrder.h"

// The free space of the writer's disc (where the session goes follows the disc); the first
// failing engine result, else 0.
int PrepareBurn(const BURN_ORDER& order, DWORD& dwFreeBlocks);

// The whole worker: the job's exit code (CBurnJob::BurnExitCode of the last call's result, which
// pResult receives when not null).
int RunBurnWorker(const BURN_ORDER& order, brenix::STATUS_CALLBACK pfnStatus,
                  brenix::ERROR_CALLBACK pfnError, void* pContext, int* pResult = nullptr);
