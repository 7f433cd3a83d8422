#pragma once
// A check's read-speed stretch in a QDataStream: as the library stores a check's stretches and as
// a disc's record carries them.

#include "LibraryTypes.h"

#include <QDataStream>

inline QDataStream& operator<<(QDataStream& out, const LIB_STRETCH& s)
{
    return out << quint32(s.nFirstBlock) << quint32(s.nBlocks) << s.dMiBPerSecond << s.bSlow
               << s.bMeasured;
}

inline QDataStream& operator>>(QDataStream& in, LIB_STRETCH& s)
{
    quint32 nFirst = 0, nBlocks = 0;
    in >> nFirst >> nBlocks >> s.dMiBPerSecond >> s.bSlow >> s.bMeasured;
    s.nFirstBlock = nFirst;
    s.nBlocks = nBlocks;
    return in;
}
