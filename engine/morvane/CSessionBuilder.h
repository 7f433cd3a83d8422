#pragma once
// Puts the entries of a compilation that are not on the disc yet into the image loaded from the
// disc, so that the next session holds the old tree plus the new entries. Existing folders are
// reused; a new file replaces an on-disc file of the same name (the user chose to replace it);
// a name taken by an entry of the other kind is refused rather than dropping either.
//
// Every new file is checked before anything is written: it must exist, be a regular file and be
// readable. Its state then is kept (TakeSources()), so that a change while the session is written
// can be found. Call with the library lock held.

#include "CSourceSnapshot.h"
#include "os/WinTypes.h"

#include <QString>

#include <memory>
#include <utility>

class CFileNode;

namespace brenix
{
class CMediumPace;
}

struct Iso_Image;
struct Iso_Dir;
using IsoImage = Iso_Image;
using IsoDir = Iso_Dir;

namespace morvane
{

class CRecoveryTap;

class CSessionBuilder
{
public:
    // pPace: the new files' data is read at the medium's pace (null: as fast as it comes).
    explicit CSessionBuilder(IsoImage* pImage, brenix::CMediumPace* pPace = nullptr)
        : m_pImage(pImage), m_pPace(pPace)
    {
    }

    // The new files' data also goes to the session's recovery data as libisofs reads it.
    void SetRecoveryTap(std::shared_ptr<CRecoveryTap> pTap) { m_pTap = std::move(pTap); }

    // BX_OK, or the first failure: BX_ERR_SOURCE (with the path in FailedPath()), BX_ERR_NAME,
    // BX_ERR_LIBRARY.
    int AddNewEntries(CFileNode* pRoot);

    int NewFiles() const { return m_nFiles; }
    ULONGLONG NewBytes() const { return m_nBytes; }
    ULONGLONG LargestNewFile() const { return m_nLargest; }
    const QString& FailedPath() const { return m_strFailed; }
    // The new files as they were when they went into the image.
    CSourceSnapshot TakeSources() { return std::move(m_sources); }

private:
    struct Folder;
    struct NewFile;

    int AddChildren(IsoDir* pDir, CFileNode* pFolder, int nDepth);
    int EnsureFolder(Folder& folder, CFileNode* pFolder, IsoDir** ppDir);
    // Checks a new file of the folder and keeps it for AddFiles.
    int CheckFile(Folder& folder, CFileNode* pFile);
    int AddFiles(Folder& folder);
    int AddFile(IsoDir* pDir, const NewFile& file);

    IsoImage* m_pImage;
    brenix::CMediumPace* m_pPace;
    std::shared_ptr<CRecoveryTap> m_pTap;
    int m_nFiles = 0;
    ULONGLONG m_nBytes = 0;
    ULONGLONG m_nLargest = 0;
    QString m_strFailed;
    CSourceSnapshot m_sources;
};

} // namespace morvane
