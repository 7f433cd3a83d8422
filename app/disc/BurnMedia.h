#pragma once
// The program's rules per medium code: whether the readiness check may offer to erase it, and
// how an erase is asked for. Medium codes are GetMediumType's.

#include "brenix/BrenixTypes.h"
#include "morvane/MorvaneTypes.h"

// CD-RW and both DVD-RW modes: blanked.
bool IsBlankableMedium(brenix::MMC_MEDIUM_TYPE nMedium);
// DVD+RW (DL), DVD-RAM, BD-RE, the rewritable class code, HD DVD-RAM/RW: overwritten.
bool IsOverwritableMedium(brenix::MMC_MEDIUM_TYPE nMedium);
// A disc that can be erased on the user's word: data on it (status bits 0-1 of DISC_FULL_INFO
// not blank, and blocks recorded) on a medium that is blanked or overwritten.
bool IsErasableWithData(brenix::MMC_MEDIUM_TYPE nMedium, BYTE byDiscStatus, DWORD dwRecorded);
// ERASE_INFO's input flags: 2 for DVD+RW and DVD+RW DL, else 0.
DWORD EraseFlagsFor(brenix::MMC_MEDIUM_TYPE nMedium);
