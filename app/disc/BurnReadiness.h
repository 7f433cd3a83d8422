#pragma once
// The readiness check of a burn, decided from what the engine says about the disc: burn now,
// ask for another disc (the insert-disc dialog's mode), or offer to erase a rewritable disc
// that holds data.

#include "CDiscJobHandler.h"
#include "brenix/BrenixTypes.h"

struct BURN_READINESS_FACTS
{
    bool bDiscPresent = false;
    bool bInfoRead = false;   // GetDiscInfo (DISC_FULL_INFO) succeeded
    bool bFits = true;        // the compilation fits: total - new - used >= 0 in megabytes
    bool bDiscLoaded = false; // the disc's contents are in the compilation: the burn appends
    BYTE byDiscStatus = 0;    // bits 0-1 of DISC_FULL_INFO's status byte; 0 blank
    DWORD dwRecordedBlocks = 0;
    brenix::MMC_MEDIUM_TYPE nMedium = brenix::MMC_MEDIUM_NONE;
};

enum class BurnReadiness
{
    Ready,
    InsertNoDisc,   // InsertDiscMode::AnyWritable
    InsertBlank,    // InsertDiscMode::Blank
    NotEnoughSpace, // InsertDiscMode::NoSpace
    OfferErase,     // ask whether to erase first (IDS_CONFIRM_ERASE), then the erase
};

BurnReadiness DecideBurnReadiness(const BURN_READINESS_FACTS& facts);

// The insert-disc mode of a readiness that asks for another disc; None for the others.
InsertDiscMode InsertModeFor(BurnReadiness nReadiness);
