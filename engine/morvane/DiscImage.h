#pragma once
// Loading the tree of the newest session from the disc in a grabbed drive, also from a damaged
// disc: the files of a backup must stay reachable when the image's own checks fail.

#include "os/WinTypes.h"

#include <atomic>
#include <memory>

namespace burn
{
struct burn_drive;
}

struct Iso_Image;
using IsoImage = Iso_Image;

namespace morvane
{

struct IsoImageUnref
{
    void operator()(IsoImage* pImage) const;
};
using IsoImagePtr = std::unique_ptr<IsoImage, IsoImageUnref>;

// Loads the newest session's tree into *ppImage; call with the library lock held. The image's
// checks come first (the MD5 tags over its volume descriptors and tree). When the tree fails
// them, it is loaded without them and *pDamaged is set: keeping the files' recorded MD5s where
// they can be read, else without them. An image that claims more blocks than the medium can
// deliver (nReadableBytes) is damaged too. BX_ERR_MEDIUM when no tree can be read at all; the
// library's messages are then left for the caller to take. A tree that loops (see CheckIsoTree)
// is never loaded: BX_ERR_MEDIUM with *pDamaged set. BX_ABORTED when pCancel (may be null) is
// set while the tree is walked.
int LoadDiscImage(burn::burn_drive* pDrive, ULONGLONG nReadableBytes, IsoImagePtr* ppImage,
                  bool* pDamaged, const std::atomic_bool* pCancel = nullptr);

} // namespace morvane
