#pragma once
// An image of a damaged disc with every sector its sessions' recovery data can rebuild put back:
// what lumarch-check --repair writes. QtCore only (library lumarch_disccheck).

#include "brenix/BrenixTypes.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

struct DISC_REPAIR_RESULT
{
    ULONGLONG nBlocks = 0;          // blocks the image holds
    ULONGLONG nRebuilt = 0;         // unreadable or wrong blocks rebuilt from the recovery data
    ULONGLONG nLost = 0;            // unreadable blocks nothing rebuilt (zeros in the image)
    ULONGLONG nWrong = 0;           // blocks that read wrong by their CRC and could not be rebuilt
    int nRecoverySessions = 0;      // sessions whose recovery data could be used
    std::vector<QString> lostFiles; // files with a lost or wrong block, in disc order
};

// Reads the disc in dev from its first block to the end of its last session (or of the data of a
// file reaching further) and writes it to strOut (replaced only once it is whole), every block
// that its session's recovery data rebuilds put back as it was written. Never writes to the
// disc. BX_OK, BX_ABORTED when cancelled (nothing written), BX_ERR_INVALID_ARGUMENT when strOut
// cannot be written, or the engine's error when the disc cannot be read at all.
int WriteRepairedImage(brenix::BX_DEVICE_TYPE dev, const QString& strOut,
                       const std::atomic_bool& bCancel,
                       const std::function<void(ULONGLONG nDone, ULONGLONG nTotal)>& progress,
                       DISC_REPAIR_RESULT* pResult);
