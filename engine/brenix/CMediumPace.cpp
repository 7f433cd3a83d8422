/*
 * Turns byte counts into a shared deadline that each transfer pushes further ahead, and sleeps
 * until it is reached.
 */
#include "CMediumPace.h"

#include <algorithm>
#include <thread>

namespace brenix
{

void CMediumPace::Transfer(ULONGLONG nBytes)
{
    if (m_nKiBPerSecond == 0 || nBytes == 0)
        return;
    const auto duration = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(nBytes) / 1024.0 / m_nKiBPerSecond));
    Clock::time_point due;
    {
        const std::lock_guard lock(m_mutex);
        m_due = std::max(m_due, Clock::now()) + duration;
        due = m_due;
    }
    // Slept outside the lock, so other threads can add their bytes meanwhile.
    std::this_thread::sleep_until(due);
}

} // namespace brenix
