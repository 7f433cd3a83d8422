#include "CCompilationAdder.h"

#include "CFolderNameIndex.h"
#include "SourceMarking.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "media/ContentKey.h"
#include "media/ContentKeyCache.h"
#include "media/MediaScan.h"
#include "media/MediaTables.h"
#include "media/NumberedName.h"
#include "os/FileTime.h"
#include "os/FindData.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// The largest id below pNode, so that new entries get numbers of their own.
INT MaxId(CFileNode* pNode)
{
    INT nMax = pNode->GetId();
    if (FolderContents* pContents = pNode->GetFolder(false))
    {
        POSITION pos = pContents->m_children.GetHeadPosition();
        while (pos)
            nMax = std::max(nMax, MaxId(pContents->m_children.GetNext(pos)));
    }
    return nMax;
}

// A copy of the pointers, so that MergeTree can move nodes to another folder while it loops.
std::vector<CFileNode*> Children(CFileNode* pFolder)
{
    std::vector<CFileNode*> children;
    if (FolderContents* pContents = pFolder->GetFolder(false))
    {
        POSITION pos = pContents->m_children.GetHeadPosition();
        while (pos)
            children.push_back(pContents->m_children.GetNext(pos));
    }
    return children;
}

// A file whose key is not made at once is still known unreadable when it cannot be opened.
bool CanOpen(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly);
}

// Decides by the name alone; the file is not opened.
bool IsMediaFile(const QString& strName)
{
    const INT nType = ClassifyFileName(strName);
    return nType == 1 || nType == 2;
}

} // namespace

CCompilationAdder::CCompilationAdder(CFileNode* pRoot, CONFLICT_MEMORY& memory, Asker fnAsk)
    : m_pRoot(pRoot), m_memory(memory), m_fnAsk(std::move(fnAsk)), m_nNextId(MaxId(pRoot) + 1)
{
}

CCompilationAdder::~CCompilationAdder() = default;

// The file system and the used space both enter the size, hence the recomputation. A loaded disc
// also makes AddFolderContents compare each file's key with those on the disc.
void CCompilationAdder::SetDisc(bool bDiscLoaded, INT nFileSystem, DWORD dwUsedOnDisc)
{
    m_bDiscLoaded = bDiscLoaded;
    m_nFileSystem = nFileSystem;
    m_dwUsed = dwUsedOnDisc;
    Recompute();
}

DWORD CCompilationAdder::GetCompilationSize() const
{
    if (!m_bSizeKnown)
    {
        m_dwSize = CompilationSize(m_pRoot, m_nFileSystem, m_dwUsed);
        m_bSizeKnown = true;
    }
    return m_dwSize;
}

void CCompilationAdder::MarkChainNew(CFileNode* pFolder)
{
    for (CFileNode* pNode = pFolder; pNode; pNode = pNode->GetParent())
    {
        if (pNode->IsOnDisc() && !pNode->GetOriginKey().isEmpty())
            m_pDiscKeys.reset();
        pNode->SetOnDisc(false, false);
    }
}

CFolderNameIndex& CCompilationAdder::NamesOf(CFileNode* pFolder)
{
    std::unique_ptr<CFolderNameIndex>& pNames = m_names[pFolder];
    if (!pNames)
        pNames = std::make_unique<CFolderNameIndex>(*pFolder->GetFolder(true));
    return *pNames;
}

CompilationKeys& CCompilationAdder::DiscKeys()
{
    if (!m_pDiscKeys)
        m_pDiscKeys = std::make_unique<CompilationKeys>(m_pRoot);
    return *m_pDiscKeys;
}

