#include "CDiscLoad.h"

#include "BurnMedia.h"

#include "brenix/Brenix.h"
#include "brenix/MediumTable.h"
#include "media/CFileNode.h"
#include "media/CompilationTree.h"
#include "media/ContentKeyCache.h"
#include "os/FileTime.h"
#include "morvane/PHOTO_MANAGER.h"

using namespace brenix;
using namespace morvane;

DISC_STATUS& DISC_STATUS::operator=(const DISC_STATUS& other)
{
    m_writer = other.m_writer;
    m_bDiscLoaded = other.m_bDiscLoaded;
    m_bDiscUnreadable = other.m_bDiscUnreadable;
    m_bDiscDamaged = other.m_bDiscDamaged;
    m_bDiscErasable = other.m_bDiscErasable;
    m_nMediumType = other.m_nMediumType;
    m_fileSystem = other.m_fileSystem;
    m_nDiscValue = other.m_nDiscValue;
    m_strDiscLabel = other.m_strDiscLabel;
    m_nBurnState = other.m_nBurnState.load();
    m_dwCapacity = other.m_dwCapacity;
    m_dwUsed = other.m_dwUsed;
    m_strDiscId = other.m_strDiscId;
    m_nSessions = other.m_nSessions;
    return *this;
}

DiscLoadStep NextDiscLoadStep(DiscLoadStep nStep, const DISC_LOAD_FACTS& facts)
{
    switch (nStep)
    {
    case DiscLoadStep::Begin:
        return facts.bSkip ? DiscLoadStep::Done : DiscLoadStep::Lock;
    case DiscLoadStep::Lock:
        return DiscLoadStep::Probe;
    case DiscLoadStep::Probe:
        if (facts.bJustBurned)
            return DiscLoadStep::JustBurned;
        return facts.bPresent ? DiscLoadStep::ReadInfo : DiscLoadStep::NoDisc;
    case DiscLoadStep::JustBurned:
        return facts.bPresent ? DiscLoadStep::ReadInfo : DiscLoadStep::NoDisc;
    case DiscLoadStep::ReadInfo:
        return facts.bInfoRead ? DiscLoadStep::Explore : DiscLoadStep::Unreadable;
    case DiscLoadStep::Explore:
        if (facts.bCancelled)
            return DiscLoadStep::CloseRead;
        return facts.bExplored ? DiscLoadStep::Merge : DiscLoadStep::Unreadable;
    case DiscLoadStep::Merge:
    case DiscLoadStep::Unreadable:
        return DiscLoadStep::CloseRead;
    case DiscLoadStep::CloseRead:
        return DiscLoadStep::FixCapacity;
    case DiscLoadStep::NoDisc:
        return DiscLoadStep::Clearing;
    case DiscLoadStep::Clearing:
        return DiscLoadStep::FixCapacity;
    case DiscLoadStep::FixCapacity:
        return DiscLoadStep::Unlock;
    case DiscLoadStep::Unlock:
        return DiscLoadStep::Finish;
    case DiscLoadStep::Finish:
    case DiscLoadStep::Done:
        return DiscLoadStep::Done;
    }
    return DiscLoadStep::Done;
}

CDiscLoad::CDiscLoad(DISC_STATUS& status, CFileNode* pCompilation, CONFLICT_MEMORY& memory,
                     IDiscLoadHost& host)
    : m_status(status), m_pCompilation(pCompilation), m_memory(memory), m_host(host)
{
}

DISC_LOAD_OUTCOME CDiscLoad::Run(const std::atomic_bool& bCancel)
{
    m_outcome = DISC_LOAD_OUTCOME();
    m_trace.clear();
    DISC_LOAD_FACTS facts;
    facts.bSkip = m_status.m_bDiscLoaded || m_status.m_bDiscUnreadable;
    for (DiscLoadStep nStep = DiscLoadStep::Begin; nStep != DiscLoadStep::Done;
         nStep = NextDiscLoadStep(nStep, facts))
    {
        m_trace.push_back(nStep);
        Perform(nStep, facts, bCancel);
    }
    m_pDiscRoot.reset();
    m_burned.clear();
    return m_outcome;
}

