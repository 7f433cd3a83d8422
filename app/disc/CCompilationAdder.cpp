/*
 * Puts files and folders from the file system, or the nodes of another tree, into the compilation
 * tree under m_pRoot. AddPath enters one path and calls AddFolderContents for a folder, which
 * filters the entries and returns to AddPath for each one kept; MergeTree walks a ready tree
 * instead. Name conflicts in both go through Ask, and m_memory keeps answers given for all.
 * Insertions take ids from m_nNextId, clear the on-disc marks up to the root and bring the size up
 * to date.
 */
#include "CCompilationAdder.h"

#include "SourceMarking.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "media/ContentKey.h"
#include "media/ContentKeyCache.h"
#include "media/MediaScan.h"
#include "media/MediaTables.h"
#include "media/NumberedName.h"
#include "os/FindData.h"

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

// Decides by the name alone; the file is not opened.
bool IsMediaFile(const QString& strName)
{
    const INT nType = ClassifyFileName(strName);
    return nType == 1 || nType == 2;
}

} // namespace

// Numbering goes on above the ids in use: if the largest is 41, the first new node gets 42.
CCompilationAdder::CCompilationAdder(CFileNode* pRoot, CONFLICT_MEMORY& memory, Asker fnAsk)
    : m_pRoot(pRoot), m_memory(memory), m_fnAsk(std::move(fnAsk)), m_nNextId(MaxId(pRoot) + 1)
{
    Recompute();
}

// The file system and the used space both enter the size, hence the recomputation. A loaded disc
// also makes AddFolderContents compare each file's key with those on the disc.
void CCompilationAdder::SetDisc(bool bDiscLoaded, INT nFileSystem, DWORD dwUsedOnDisc)
{
    m_bDiscLoaded = bDiscLoaded;
    m_nFileSystem = nFileSystem;
    m_dwUsed = dwUsedOnDisc;
    Recompute();
}

void CCompilationAdder::Recompute()
{
    m_dwSize = CompilationSize(m_pRoot, m_nFileSystem, m_dwUsed);
}

