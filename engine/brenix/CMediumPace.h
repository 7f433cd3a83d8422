#pragma once
// The speed of an emulated medium: after each transfer the caller waits until the bytes moved so
// far would have taken that long on a drive of the given speed. Real drives set their own pace;
// an image file would otherwise be read or written as fast as the page cache allows, and every
// burn be over before anyone could cancel it. Safe to use from several threads.

#include "os/WinTypes.h"

#include <chrono>
#include <mutex>

namespace brenix
{

class CMediumPace
{
public:
    // nKiBPerSecond 0: no pace, Transfer returns at once.
    explicit CMediumPace(DWORD nKiBPerSecond = 0) : m_nKiBPerSecond(nKiBPerSecond) {}

    DWORD Speed() const { return m_nKiBPerSecond; }
    // Waits until nBytes more have had their time. A pause between transfers is not made up
    // for: the pace starts again from now.
    void Transfer(ULONGLONG nBytes);

private:
    using Clock = std::chrono::steady_clock;

    const DWORD m_nKiBPerSecond;
    std::mutex m_mutex;
    Clock::time_point m_due; // when the bytes moved so far are through
};

} // namespace brenix
