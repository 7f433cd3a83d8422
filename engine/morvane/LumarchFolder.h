#pragma once
// Lumarch's own data on a disc: one folder at the root, ".lumarch" (its Rock Ridge name; the
// folder is hidden on Joliet), kept from the older sessions, with one file set per session named
// by the session's number ("recovery-003.bin"). It is never shown as a compilation entry.
// Call with the library lock held.

#include "os/WinTypes.h"

#include <QByteArray>
#include <QString>

struct Iso_Image;
struct Iso_Dir;
struct iso_stream;
using IsoImage = Iso_Image;
using IsoDir = Iso_Dir;
using IsoStream = iso_stream;

namespace morvane
{

constexpr const char* kLumarchFolderName = ".lumarch";

// The name of the recovery file of session nSession (1 for the first) in the folder.
QByteArray RecoveryFileName(int nSession);
// Its path on the disc, as the disc's file listings give it ("/.lumarch/recovery-003.bin").
QString RecoveryFilePath(int nSession);

// The sectors a session's recovery data adds for nDataSectors of new file data at nPercent (0
// none): its file and the folder's own blocks. The capacity check and the estimate count them.
DWORD RecoverySectors(ULONGLONG nDataSectors, int nPercent);

// A stream of the given bytes; null when out of memory.
IsoStream* MakeBytesStream(const QByteArray& bytes);

class CLumarchFolder
{
public:
    explicit CLumarchFolder(IsoImage* pImage) : m_pImage(pImage) {}

    // Finds the folder the disc's tree brings, or makes it when bCreate, and hides it on Joliet
    // (the flag is not recorded on the disc: every session sets it again). BX_OK (also when there
    // is none to find), BX_ERR_NAME when the root has a file of that name, BX_ERR_LIBRARY.
    int Open(bool bCreate);

    // A file of the folder with the stream's contents, whose reference it takes; one of the same
    // name goes. nSortWeight orders the file data in the session (the lowest last).
    int AddFile(const QByteArray& name, IsoStream* pStream, int nSortWeight = 0);
    // A file with the given bytes (made into a stream of the image's own).
    int AddFile(const QByteArray& name, const QByteArray& bytes);

private:
    IsoImage* m_pImage;
    IsoDir* m_pDir = nullptr;
};

} // namespace morvane
