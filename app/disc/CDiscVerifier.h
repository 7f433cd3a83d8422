#pragma once
// The read-back verification of a burn: reads the disc's newest session, then every file of the
// compilation that was just written is found on the disc, read back through the disc library
// piece by piece and compared byte for byte with its local file; the bytes read back must also
// give the MD5 the disc recorded for the file, which workers take while the comparison goes on
// (CReadBackKeys). No window: progress goes to a callback, the cancel request comes through the
// burn job's phase.

#include "brenix/BrenixTypes.h"
#include "morvane/CParseDisc.h"
#include "morvane/MorvaneTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CBurnPhase;
class CDiscNameIndex;
class CFileNode;
class CReadBackKeys;
class QObject;

class CDiscVerifier
{
public:
    // Internal results of the comparison.
    static constexpr int RESULT_EQUAL = 0;
    static constexpr int RESULT_DIFFERENT = 0x1003; // missing on the disc, unreadable, different
    static constexpr int RESULT_SOURCE_UNREADABLE = 0x2009;
    static constexpr int RESULT_NO_CONTENTS = 1; // a folder entry without a contents record
    static constexpr int BUFFER_SIZE = 65536;

    // Why the verification failed, for the note.
    enum class Failure
    {
        None,
        DiscUnreadable, // the disc's tree could not be read
        DiscDamaged,    // the tree read back fails its own checks
        MissingOnDisc,
        ReadError,
        Different,        // bytes or size differ from the local file
        KeyMismatch,      // the bytes read back do not give the MD5 recorded on the disc
        SourceUnreadable, // the local file went away or cannot be read
        NoContents,
    };

    // Progress in blocks: done of total.
    using Progress = std::function<void(DWORD nDone, DWORD nTotal)>;

    explicit CDiscVerifier(QObject* pOwner);
    ~CDiscVerifier();
    CDiscVerifier(const CDiscVerifier&) = delete;
    CDiscVerifier& operator=(const CDiscVerifier&) = delete;

    // Reads the disc in dev and compares pCompilation's new entries with it; the internal
    // result. The tray stays locked while it reads. job: its aborted phase stops the comparison
    // with 0x61 before the next file and after each piece.
    int Run(brenix::BX_DEVICE_TYPE dev, CFileNode* pCompilation,
            morvane::ZEL_FILE_SYSTEM_TYPE nFileSystem, const CBurnPhase& job, Progress progress);

    // The disc node of a compilation path ("\\A\\b.jpg") in the tree below pNode, compared
    // without regard to case (CDiscNameIndex); null when none. Run looks its files up through
    // one index for the whole tree.
    static CFileNode* FindOnDisc(const QString& strPath, CFileNode* pNode);

    Failure GetFailure() const { return m_nFailure; }
    // The compilation path of the file the failure concerns; empty when it concerns none.
    const QString& GetFailedPath() const { return m_strFailedPath; }
    DWORD GetVerifyTotal() const { return m_nVerifyTotal; }
    DWORD GetVerifyBlocks() const { return m_nVerifyBlocks; }
    // Disc reads of the last Run, for the tests of the piece sizes.
    int GetReadCount() const { return m_nReads; }

private:
    struct PageBuffer;

    int Fail(Failure nFailure, const QString& strPath, int nResult);
    // The comparison of the compilation, then the verdict on the recorded MD5s.
    int CompareTree(CFileNode* pCompilation);
    // The recursive comparison of one entry against the tree Run read.
    int Compare(CFileNode* pEntry);
    int CompareFile(CFileNode* pEntry);

    morvane::CParseDisc m_parser;
    std::unique_ptr<CFileNode> m_discTree;
    std::unique_ptr<CDiscNameIndex> m_pIndex; // of m_discTree, while the comparison runs
    std::unique_ptr<PageBuffer> m_pFileBuf;
    // The disc side's buffers: every piece read back waits in one until its MD5 is taken.
    std::unique_ptr<CReadBackKeys> m_pKeys;
    std::vector<QString> m_keyPaths; // compilation paths by CReadBackKeys file number
    const DWORD m_nBufSize = BUFFER_SIZE;
    DWORD m_nVerifyTotal = 0;
    DWORD m_nVerifyBlocks = 0;
    morvane::ZEL_FILE_SYSTEM_TYPE m_fileSystem = morvane::ZEL_FS_ISO_JOLIET_RR;
    const CBurnPhase* m_pJob = nullptr;
    Progress m_progress;
    Failure m_nFailure = Failure::None;
    QString m_strFailedPath;
    int m_nReads = 0;
};