void CDiscLoad::Perform(DiscLoadStep nStep, DISC_LOAD_FACTS& facts, const std::atomic_bool& bCancel)
{
    const BX_DEVICE_TYPE dev = m_status.m_writer;
    switch (nStep)
    {
    case DiscLoadStep::Begin:
    case DiscLoadStep::Done:
        break;
    case DiscLoadStep::Lock:
        m_outcome.bRan = true;
        LockUnit(dev, true);
        m_host.EnableWriterControls(false);
        m_status.m_fileSystem = ZEL_FS_ISO_JOLIET_RR;
        m_status.m_nDiscValue = -1;
        m_status.m_strDiscLabel.clear();
        m_status.m_bDiscDamaged = false;
        m_status.m_bDiscErasable = false;
        m_status.m_nMediumType = 0;
        m_status.m_dwUsed = 0;
        m_status.m_strDiscId.clear();
        m_status.m_nSessions = 0;
        break;
    case DiscLoadStep::Probe:
        facts.bPresent = IsDiscPresent(dev);
        if (facts.bPresent)
            m_status.m_dwCapacity = GetTotalDiscCapacity(dev);
        facts.bJustBurned = m_status.m_nBurnState == BURN_BURNED;
        break;
    case DiscLoadStep::JustBurned:
        DoJustBurned();
        break;
    case DiscLoadStep::ReadInfo:
        facts.bInfoRead =
            GetDiscInfo(dev, m_info) == BX_OK &&
            (m_info.dwDiscClass == DISC_CLASS_CD || m_info.dwDiscClass == DISC_CLASS_DVD ||
             m_info.dwDiscClass == DISC_CLASS_OTHER);
        m_status.m_nMediumType = facts.bInfoRead ? m_info.dwMediumType : 0;
        m_status.m_bDiscErasable =
            facts.bInfoRead &&
            IsErasableWithData(m_info.dwMediumType, m_info.byDiscStatus, m_info.dwRecordedBlocks);
        break;
    case DiscLoadStep::Explore:
        DoExplore(facts, bCancel);
        break;
    case DiscLoadStep::Merge:
        DoMerge();
        break;
    case DiscLoadStep::Unreadable:
        m_status.m_bDiscUnreadable = true;
        // Another program's data still takes its room: the bar shows it as used, so nothing
        // is offered as free that is not. A rewritable disc whose data is no file system at
        // all reports the room of the erased disc: a burn on it erases it first.
        if (facts.bInfoRead && m_info.dwRecordedBlocks != 0 && m_info.dwFreeBlocks != 0 &&
            m_info.dwFreeBlocks <= m_status.m_dwCapacity)
            m_status.m_dwUsed = m_status.m_dwCapacity - m_info.dwFreeBlocks;
        else if (facts.bInfoRead && m_info.dwRecordedBlocks != 0)
            m_status.m_dwUsed = m_status.m_dwCapacity;
        break;
    case DiscLoadStep::CloseRead:
        m_host.ShowLoading(false);
        m_pDiscRoot.reset();
        break;
    case DiscLoadStep::NoDisc:
        break;
    case DiscLoadStep::Clearing:
        m_status.m_dwCapacity = kDefaultDiscCapacity;
        m_outcome.bRefill = true;
        m_outcome.marking = MarkMode::Clearing;
        break;
    case DiscLoadStep::FixCapacity:
        if (m_status.m_dwCapacity == 0)
            m_status.m_dwCapacity = kDefaultDiscCapacity;
        break;
    case DiscLoadStep::Unlock:
        LockUnit(dev, false);
        m_host.EnableWriterControls(true);
        break;
    case DiscLoadStep::Finish:
        // The compilation's size is the window thread's to count: the tree is read here only
        // through the host.
        m_outcome.bJustBurned = facts.bJustBurned;
        break;
    }
}

// A static function, since the key reader takes a plain callback: pContext is the CDiscLoad passed
// along with it. Returning BX_ABORTED asks the reader to stop, so a cancel takes effect at the
// next progress report.
int CDiscLoad::OnKeyProgress(void* pContext, ULONGLONG nDone, ULONGLONG nTotal)
{
    auto* pThis = static_cast<CDiscLoad*>(pContext);
    pThis->m_host.KeyProgress(nDone, nTotal);
    return pThis->m_pCancel && pThis->m_pCancel->load() ? BX_ABORTED : BX_OK;
}

void CDiscLoad::DoExplore(DISC_LOAD_FACTS& facts, const std::atomic_bool& bCancel)
{
    m_host.ShowLoading(true);
    m_pDiscRoot = std::make_unique<CFileNode>(0);
    m_pDiscRoot->m_strName = QStringLiteral("\\");
    m_pDiscRoot->m_dwAttributes =
        FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
    m_pDiscRoot->GetFolder(true);
    DISC_READ_INFO read;
    int nValue2 = 0;
    m_strLabel.clear();
    m_outcome.nReadResult =
        PHOTO_MANAGER::ExpolerDisc(m_status.m_writer, m_pDiscRoot.get(), &m_strLabel,
                                   &m_status.m_fileSystem, &m_status.m_nDiscValue, &nValue2, &read);
    facts.bExplored = m_outcome.nReadResult == BX_OK;
    if (!facts.bExplored)
    {
        m_status.m_bDiscDamaged = m_outcome.nReadResult == BX_ERR_DISC_DAMAGED;
        return;
    }
    m_status.m_bDiscDamaged = read.bDamaged;
    // Files other programs wrote carry no MD5: they are read back once for their keys, so
    // that local copies of them are still recognised.
    if (read.nFilesWithoutKey > 0)
    {
        m_pCancel = &bCancel;
        const int nKeys = PHOTO_MANAGER::ComputeMissingKeys(m_status.m_writer, m_pDiscRoot.get(),
                                                            &CDiscLoad::OnKeyProgress, this);
        m_pCancel = nullptr;
        if (nKeys == BX_ABORTED)
            m_outcome.nReadResult = nKeys;
    }
    facts.bCancelled = bCancel.load();
    if (m_bLibraryRead && !facts.bCancelled)
    {
        LIB_DISC_READ library;
        if (ReadLibraryDisc(m_status.m_writer, m_strLabel, ProfileName(m_status.m_nMediumType),
                            ULONGLONG(m_status.m_dwCapacity) * 2048, m_pDiscRoot.get(), &library,
                            &bCancel) == BX_OK)
        {
            m_status.m_nSessions = library.nSessions;
            if (library.bRecorded)
                m_status.m_strDiscId = library.content.disc.strDiscId;
            m_outcome.library = std::move(library);
        }
        facts.bCancelled = bCancel.load();
    }
}

