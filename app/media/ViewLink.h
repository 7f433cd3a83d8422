#pragma once
// Where a compilation entry made from a local file is shown: the list-control item and the
// media cache entry (-1 = none). Set by the window code.

#include "os/WinTypes.h"

struct ViewLink
{
    INT m_nItemIndex = -1;
    INT m_nMediaKey = -1;
};
static_assert(sizeof(ViewLink) == 8);