// A folder with something new beneath it no longer matches the disc, so the mark goes from it and
// from every ancestor.
void CCompilationAdder::MarkChainNew(CFileNode* pFolder)
{
    for (CFileNode* pNode = pFolder; pNode; pNode = pNode->GetParent())
        pNode->SetOnDisc(false, false);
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

// Each try numbers the original name, not the last attempt, so numbers do not pile up. If none is
// free the node keeps the last name tried and still belongs to the caller.
bool CCompilationAdder::InsertDuplicate(CFileNode* pTarget, CFileNode* pNode)
{
    FolderContents* pContents = pTarget->GetFolder(true);
    const QString strName = pNode->GetName();
    for (int n = 1; n < 100000; ++n)
    {
        pNode->SetName(NumberedName(strName, n));
        CFileNode* pExisting = nullptr;
        if (pContents->InsertSorted(pNode, &pExisting, 1, 3) != FolderContents::kInsertDuplicate)
            return true;
    }
    return false;
}

// Until the folder's list takes the new node, pNew owns it, so each early return frees it.
// *ppEntry is set only when an entry was inserted, merged or replaced, and is null otherwise.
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

    QString strKey;
    if (!fd.IsDirectory())
    {
        // AddFolderContents passes the key along if it has already worked it out, which saves
        // doing so twice.
        strKey = pKey && !pKey->isEmpty() ? *pKey : KeyOf(strPath);
        if (strKey.isEmpty())
        {
            if (Cancelled())
                return ADD_CANCELLED;
            m_unreadable.append(strPath);
            return ADD_KEY_FAILED;
        }
    }

    auto pNew = std::make_unique<CFileNode>(1, fd, 0, strPath, pTarget, 2, false);
    if (bBurned)
    {
        // Asked before the name conflict and remembered separately from it, so an answer for all
        // burned files says nothing about equal names.
        if (!m_memory.m_bBurnedForAll)
        {
            const CONFLICT_ANSWER answer = Ask(CONFLICT_MODE_BURNED, pNew.get(), nullptr);
            m_memory.m_nBurnedChoice = answer.nAnswer;
            m_memory.m_bBurnedForAll = answer.bForAll;
        }
        if (m_memory.m_nBurnedChoice == CONFLICT_SKIP_BURNED)
            return ADD_NOTHING_NEW;
        if (m_memory.m_nBurnedChoice == CONFLICT_CANCEL_BURNED)
            return ADD_CANCELLED;
    }

    // Ids have to be unique, not gapless: a node dropped further down leaves its number unused.
    pNew->SetId(m_nNextId++);
    FolderContents* pContents = pTarget->GetFolder(true);
    CFileNode* pExisting = pContents->FindChildByName(pNew->GetName());
    if (!pExisting)
    {
        if (!fd.IsDirectory())
            pNew->SetOriginKey(strKey);
        CFileNode* pEntry = pNew.get();
        CFileNode* pDuplicate = nullptr;
        if (pContents->InsertSorted(pEntry, &pDuplicate, 1, 3) != 0)
            return ADD_FAILED;
        pNew.release(); // the folder's list holds it now
        int nResult = ADD_OK;
        // The folder is in the tree before its contents are read. If that is cancelled, what went
        // in stays, so the marks and the size are updated before nResult is returned.
        if (fd.IsDirectory())
            nResult = AddFolderContents(pEntry, strPath);
        MarkChainNew(pTarget);
        Recompute();
        if (ppEntry)
            *ppEntry = pEntry;
        return nResult;
    }

    // Two folders of the same name are merged without a question, and the new node is dropped.
    if (pExisting->IsDirectory() && fd.IsDirectory())
    {
        pNew.reset();
        const int nResult = AddFolderContents(pExisting, strPath);
        MarkChainNew(pExisting);
        Recompute();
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
    // The choice is changed in a local copy only, so a Replace given for all still holds for the
    // next conflict.
    int nChoice = m_memory.m_nNameChoice;
    // An entry on the disc, or one of the other kind, cannot take the new one's place: the
    // dialog offers no Replace for it, and an answer for all does not reach it either.
    if (nChoice == CONFLICT_REPLACE &&
        (pExisting->IsOnDisc() || pExisting->IsDirectory() != fd.IsDirectory()))
        nChoice = CONFLICT_DUPLICATE;
    switch (nChoice)
    {
    case CONFLICT_REPLACE:
        // Both are files here, because two folders were merged above and unlike kinds have become
        // a duplicate. The existing node takes over the new one's data and keeps its place in the
        // list. No entry is added, hence the result.
        pNew->SetOriginKey(strKey);
        pExisting->CopyFrom(*pNew);
        pNew.reset();
        MarkChainNew(pTarget);
        Recompute();
        if (ppEntry)
            *ppEntry = pExisting;
        return ADD_NOTHING_NEW;
    case CONFLICT_DUPLICATE:
    {
        if (!fd.IsDirectory())
            pNew->SetOriginKey(strKey);
        CFileNode* pEntry = pNew.get();
        if (!InsertDuplicate(pTarget, pEntry))
            return ADD_FAILED;
        pNew.release();
        int nResult = ADD_OK;
        if (fd.IsDirectory())
            nResult = AddFolderContents(pEntry, strPath);
        MarkChainNew(pTarget);
        Recompute();
        if (ppEntry)
            *ppEntry = pEntry;
        return nResult;
    }
    case CONFLICT_SKIP:
        return ADD_NOTHING_NEW;
    case CONFLICT_CANCEL:
        return ADD_CANCELLED;
    // An unknown answer leaves the entry out, and AddFolderContents goes on with the next one.
    default:
        return ADD_KEY_FAILED;
    }
}

int CCompilationAdder::AddFolderContents(CFileNode* pFolder, const QString& strPath)
{
    std::vector<os::FindData> entries;
    // A folder that cannot be listed counts as empty and does not stop the run.
    if (!os::FindFiles(strPath + QStringLiteral("/*"), entries))
        return ADD_OK;
    for (const os::FindData& fd : entries)
    {
        if (Cancelled())
            return ADD_CANCELLED;
        // Applies to entries found inside a folder; a hidden path given to AddPath directly is not
        // tested.
        if (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            continue;
        const QString strChild = strPath + QLatin1Char('/') + fd.cFileName;
        // Folders without media are left out, so the tree gets no branches that hold nothing to
        // burn.
        if (fd.IsDirectory() ? !FolderHasMedia(strChild) : !IsMediaFile(fd.cFileName))
            continue;
        QString strKey;
        bool bBurned = false;
        // Without a disc there is nothing to compare with, and AddPath works out the key itself.
        if (!fd.IsDirectory() && m_bDiscLoaded)
        {
            strKey = KeyOf(strChild);
            bBurned = IsKeyOnDisc(m_pRoot, strKey);
        }
        const int nResult =
            AddPath(strChild, pFolder, bBurned, strKey.isEmpty() ? nullptr : &strKey, nullptr);
        // A file that cannot be read is left out (and reported); the others still go in. A
        // cancel ends the whole run, not only this folder.
        if (nResult == ADD_OK || nResult == ADD_NOTHING_NEW || nResult == ADD_KEY_FAILED)
            continue;
        return nResult;
    }
    return ADD_OK;
}

// Moves the children of pSourceRoot under pTarget. A child's parent is set before the insertion
// and set back on each path where the child is not taken over. pAnswer, if given, receives the
// choice applied to the latest name conflict.
int CCompilationAdder::MergeTree(CFileNode* pTarget, CFileNode* pSourceRoot, int* pAnswer)
{
    FolderContents* pTargetContents = pTarget->GetFolder(true);
    int nResult = ADD_OK;
    for (CFileNode* pChild : Children(pSourceRoot))
    {
        CFileNode* pExisting = pTargetContents->FindChildByName(pChild->GetName());
        if (pExisting && pExisting->IsDirectory() && pChild->IsDirectory())
        {
            const int nSub = MergeTree(pExisting, pChild, pAnswer);
            // The inner call has already recomputed the size. Its other results are dropped and do
            // not change this level's.
            if (nSub == ADD_CANCELLED)
                return ADD_CANCELLED;
            // The merged folder counts as on the disc only if both were. This is read before the
            // flags are joined, so it reflects their separate states.
            const bool bBothOnDisc = pExisting->IsOnDisc() && pChild->IsOnDisc();
            pExisting->m_dwFlags |= pChild->m_dwFlags;
            pExisting->SetOnDisc(bBothOnDisc, false);
            pExisting->SetSourcePath(pChild->GetSourcePath());
            pExisting->SetOriginKey(pChild->GetOriginKey());
            continue; // the child goes with the source tree
        }

        CFileNode* pDuplicate = nullptr;
        pChild->SetParent(pTarget);
        if (!pExisting && pTargetContents->InsertSorted(pChild, &pDuplicate, 1, 3) == 0)
        {
            // Ids from the source tree could clash with those here, so the moved branch is
            // numbered anew and the counter continues behind it.
            m_nNextId = pChild->AssignIds(m_nNextId);
            if (!pChild->IsOnDisc())
                MarkChainNew(pTarget);
            continue;
        }
        // The list may report a clash that the search by name did not find; that node is then the
        // one to ask about.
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
        // Replace needs two entries of the same kind. A file against a folder falls through to the
        // next branch and goes in under a numbered name.
        if (nChoice == CONFLICT_REPLACE && pExisting->IsDirectory() == pChild->IsDirectory())
        {
            pExisting->CopyFrom(*pChild);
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
            // Keeps the cancel as an answer for all, so that a later conflict with the same memory
            // ends too, without a new question.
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
    Recompute();
    return nResult;
}
