#pragma once
// The program's rules per medium code: how a burn writes it, whether the readiness check may
// offer to erase it, and how an erase is asked for. Medium codes are GetMediumType's.

#include "brenix/BrenixTypes.h"
#include "morvane/MorvaneTypes.h"

struct BURN_WRITE_PARAMS
{
    morvane::ZEL_TOC_TYPE nToc = morvane::ZEL_TOC_OTHER;
    morvane::ZEL_WRITE_METHODS nMethod = morvane::ZEL_WRITE_DEFAULT;
};

// TOC type and write method of a burn: CD 1/1, DVD 10/1, DVD-R DL 10 with 8 (layer jump
// supported) or 4, anything else 20/1.
BURN_WRITE_PARAMS BurnWriteParams(brenix::MMC_MEDIUM_TYPE nMedium, bool bLayerJump);

// CD-RW and both DVD-RW modes: blanked.
bool IsBlankableMedium(brenix::MMC_MEDIUM_TYPE nMedium);
// DVD+RW (DL), DVD-RAM, BD-RE, the rewritable class code, HD DVD-RAM/RW: overwritten.
bool IsOverwritableMedium(brenix::MMC_MEDIUM_TYPE nMedium);
// A disc that can be erased on the user's word: data on it (status bits 0-1 of DISC_FULL_INFO
// not blank, and blocks recorded) on a medium that is blanked or overwritten.
bool IsErasableWithData(brenix::MMC_MEDIUM_TYPE nMedium, BYTE byDiscStatus, DWORD dwRecorded);
// ERASE_INFO's input flags: 2 for DVD+RW and DVD+RW DL, else 0.
DWORD EraseFlagsFor(brenix::MMC_MEDIUM_TYPE nMedium);
