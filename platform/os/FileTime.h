#pragma once
// FILETIME (100 ns since 1601-01-01 UTC) and SYSTEMTIME conversions, UTC and local.

#include "WinTypes.h"

#include <QDateTime>

#include <ctime>

namespace os
{

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG kFileTimeUnixEpoch = 116444736000000000ULL;

constexpr ULONGLONG FileTimeToQuad(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
constexpr FILETIME FileTimeFromQuad(ULONGLONG n)
{
    return FILETIME{static_cast<DWORD>(n & 0xFFFFFFFFu), static_cast<DWORD>(n >> 32)};
}

// A POSIX time stamp; times before 1601 clamp to 0.
FILETIME FileTimeFromTimespec(const timespec& ts);
timespec FileTimeToTimespec(const FILETIME& ft);
FILETIME FileTimeFromDateTime(const QDateTime& dt);
QDateTime FileTimeToDateTime(const FILETIME& ft); // in UTC

// Calendar fields of the same instant (the Win32 functions of the same names).
// Both fail (false) for values a SYSTEMTIME cannot hold or a date that does not exist.
bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st);
bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft);

// UTC <-> the local wall clock, with the time-zone rules in force at that instant.
bool FileTimeToLocalSystemTime(const FILETIME& ft, SYSTEMTIME& st);
bool LocalSystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft);

SYSTEMTIME GetLocalTime();
SYSTEMTIME GetSystemTime();

} // namespace os
