#include "RecoverySetting.h"

#include "DiscCapacity.h"
#include "morvane/LumarchFolder.h"
#include "os/Folders.h"
#include "os/ProfileFile.h"

#include <algorithm>

QString BurnProfilePath()
{
    return os::GetLumarchDataFolder() + QStringLiteral("/burn.ini");
}

int RecoveryPercent(const QString& strProfilePath)
{
    const int nPercent =
        os::GetPrivateProfileInt(QStringLiteral("Recovery"), QStringLiteral("Percent"),
                                 kDefaultRecoveryPercent, strProfilePath);
    return std::clamp(nPercent, 0, kMaxRecoveryPercent);
}

bool FitsWithRecovery(DWORD dwCapacity, DWORD dwUsed, DWORD dwCompilationSize, int nPercent)
{
    const DWORD dwNew = dwCompilationSize > dwUsed ? dwCompilationSize - dwUsed : 0;
    const ULONGLONG nWithRecovery =
        ULONGLONG(dwCompilationSize) + morvane::RecoverySectors(dwNew, nPercent);
    const auto dwSize = static_cast<DWORD>(std::min<ULONGLONG>(nWithRecovery, 0xFFFFFFFFu));
    return CapacityFigures(dwCapacity, dwUsed, dwSize).Fits();
}