void CCompilationAdder::Replaced(CFileNode* pTarget, CFileNode* pEntry, const CFileNode& source)
{
    const QString strOldName = pEntry->GetName();
    const bool bWasFolder = pEntry->IsDirectory();
    if (pEntry->IsOnDisc() && !pEntry->GetOriginKey().isEmpty())
        m_pDiscKeys.reset();
    pEntry->CopyFrom(source);
    // A folder's contents are made anew by the copy.
    if (pEntry->IsDirectory())
        m_names.erase(pEntry);
    NamesOf(pTarget).Renamed(pEntry, strOldName);
    if (pEntry->IsOnDisc() && !pEntry->GetOriginKey().isEmpty())
        m_pDiscKeys.reset();
    if (!m_bNewEntriesKnown)
        return;
    // The entries of a replaced folder are gone with it: gathered anew.
    if (bWasFolder || pEntry->IsDirectory())
    {
        m_bNewEntriesKnown = false;
        return;
    }
    // The content the entry had is gone with it; its new one is known as the entry's.
    m_newEntries.Remove(pEntry);
    if (!pEntry->IsOnDisc())
        m_newEntries.Add(pEntry, pEntry->GetSize(), pEntry->GetOriginKey(),
                         pEntry->GetSourcePath());
}

// Without an asker the default answer applies, and the callers treat it like a given one.
CONFLICT_ANSWER CCompilationAdder::Ask(int nMode, CFileNode* pNew, CFileNode* pExisting)
{
    CONFLICT_QUESTION question;
    question.nMode = nMode;
    question.pNew = pNew;
    question.pExisting = pExisting;
    return m_fnAsk ? m_fnAsk(question) : CONFLICT_ANSWER{};
}

// Progress is reported first, so that the path is known while its key is being worked out. An
// empty key means failure or cancel; AddPath tells the two apart.
QString CCompilationAdder::KeyOf(const QString& strPath)
{
    if (m_fnProgress)
        m_fnProgress(strPath);
    return m_pKeys ? m_pKeys->Get(strPath, m_pCancel) : ContentKey(strPath, m_pCancel);
}

bool CCompilationAdder::InsertDuplicate(CFileNode* pTarget, CFileNode* pNode)
{
    CFolderNameIndex& names = NamesOf(pTarget);
    const QString strName = pNode->GetName();
    for (int n = 1; n < 100000; ++n)
    {
        pNode->SetName(NumberedName(strName, n));
        CFileNode* pExisting = nullptr;
        if (names.Insert(pNode, &pExisting) != FolderContents::kInsertDuplicate)
            return true;
    }
    return false;
}

bool ADD_GROUP::IsEmpty() const
{
    return files.isEmpty() && std::all_of(groups.begin(), groups.end(),
                                          [](const ADD_GROUP& g) { return g.IsEmpty(); });
}

CFileNode* CCompilationAdder::NewEntryWithContent(const QString& strPath, ULONGLONG nSize,
                                                  QString& strKey, CFileNode* pTarget,
                                                  const QString& strName)
{
    if (!m_bNewEntriesKnown)
    {
        m_newEntries.Clear();
        std::vector<CFileNode*> pending{m_pRoot};
        while (!pending.empty())
        {
            CFileNode* pNode = pending.back();
            pending.pop_back();
            for (CFileNode* pChild : Children(pNode))
            {
                if (pChild->IsDirectory())
                    pending.push_back(pChild);
                else if (!pChild->IsOnDisc())
                    m_newEntries.Add(pChild, pChild->GetSize(), pChild->GetOriginKey(),
                                     pChild->GetSourcePath());
            }
        }
        m_bNewEntriesKnown = true;
    }
    if (!m_newEntries.HasSize(nSize))
        return nullptr;
    if (strKey.isEmpty())
        strKey = KeyOf(strPath);
    const std::vector<SizeFirstMatcher::Tag> same = m_newEntries.MatchKey(
        strKey, nSize, [this](const QString& strSource) { return KeyOf(strSource); });
    if (same.empty())
        return nullptr;
    // The last one in, as the key's entry has always been.
    CFileNode* pSame = static_cast<CFileNode*>(same.back());
    if (pSame->GetParent() == pTarget &&
        pSame->GetName().compare(strName, Qt::CaseInsensitive) == 0)
        return nullptr;
    return pSame;
}

int CCompilationAdder::AddPath(const QString& strPath, CFileNode* pTarget, bool bBurned,
                               const QString* pKey, CFileNode** ppEntry)
{
    if (ppEntry)
        *ppEntry = nullptr;
    if (Cancelled())
        return ADD_CANCELLED;
    os::FindData fd;
    if (!os::GetFindData(strPath, fd))
        return ADD_OK; // vanished: silently skipped
    return AddFound(strPath, fd, pTarget, bBurned, pKey ? *pKey : QString(), ppEntry);
}

