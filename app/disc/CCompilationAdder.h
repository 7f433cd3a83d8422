#pragma once
// Adding local files and folders to the compilation, and merging a disc's tree into it: AddPath,
// AddFolderContents and MergeTree. Entries point at the local files; nothing is copied. Name
// conflicts and files burned before are put to the user through the asker (CFileConflictDlg on
// the window's thread), whose answers the conflict memory keeps for one run.
//
// Runs on the transfer or disc-load worker; it is the only writer of the tree while it runs.

#include "media/SizeFirstMatcher.h"
#include "os/FindData.h"
#include "os/WinTypes.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class CFileNode;
class CFolderNameIndex;
class CompilationKeys;
class ContentKeyCache;

// AddPath's results.
constexpr int ADD_OK = 0;
constexpr int ADD_NOTHING_NEW = 0x66; // skipped, or an existing entry replaced
constexpr int ADD_CANCELLED = 0x61;
constexpr int ADD_FAILED = 1;     // the entry could not be made
constexpr int ADD_KEY_FAILED = 4; // no content key, or an answer of no known meaning

// CFileConflictDlg's modes and answers.
constexpr int CONFLICT_MODE_BURNED = 1;
constexpr int CONFLICT_MODE_NAME = 2;
constexpr int CONFLICT_IMPORT = 0;        // mode 1: add anyway
constexpr int CONFLICT_SKIP_BURNED = 1;   // mode 1
constexpr int CONFLICT_CANCEL_BURNED = 2; // mode 1
constexpr int CONFLICT_REPLACE = 4;       // mode 2
constexpr int CONFLICT_DUPLICATE = 5;     // mode 2
constexpr int CONFLICT_SKIP = 6;          // mode 2
constexpr int CONFLICT_CANCEL = 7;        // mode 2
constexpr int CONFLICT_NONE = 8;          // no answer yet

// The conflict memory of the main window: the last answers and whether they apply to all.
struct CONFLICT_MEMORY
{
    int m_nBurnedChoice = CONFLICT_NONE;
    bool m_bBurnedForAll = false;
    int m_nNameChoice = CONFLICT_NONE;
    bool m_bNameForAll = false;

    void Clear() { *this = CONFLICT_MEMORY(); }
};

struct CONFLICT_QUESTION
{
    int nMode = CONFLICT_MODE_NAME;
    CFileNode* pNew = nullptr;
    CFileNode* pExisting = nullptr; // none in mode 1
    bool bAllowAll = true;
    bool bLocalTarget = false; // pExisting is a local file the disc's pNew would overwrite
};

struct CONFLICT_ANSWER
{
    int nAnswer = CONFLICT_NONE;
    bool bForAll = false;

    // The answer as the result of WM_ASK_CONFLICT: the answer in the low byte, "for all" above.
    LRESULT Pack() const { return (nAnswer & 0xFF) | (bForAll ? 0x100 : 0); }
    static CONFLICT_ANSWER Unpack(LRESULT lResult)
    {
        return CONFLICT_ANSWER{static_cast<int>(lResult & 0xFF), (lResult & 0x100) != 0};
    }
};

// Files that go into the compilation together though they share no folder on disk (a year or a
// month of the timeline): a folder of that name gets the files and, as folders of their own, the
// groups.
struct ADD_GROUP
{
    QString strName;
    QStringList files;
    std::vector<ADD_GROUP> groups;

    bool IsEmpty() const;
};

class CCompilationAdder
{
public:
    using Asker = std::function<CONFLICT_ANSWER(const CONFLICT_QUESTION& question)>;
    // A file's key is being computed (progress of big folders).
    using Progress = std::function<void(const QString& strPath)>;

    // pRoot: the compilation; memory: the window's conflict memory, answers are stored there.
    CCompilationAdder(CFileNode* pRoot, CONFLICT_MEMORY& memory, Asker fnAsk);
    ~CCompilationAdder();
    CCompilationAdder(const CCompilationAdder&) = delete;
    CCompilationAdder& operator=(const CCompilationAdder&) = delete;

    // The disc's contents are in the compilation: files added from folders are checked against
    // its on-disc entries. nFileSystem and dwUsedOnDisc count the compilation's size.
    void SetDisc(bool bDiscLoaded, INT nFileSystem, DWORD dwUsedOnDisc);
    void SetKeyCache(ContentKeyCache* pCache) { m_pKeys = pCache; }
    void SetCancel(const std::atomic_bool* pCancel) { m_pCancel = pCancel; }
    void SetProgress(Progress fnProgress) { m_fnProgress = std::move(fnProgress); }

