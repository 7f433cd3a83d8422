#pragma once
// What the benchmark programs share in a run: the time since a start and the settings read from
// the environment.

#include <QtGlobal>

#include <chrono>

using Clock = std::chrono::steady_clock;

// Seconds since start.
inline double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The environment variable's value when it is a positive whole number, else nDefault.
inline int EnvInt(const char* pszName, int nDefault)
{
    bool bOk = false;
    const int nValue = qEnvironmentVariableIntValue(pszName, &bOk);
    return bOk && nValue > 0 ? nValue : nDefault;
}