int CCompilationAdder::AddFound(const QString& strPath, const os::FindData& fd, CFileNode* pTarget,
                                bool bBurned, QString strKey, CFileNode** ppEntry)
{
    if (ppEntry)
        *ppEntry = nullptr;
    auto pNew = std::make_unique<CFileNode>(1, fd, 0, strPath, pTarget, 2, false);
    // Content that is already a new entry would be burned twice: asked as content burned before
    // is, with that entry beside it.
    CFileNode* pSame = nullptr;
    if (!fd.IsDirectory())
    {
        if (!bBurned)
            pSame = NewEntryWithContent(strPath, fd.Size(), strKey, pTarget, pNew->GetName());
        // A key that was made and failed, or a file that cannot even be opened.
        const bool bTried = !bBurned && m_newEntries.HasSize(fd.Size());
        if (strKey.isEmpty() && (bTried || !CanOpen(strPath)))
        {
            if (Cancelled())
                return ADD_CANCELLED;
            m_unreadable.append(strPath);
            return ADD_KEY_FAILED;
        }
    }
    if (bBurned || pSame)
    {
        if (!m_memory.m_bBurnedForAll)
        {
            const CONFLICT_ANSWER answer = Ask(CONFLICT_MODE_BURNED, pNew.get(), pSame);
            m_memory.m_nBurnedChoice = answer.nAnswer;
            m_memory.m_bBurnedForAll = answer.bForAll;
        }
        if (m_memory.m_nBurnedChoice == CONFLICT_SKIP_BURNED)
            return ADD_NOTHING_NEW;
        if (m_memory.m_nBurnedChoice == CONFLICT_CANCEL_BURNED)
            return ADD_CANCELLED;
    }
    Fill fnFill;
    if (fd.IsDirectory())
        fnFill = [this, &strPath](CFileNode* pFolder)
        { return AddFolderContents(pFolder, strPath); };
    return Place(std::move(pNew), pTarget, strKey, fnFill, ppEntry);
}

int CCompilationAdder::Place(std::unique_ptr<CFileNode> pNew, CFileNode* pTarget,
                             const QString& strKey, const Fill& fnFill, CFileNode** ppEntry)
{
    const bool bFolder = pNew->IsDirectory();
    pNew->SetId(m_nNextId++);
    if (!bFolder)
        pNew->SetOriginKey(strKey);
    CFolderNameIndex& names = NamesOf(pTarget);
    CFileNode* pExisting = names.Find(pNew->GetName());
    if (!pExisting)
    {
        CFileNode* pEntry = pNew.get();
        CFileNode* pDuplicate = nullptr;
        if (names.Insert(pEntry, &pDuplicate) != 0)
            return ADD_FAILED;
        pNew.release(); // the folder's list holds it now
        return Settle(pEntry, pTarget, fnFill, ppEntry);
    }

    if (pExisting->IsDirectory() && bFolder)
    {
        pNew.reset();
        const int nChangesBefore = m_nChanges;
        const int nResult = fnFill ? fnFill(pExisting) : ADD_OK;
        Recompute();
        // A folder on the disc that received nothing stays on the disc: there is nothing to burn.
        if (m_nChanges == nChangesBefore)
            return nResult == ADD_OK ? ADD_NOTHING_NEW : nResult;
        MarkChainNew(pExisting);
        if (ppEntry)
            *ppEntry = pExisting;
        return nResult;
    }

    if (!m_memory.m_bNameForAll)
    {
        const CONFLICT_ANSWER answer = Ask(CONFLICT_MODE_NAME, pNew.get(), pExisting);
        m_memory.m_nNameChoice = answer.nAnswer;
        m_memory.m_bNameForAll = answer.bForAll;
    }
    int nChoice = m_memory.m_nNameChoice;
    // An entry on the disc, or one of the other kind, cannot take the new one's place: the
    // dialog offers no Replace for it, and an answer for all does not reach it either.
    if (nChoice == CONFLICT_REPLACE &&
        (pExisting->IsOnDisc() || pExisting->IsDirectory() != bFolder))
        nChoice = CONFLICT_DUPLICATE;
    switch (nChoice)
    {
    case CONFLICT_REPLACE:
        // The replaced entry's content is gone from the compilation.
        Replaced(pTarget, pExisting, *pNew);
        pNew.reset();
        ++m_nChanges;
        MarkChainNew(pTarget);
        Recompute();
        if (ppEntry)
            *ppEntry = pExisting;
        return ADD_NOTHING_NEW;
    case CONFLICT_DUPLICATE:
    {
        CFileNode* pEntry = pNew.get();
        if (!InsertDuplicate(pTarget, pEntry))
            return ADD_FAILED;
        pNew.release();
        return Settle(pEntry, pTarget, fnFill, ppEntry);
    }
    case CONFLICT_SKIP:
        return ADD_NOTHING_NEW;
    case CONFLICT_CANCEL:
        return ADD_CANCELLED;
    default:
        return ADD_KEY_FAILED;
    }
}

