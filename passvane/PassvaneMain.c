#include "private/Discovery.h"

/* The drive table lives from load to unload of the library. */

__attribute__((constructor)) static void PassvaneAttach(void)
{
    PassvaneLoad();
}

__attribute__((destructor)) static void PassvaneDetach(void)
{
    PassvaneUnload();
}