    // Adds the file or folder strPath to pTarget. bBurned: a file already on the loaded disc;
    // pKey: its content key when known. A file's key is made only when the compilation holds a
    // file of its size: no other content can be the same. *ppEntry (may be null) receives the added
    // or replaced entry. ADD_* results.
    int AddPath(const QString& strPath, CFileNode* pTarget, bool bBurned, const QString* pKey,
                CFileNode** ppEntry);
    // Adds the photos, videos and folders holding some of the folder strPath to pFolder.
    int AddFolderContents(CFileNode* pFolder, const QString& strPath);
    // Adds the group as a folder of pTarget, merged into a folder of its name there. A group
    // without files, or whose files all stayed out, adds nothing (ADD_NOTHING_NEW).
    int AddGroup(const ADD_GROUP& group, CFileNode* pTarget, CFileNode** ppEntry);
    // Moves the children of pSourceRoot into pTarget, folders of the same name merged. *pAnswer
    // (may be null) receives the last name answer. ADD_CANCELLED when the user cancelled.
    int MergeTree(CFileNode* pTarget, CFileNode* pSourceRoot, int* pAnswer);

    // The compilation's size in sectors after the last change (counted when asked for: the count
    // walks the whole tree).
    DWORD GetCompilationSize() const;
    // The files left out because their content key could not be computed.
    const QStringList& GetUnreadable() const { return m_unreadable; }

private:
    using Fill = std::function<int(CFileNode* pFolder)>;

    CONFLICT_ANSWER Ask(int nMode, CFileNode* pNew, CFileNode* pExisting);
    // Puts pNew into pTarget under the name rules; a folder is then filled by fnFill.
    int Place(std::unique_ptr<CFileNode> pNew, CFileNode* pTarget, const QString& strKey,
              const Fill& fnFill, CFileNode** ppEntry);
    // After pEntry went into pTarget: fills a folder, takes it out again when it received
    // nothing, and marks the target's chain as new.
    int Settle(CFileNode* pEntry, CFileNode* pTarget, const Fill& fnFill, CFileNode** ppEntry);
    // AddPath once strPath was found as fd. strKey: the file's key when known.
    int AddFound(const QString& strPath, const os::FindData& fd, CFileNode* pTarget, bool bBurned,
                 QString strKey, CFileNode** ppEntry);
    // A file of a folder or group (found as *pFound when listed): checked against the disc when
    // one is loaded.
    int AddMember(const QString& strPath, CFileNode* pFolder, const os::FindData* pFound = nullptr);
    int FillGroup(CFileNode* pFolder, const ADD_GROUP& group);
    // A new entry of the compilation with the content of the file strPath of nSize bytes, other
    // than a child of pTarget named strName (which the name question covers); null when none.
    // strKey: the file's key, made here when a new entry has its size and it was not known.
    CFileNode* NewEntryWithContent(const QString& strPath, ULONGLONG nSize, QString& strKey,
                                   CFileNode* pTarget, const QString& strName);
    QString KeyOf(const QString& strPath);
    // The compilation's contents and which of them are on the disc, gathered once per run.
    CompilationKeys& DiscKeys();
    bool Cancelled() const { return m_pCancel && m_pCancel->load(); }
    void Recompute() { m_bSizeKnown = false; }
    void MarkChainNew(CFileNode* pFolder);
    // The names of pFolder's children, indexed on first use; every change of the children during
    // the run goes through it.
    CFolderNameIndex& NamesOf(CFileNode* pFolder);
    // pEntry took the values of pSource in place (CopyFrom), in pTarget's list.
    void Replaced(CFileNode* pTarget, CFileNode* pEntry, const CFileNode& pSource);
    // Inserts pNode under a free "%s(%d).%s" name; false when no number is free.
    bool InsertDuplicate(CFileNode* pTarget, CFileNode* pNode);

    CFileNode* m_pRoot;
    CONFLICT_MEMORY& m_memory;
    Asker m_fnAsk;
    ContentKeyCache* m_pKeys = nullptr;
    const std::atomic_bool* m_pCancel = nullptr;
    Progress m_fnProgress;
    bool m_bDiscLoaded = false;
    INT m_nFileSystem = 5;
    DWORD m_dwUsed = 0;
    mutable DWORD m_dwSize = 0;
    mutable bool m_bSizeKnown = false;
    INT m_nNextId = 1;
    QStringList m_unreadable;
    // Entries placed or replaced so far: tells whether a merge into a folder changed it.
    int m_nChanges = 0;
    // The new file entries by size and content, gathered on first use and kept up as entries go
    // in. An entry keyed on a collision keeps its key here and in the key cache, not in the node:
    // the window thread may read the tree's entries while the run goes on.
    SizeFirstMatcher m_newEntries;
    bool m_bNewEntriesKnown = false;
    // The compilation's contents and which of them are on the disc, gathered on first use.
    std::unique_ptr<CompilationKeys> m_pDiscKeys;
    std::unordered_map<const CFileNode*, std::unique_ptr<CFolderNameIndex>> m_names;
};