int CCompilationAdder::Settle(CFileNode* pEntry, CFileNode* pTarget, const Fill& fnFill,
                              CFileNode** ppEntry)
{
    int nResult = ADD_OK;
    if (pEntry->IsDirectory())
    {
        nResult = fnFill ? fnFill(pEntry) : ADD_OK;
        const FolderContents* pFilled = pEntry->GetFolder(false);
        if (!pFilled || pFilled->m_children.GetCount() == 0)
        {
            // A folder that received nothing (every file skipped) would burn as an empty folder.
            m_names.erase(pEntry);
            NamesOf(pTarget).Remove(pEntry);
            Recompute();
            return nResult == ADD_OK ? ADD_NOTHING_NEW : nResult;
        }
    }
    else if (m_bNewEntriesKnown)
    {
        m_newEntries.Add(pEntry, pEntry->GetSize(), pEntry->GetOriginKey(),
                         pEntry->GetSourcePath());
    }
    ++m_nChanges;
    MarkChainNew(pTarget);
    Recompute();
    if (ppEntry)
        *ppEntry = pEntry;
    return nResult;
}

int CCompilationAdder::AddMember(const QString& strPath, CFileNode* pFolder,
                                 const os::FindData* pFound)
{
    if (Cancelled())
        return ADD_CANCELLED;
    os::FindData fd;
    if (pFound)
        fd = *pFound;
    else if (!os::GetFindData(strPath, fd))
        return ADD_OK; // vanished: silently skipped
    QString strKey;
    bool bBurned = false;
    if (m_bDiscLoaded && !fd.IsDirectory())
        bBurned = DiscKeys().IsOnDisc(
            strPath, fd.Size(), [this](const QString& strFile) { return KeyOf(strFile); }, &strKey);
    return AddFound(strPath, fd, pFolder, bBurned, strKey, nullptr);
}

