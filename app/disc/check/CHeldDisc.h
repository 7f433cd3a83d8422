#pragma once
// The disc in a drive, held for a long read: the drive stays locked (LockUnit) while the object
// lives, so the disc stays the one whose sessions were read.

#include "brenix/BrenixTypes.h"
#include "morvane/DiscSessions.h"

class CHeldDisc
{
public:
    explicit CHeldDisc(brenix::BX_DEVICE_TYPE dev);
    ~CHeldDisc();
    CHeldDisc(const CHeldDisc&) = delete;
    CHeldDisc& operator=(const CHeldDisc&) = delete;

    // The trees of every session (morvane::ReadDiscSessions); BX_OK, or the drive's error (no
    // disc, in use ...), BX_ERR_MEDIUM, or BX_ABORTED when pCancel (may be null) is set.
    int ReadSessions(morvane::DiscSessionsContent* pContent,
                     const std::atomic_bool* pCancel = nullptr);

private:
    brenix::BX_DEVICE_TYPE m_nDevice;
};
