#pragma once
// The answer to a sent message, handed from the window's thread to the blocked sender.

#include "os/WinTypes.h"

#include <condition_variable>
#include <mutex>

class CMessageReply
{
public:
    // The first result counts; later ones (the event's destructor) change nothing.
    void Complete(LRESULT lResult);
    LRESULT Wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_cvDone;
    bool m_bDone = false;
    LRESULT m_lResult = 0;
};