int CCompilationAdder::AddFolderContents(CFileNode* pFolder, const QString& strPath)
{
    std::vector<os::FindData> entries;
    if (!os::FindFiles(strPath + QStringLiteral("/*"), entries))
        return ADD_OK;
    for (const os::FindData& fd : entries)
    {
        if (Cancelled())
            return ADD_CANCELLED;
        if (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            continue;
        const QString strChild = strPath + QLatin1Char('/') + fd.cFileName;
        if (fd.IsDirectory() ? !FolderHasMedia(strChild) : !IsMediaFile(fd.cFileName))
            continue;
        const int nResult = fd.IsDirectory() ? AddPath(strChild, pFolder, false, nullptr, nullptr)
                                             : AddMember(strChild, pFolder, &fd);
        // A file that cannot be read is left out (and reported); the others still go in. A
        // cancel ends the whole run, not only this folder.
        if (nResult == ADD_OK || nResult == ADD_NOTHING_NEW || nResult == ADD_KEY_FAILED)
            continue;
        return nResult;
    }
    return ADD_OK;
}

int CCompilationAdder::AddGroup(const ADD_GROUP& group, CFileNode* pTarget, CFileNode** ppEntry)
{
    if (ppEntry)
        *ppEntry = nullptr;
    if (Cancelled())
        return ADD_CANCELLED;
    if (group.IsEmpty())
        return ADD_NOTHING_NEW;
    FILETIME ftNow{};
    os::SystemTimeToFileTime(os::GetSystemTime(), ftNow);
    return Place(
        MakeAlbumNode(pTarget, group.strName, ftNow), pTarget, QString(),
        [this, &group](CFileNode* pFolder) { return FillGroup(pFolder, group); }, ppEntry);
}

int CCompilationAdder::FillGroup(CFileNode* pFolder, const ADD_GROUP& group)
{
    auto goesOn = [](int nResult)
    { return nResult == ADD_OK || nResult == ADD_NOTHING_NEW || nResult == ADD_KEY_FAILED; };
    for (const QString& strFile : group.files)
    {
        if (Cancelled())
            return ADD_CANCELLED;
        if (const int nResult = AddMember(strFile, pFolder); !goesOn(nResult))
            return nResult;
    }
    for (const ADD_GROUP& sub : group.groups)
        if (const int nResult = AddGroup(sub, pFolder, nullptr); !goesOn(nResult))
            return nResult;
    return ADD_OK;
}

int CCompilationAdder::MergeTree(CFileNode* pTarget, CFileNode* pSourceRoot, int* pAnswer)
{
    // The disc's entries come in with their own marks.
    m_pDiscKeys.reset();
    CFolderNameIndex& names = NamesOf(pTarget);
    int nResult = ADD_OK;
    for (CFileNode* pChild : Children(pSourceRoot))
    {
        CFileNode* pExisting = names.Find(pChild->GetName());
        if (pExisting && pExisting->IsDirectory() && pChild->IsDirectory())
        {
            const int nSub = MergeTree(pExisting, pChild, pAnswer);
            if (nSub == ADD_CANCELLED)
                return ADD_CANCELLED;
            const bool bBothOnDisc = pExisting->IsOnDisc() && pChild->IsOnDisc();
            pExisting->m_dwFlags |= pChild->m_dwFlags;
            pExisting->SetOnDisc(bBothOnDisc, false);
            pExisting->SetSourcePath(pChild->GetSourcePath());
            pExisting->SetOriginKey(pChild->GetOriginKey());
            continue; // the child goes with the source tree
        }

        CFileNode* pDuplicate = nullptr;
        pChild->SetParent(pTarget);
        if (!pExisting && names.Insert(pChild, &pDuplicate) == 0)
        {
            m_nNextId = pChild->AssignIds(m_nNextId);
            if (!pChild->IsOnDisc())
                MarkChainNew(pTarget);
            continue;
        }
        if (!pExisting)
            pExisting = pDuplicate;
        if (!pExisting)
        {
            pChild->SetParent(pSourceRoot);
            continue;
        }

        if (!m_memory.m_bNameForAll)
        {
            const CONFLICT_ANSWER answer = Ask(CONFLICT_MODE_NAME, pChild, pExisting);
            m_memory.m_nNameChoice = answer.nAnswer;
            m_memory.m_bNameForAll = answer.bForAll;
        }
        const int nChoice = m_memory.m_nNameChoice;
        if (pAnswer)
            *pAnswer = nChoice;
        if (nChoice == CONFLICT_REPLACE && pExisting->IsDirectory() == pChild->IsDirectory())
        {
            Replaced(pTarget, pExisting, *pChild);
            pChild->SetParent(pSourceRoot);
        }
        else if (nChoice == CONFLICT_REPLACE || nChoice == CONFLICT_DUPLICATE)
        {
            if (InsertDuplicate(pTarget, pChild))
            {
                m_nNextId = pChild->AssignIds(m_nNextId);
                if (!pChild->IsOnDisc())
                    MarkChainNew(pTarget);
            }
            else
            {
                pChild->SetParent(pSourceRoot);
            }
        }
        else if (nChoice == CONFLICT_CANCEL)
        {
            pChild->SetParent(pSourceRoot);
            m_memory.m_bNameForAll = true;
            nResult = ADD_CANCELLED;
            break;
        }
        else
        {
            pChild->SetParent(pSourceRoot);
            nResult = ADD_NOTHING_NEW;
        }
    }
    m_pDiscKeys.reset();
    // New entries may have come in with the tree.
    m_bNewEntriesKnown = false;
    Recompute();
    return nResult;
}
