#pragma once
// Reads the newest session of the disc in a grabbed drive into a CFileNode tree: names (Rock
// Ridge, else Joliet), times, sizes, extents, the recorded MD5 as the origin key, every node
// marked as on the disc, source paths "NAME:/path" on the writer.

#include "os/WinTypes.h"

#include <QString>

class CFileNode;

namespace brenix
{
class CDriveSession;
}

namespace morvane
{

// The extended attribute that carries the disc name exactly (the volume descriptor holds only
// 32 bytes of it).
constexpr const char* kLabelAttribute = "user.lumarch.label";

struct DiscTreeFacts
{
    QString strLabel;
    INT nSessionStart = -1; // first block of the session read; -1 on a blank disc
    int nFiles = 0;
    int nFolders = 0;
    int nFilesWithoutKey = 0; // files without a recorded MD5 (written by other programs)
    bool bDamaged = false;    // see LoadDiscImage
};

class CDiscTreeReader
{
public:
    // Appends the disc's folders and files to pRoot's children (pRoot must be a folder). A blank
    // disc gives no children. A damaged disc gives what can be read of its tree, and
    // pFacts->bDamaged. BX_ERR_MEDIUM when the disc holds no readable ISO 9660 image,
    // BX_ERR_DISC_DAMAGED when its tree leads back into itself and is not loaded at all.
    static int Read(brenix::CDriveSession& session, CFileNode* pRoot, DiscTreeFacts* pFacts);
};

} // namespace morvane
