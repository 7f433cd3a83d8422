#pragma once
// What the engine knows about each medium (MMC profile): its class, whether it can be written,
// blanked or overwritten, its usual capacity and how long a fast erase takes.

#include "BrenixTypes.h"

#include <QString>

namespace brenix
{

// DISC_CLASS_CD for CD profiles, DISC_CLASS_DVD for DVD profiles (and the DVD class code),
// DISC_CLASS_OTHER for everything else (BD, HD DVD).
DWORD DiscClassOf(MMC_MEDIUM_TYPE nProfile);
// A medium a writer can record on (not a pressed ROM).
bool IsRecordableProfile(MMC_MEDIUM_TYPE nProfile);
// A pressed medium, read-only in every drive: CD-ROM, DVD-ROM, BD-ROM.
bool IsPressedProfile(MMC_MEDIUM_TYPE nProfile);
// A medium that can be written again: blankable or overwritable.
bool IsRewritableProfile(MMC_MEDIUM_TYPE nProfile);
// Sequential rewritable media that are blanked: CD-RW, DVD-RW (both recording modes).
bool IsBlankableProfile(MMC_MEDIUM_TYPE nProfile);
// Random-access media that are simply overwritten: DVD+RW (DL), DVD-RAM, BD-RE, HD DVD-RAM/RW.
bool IsOverwritableProfile(MMC_MEDIUM_TYPE nProfile);
// The nominal capacity of a blank single disc of that kind, in 2048-byte blocks (0 unknown).
DWORD NominalCapacityBlocks(MMC_MEDIUM_TYPE nProfile);
// Seconds a fast erase of that medium takes on a real drive.
DWORD EraseEstimateSeconds(MMC_MEDIUM_TYPE nProfile);
// "DVD+RW", "CD-R", ...; empty for an unknown profile.
QString ProfileName(MMC_MEDIUM_TYPE nProfile);

} // namespace brenix
