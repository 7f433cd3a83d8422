#include "MediumTable.h"

#include <array>

namespace brenix
{

namespace
{

struct MediumFacts
{
    MMC_MEDIUM_TYPE nProfile;
    const char* pszName;
    bool bRecordable;
    // No row sets both this and bOverwritable; ROM and write-once media have neither.
    bool bBlankable;
    bool bOverwritable;
    DWORD nBlocks;
    // 0 for media that can be neither blanked nor overwritten.
    DWORD nEraseSeconds;
};

// Capacities: 80-minute CD, 4.7 GB DVD, 8.5 GB DVD DL, 25 GB BD, 15 GB HD DVD.
constexpr DWORD kCd = 360000;
// 2295104 blocks of 2048 bytes are 4700372992 bytes.
constexpr DWORD kDvd = 2295104;
constexpr DWORD kDvdDl = 4173824;
constexpr DWORD kBd = 12219392;
constexpr DWORD kHdDvd = 7380000;

// Each profile has a single row, because Find stops at the first match. Names do repeat, as with
// the two DVD-RW modes, so a name does not lead back to one profile.
constexpr std::array kMedia = {
    MediumFacts{MMC_MEDIUM_CD_ROM, "CD-ROM", false, false, false, kCd, 0},
    MediumFacts{MMC_MEDIUM_CD_R, "CD-R", true, false, false, kCd, 0},
    MediumFacts{MMC_MEDIUM_CD_RW, "CD-RW", true, true, false, kCd, 90},
    MediumFacts{MMC_MEDIUM_DVD_ROM, "DVD-ROM", false, false, false, kDvd, 0},
    MediumFacts{MMC_MEDIUM_DVD_R, "DVD-R", true, false, false, kDvd, 0},
    MediumFacts{MMC_MEDIUM_DVD_RAM, "DVD-RAM", true, false, true, kDvd, 10},
    MediumFacts{MMC_MEDIUM_DVD_RW_RO, "DVD-RW", true, true, false, kDvd, 120},
    MediumFacts{MMC_MEDIUM_DVD_RW, "DVD-RW", true, true, false, kDvd, 120},
    MediumFacts{MMC_MEDIUM_DVD_R_DL, "DVD-R DL", true, false, false, kDvdDl, 0},
    MediumFacts{MMC_MEDIUM_DVD_R_DL_LJ, "DVD-R DL", true, false, false, kDvdDl, 0},
    MediumFacts{MMC_MEDIUM_DVD_PLUS_RW, "DVD+RW", true, false, true, kDvd, 10},
    MediumFacts{MMC_MEDIUM_DVD_PLUS_R, "DVD+R", true, false, false, kDvd, 0},
    MediumFacts{MMC_MEDIUM_DVD_PLUS_RW_DL, "DVD+RW DL", true, false, true, kDvdDl, 10},
    MediumFacts{MMC_MEDIUM_DVD_PLUS_R_DL, "DVD+R DL", true, false, false, kDvdDl, 0},
    MediumFacts{MMC_MEDIUM_BD_ROM, "BD-ROM", false, false, false, kBd, 0},
    MediumFacts{MMC_MEDIUM_BD_R_SRM, "BD-R", true, false, false, kBd, 0},
    MediumFacts{MMC_MEDIUM_BD_R_RRM, "BD-R", true, false, false, kBd, 0},
    MediumFacts{MMC_MEDIUM_BD_RE, "BD-RE", true, false, true, kBd, 10},
    MediumFacts{MMC_MEDIUM_HD_DVD_R, "HD DVD-R", true, false, false, kHdDvd, 0},
    MediumFacts{MMC_MEDIUM_HD_DVD_RAM, "HD DVD-RAM", true, false, true, kHdDvd, 10},
    MediumFacts{MMC_MEDIUM_HD_DVD_RW, "HD DVD-RW", true, false, true, kHdDvd, 10},
    MediumFacts{MMC_MEDIUM_REWRITABLE, "BD-RE", true, false, true, kBd, 10},
};

// The pointer leads into the constant table and stays valid; null marks an unknown profile, and
// callers must test for it.
const MediumFacts* Find(MMC_MEDIUM_TYPE nProfile)
{
    for (const MediumFacts& facts : kMedia)
    {
        if (facts.nProfile == nProfile)
            return &facts;
    }
    return nullptr;
}

} // namespace

// Relies on the numeric order of the profile codes and not on the table, so a code inside a range
// gets its class even without a row.
DWORD DiscClassOf(MMC_MEDIUM_TYPE nProfile)
{
    if (nProfile >= MMC_MEDIUM_CD_ROM && nProfile <= MMC_MEDIUM_CD_RW)
        return DISC_CLASS_CD;
    if ((nProfile >= MMC_MEDIUM_DVD_ROM && nProfile <= MMC_MEDIUM_DVD_PLUS_R_DL) ||
        nProfile == MMC_MEDIUM_DVD_CLASS)
        return DISC_CLASS_DVD;
    return DISC_CLASS_OTHER;
}

bool IsRecordableProfile(MMC_MEDIUM_TYPE nProfile)
{
    const MediumFacts* pFacts = Find(nProfile);
    return pFacts && pFacts->bRecordable;
}

bool IsPressedProfile(MMC_MEDIUM_TYPE nProfile)
{
    const MediumFacts* pFacts = Find(nProfile);
    return pFacts && !pFacts->bRecordable;
}

bool IsRewritableProfile(MMC_MEDIUM_TYPE nProfile)
{
    return IsBlankableProfile(nProfile) || IsOverwritableProfile(nProfile);
}

bool IsBlankableProfile(MMC_MEDIUM_TYPE nProfile)
{
    const MediumFacts* pFacts = Find(nProfile);
    return pFacts && pFacts->bBlankable;
}

bool IsOverwritableProfile(MMC_MEDIUM_TYPE nProfile)
{
    const MediumFacts* pFacts = Find(nProfile);
    return pFacts && pFacts->bOverwritable;
}

DWORD NominalCapacityBlocks(MMC_MEDIUM_TYPE nProfile)
{
    const MediumFacts* pFacts = Find(nProfile);
    return pFacts ? pFacts->nBlocks : 0;
}

DWORD EraseEstimateSeconds(MMC_MEDIUM_TYPE nProfile)
{
    const MediumFacts* pFacts = Find(nProfile);
    return pFacts ? pFacts->nEraseSeconds : 0;
}

QString ProfileName(MMC_MEDIUM_TYPE nProfile)
{
    const MediumFacts* pFacts = Find(nProfile);
    return pFacts ? QString::fromLatin1(pFacts->pszName) : QString();
}

} // namespace brenix