void CDiscLoad::DoMerge()
{
    const DWORD dwCapacity = m_status.m_dwCapacity;
    // A blank disc uses nothing, though the free figure leaves out the blocks libisoburn keeps
    // before the first session of overwritable media; the compilation's overhead counts those.
    if ((m_info.byDiscStatus & 0x03) == BX_DISC_STATUS_BLANK)
        m_status.m_dwUsed = 0;
    else if (m_info.dwFreeBlocks == 0 || m_info.dwFreeBlocks > dwCapacity)
    {
        int nAddress = 0;
        GetNextWritableAddress(m_status.m_writer, nullptr, nullptr, &nAddress, true);
        m_status.m_dwUsed = static_cast<DWORD>(std::max(nAddress, 0));
    }
    else
    {
        m_status.m_dwUsed = dwCapacity - m_info.dwFreeBlocks;
    }
    m_status.m_bDiscLoaded = true;
    m_status.m_strDiscLabel = m_strLabel;
    KeepBurnedKeys();
    m_host.ChangeCompilation(
        [this]
        {
            m_memory.Clear();
            CCompilationAdder adder(m_pCompilation, m_memory,
                                    [this](const CONFLICT_QUESTION& question)
                                    { return m_host.AskConflict(question); });
            adder.MergeTree(m_pCompilation, m_pDiscRoot.get(), nullptr);
            m_memory.Clear();
        });
    m_outcome.bRefill = true;
    m_outcome.marking = MarkMode::Marking;
}

void CDiscLoad::DoJustBurned()
{
    m_status.m_nBurnState = BURN_IDLE;
    // Every entry of the compilation is on the burned disc now, the new ones at any depth
    // included. Whether that disc is out or already back, they stand for it no longer: an empty
    // drive shows none of them, and a disc put back is read in as it is, so the burned names are
    // its own and clash with nothing.
    m_host.ChangeCompilation(
        [this]
        {
            if (m_pKeys)
            {
                // The burned files' keys come from the disc as it is read back.
                std::vector<std::pair<CFileNode*, QStringList>> pending{{m_pCompilation, {}}};
                while (!pending.empty())
                {
                    auto [pNode, names] = std::move(pending.back());
                    pending.pop_back();
                    FolderContents* pFolder = pNode->GetFolder(false);
                    POSITION pos = pFolder ? pFolder->m_children.GetHeadPosition() : nullptr;
                    while (pos)
                    {
                        CFileNode* pChild = pFolder->m_children.GetNext(pos);
                        QStringList childNames = names;
                        childNames << pChild->GetName();
                        if (pChild->IsDirectory())
                            pending.emplace_back(pChild, std::move(childNames));
                        else if (!pChild->IsOnDisc())
                            m_burned.push_back(
                                BURNED_FILE{std::move(childNames), pChild->GetSourcePath(),
                                            pChild->GetSize(), pChild->GetLastWriteTime()});
                    }
                }
            }
            if (FolderContents* pContents = m_pCompilation->GetFolder(false))
                pContents->RemoveNodes(false);
        });
    m_outcome.bRefill = true;
}

void CDiscLoad::KeepBurnedKeys()
{
    if (!m_pKeys || !m_pDiscRoot)
        return;
    const auto seconds = [](const FILETIME& ft) { return os::FileTimeToQuad(ft) / 10000000; };
    for (const BURNED_FILE& burned : m_burned)
    {
        CFileNode* pNode = m_pDiscRoot.get();
        for (const QString& strName : burned.names)
        {
            FolderContents* pFolder = pNode ? pNode->GetFolder(false) : nullptr;
            pNode = pFolder ? pFolder->FindChildByName(strName) : nullptr;
        }
        // The disc in the drive need not be the burned one: its file must have the source's
        // size and time as the burn wrote them, and the cache takes the key only for the
        // source's version the burn read.
        if (!pNode || pNode->IsDirectory() || pNode->GetOriginKey().isEmpty() ||
            pNode->GetSize() != burned.nSize || os::FileTimeToQuad(burned.ftWrite) == 0 ||
            seconds(pNode->GetLastWriteTime()) != seconds(burned.ftWrite))
            continue;
        m_pKeys->Put(burned.strSource, burned.nSize, os::FileTimeToQuad(burned.ftWrite),
                     pNode->GetOriginKey());
    }
}
