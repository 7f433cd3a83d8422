#pragma once
// How much recovery data a burn adds to its session: [Recovery] Percent of the burn profile
// (burn.ini in the user's Lumarch data folder), 0 to 30 percent of the session's new data, 0 for
// none; 10 when the profile does not say. And whether the compilation fits with it.

#include "os/WinTypes.h"

#include <QString>

constexpr int kDefaultRecoveryPercent = 10;
constexpr int kMaxRecoveryPercent = 30;

// The profile the burn's settings are read from.
QString BurnProfilePath();
// The percent from strProfilePath, clamped to 0 .. kMaxRecoveryPercent.
int RecoveryPercent(const QString& strProfilePath);

// Whether a compilation of dwCompilationSize sectors (the disc's used ones included) still fits
// on a disc of dwCapacity (0: the default disc) with nPercent recovery data for its new sectors,
// by the capacity bar's rule in megabytes.
bool FitsWithRecovery(DWORD dwCapacity, DWORD dwUsed, DWORD dwCompilationSize, int nPercent);
