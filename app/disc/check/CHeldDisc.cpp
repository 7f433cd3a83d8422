#include "CHeldDisc.h"

#include "brenix/Brenix.h"
#include "brenix/CDriveSession.h"

using namespace brenix;

CHeldDisc::CHeldDisc(BX_DEVICE_TYPE dev) : m_nDevice(dev)
{
    // A failed lock still counts as a hold: it is given back all the same.
    LockUnit(dev, true);
}

CHeldDisc::~CHeldDisc()
{
    LockUnit(m_nDevice, false);
}

int CHeldDisc::ReadSessions(morvane::DiscSessionsContent* pContent, const std::atomic_bool* pCancel)
{
    CDriveSession session(m_nDevice, CDriveSession::Mode::Read);
    if (session.Result() != BX_OK)
        return session.Result();
    return morvane::ReadDiscSessions(session, pContent, pCancel);
}
