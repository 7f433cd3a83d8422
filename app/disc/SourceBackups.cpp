#include "SourceBackups.h"

#include "controls/ListTileDraw.h"
#include "framework/AppMessages.h"
#include "framework/WindowMessages.h"
#include "library/CDiscLibrary.h"
#include "media/ContentKeyCache.h"
#include "media/DiscEstimate.h"
#include "media/MediaItem.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <map>

QString BackupDiscsText(const QStringList& labels)
{
    if (labels.isEmpty())
        return {};
    const UINT nId = labels.size() == 1 ? IDS_BACKUP_ON_ONE_DISC : IDS_BACKUP_ON_DISCS;
    return os::LoadResString(nId)
        .replace(QLatin1String("%d"), QLocale().toString(labels.size()))
        .replace(QLatin1String("%s"), labels.join(QStringLiteral(", ")));
}

QString BackupCountText(int nOnDisc, int nFiles)
{
    if (nFiles <= 0)
        return {};
    QString strText = os::LoadResString(IDS_BACKUP_COUNT);
    const qsizetype nFirst = strText.indexOf(QLatin1String("%d"));
    if (nFirst < 0)
        return strText;
    strText.replace(nFirst, 2, QLocale().toString(nOnDisc));
    return strText.replace(QLatin1String("%d"), QLocale().toString(nFiles));
}

struct CSourceBackups::RUN
{
    std::vector<BACKUP_ITEM> items;
    std::vector<std::vector<size_t>> itemFiles; // per item: its files' indices
    QStringList files;
    std::vector<LIB_CONTENT_QUERY> queries; // per file
    std::vector<LIB_CONTENT_PLACES> places; // per file, as last answered
    std::map<qint64, QString> labels;
    std::vector<size_t> asked; // the files of the request in flight
    bool bKeysMade = false;
    std::atomic_bool bCancel{false};
};

namespace
{

bool IsMediaFile(INT nType)
{
    return nType == MEDIA_PHOTO || nType == MEDIA_VIDEO;
}

} // namespace

CSourceBackups::CSourceBackups(CDiscLibrary& library, ContentKeyCache& keys, Receiver fnReceive,
                               QObject* pParent)
    : QObject(pParent), m_library(library), m_keys(keys), m_fnReceive(std::move(fnReceive))
{
    AttachMessages(this);
}

CSourceBackups::~CSourceBackups()
{
    DetachMessages();
    Stop();
}

void CSourceBackups::Join()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CSourceBackups::Stop()
{
    if (m_pRun)
        m_pRun->bCancel = true;
    Join();
    m_pRun.reset();
    m_bRunning = false;
}

void CSourceBackups::Start(std::vector<BACKUP_ITEM> items)
{
    Stop();
    auto pRun = std::make_shared<RUN>();
    pRun->items = std::move(items);
    m_pRun = pRun;
    const WPARAM nRun = ++m_nRun;
    m_bRunning = true;
    m_worker = std::thread(
        [this, pRun, nRun]
        {
            RUN& run = *pRun;
            run.itemFiles.resize(run.items.size());
            for (size_t i = 0; i < run.items.size() && !run.bCancel; ++i)
            {
                const BACKUP_ITEM& item = run.items[i];
                QStringList files;
                if (IsMediaFile(item.nType))
                    files.append(item.strPath);
                else if (item.nType == MEDIA_FOLDER)
                    files = ListMediaFiles(item.strPath);
                else
                    files = item.members;
                for (const QString& strFile : files)
                {
                    run.itemFiles[i].push_back(size_t(run.files.size()));
                    run.files.append(strFile);
                    const QFileInfo info(strFile);
                    run.queries.push_back(LIB_CONTENT_QUERY{
                        ULONGLONG(std::max<qint64>(info.size(), 0)), m_keys.Peek(strFile)});
                }
            }
            if (run.bCancel)
                return;
            run.asked.resize(run.files.size());
            for (size_t i = 0; i < run.asked.size(); ++i)
                run.asked[i] = i;
            run.places.resize(run.files.size());
            PostMessage(this, WM_BACKUPS_LISTED, nRun);
        });
}

LRESULT CSourceBackups::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_BACKUPS_LISTED && message != WM_BACKUPS_KEYED)
        return CMessageTarget::WindowProc(message, wParam, lParam);
    if (!m_pRun || wParam != m_nRun)
        return 0;
    const std::shared_ptr<RUN> pRun = m_pRun;
    if (message == WM_BACKUPS_KEYED && pRun->asked.empty())
    {
        m_bRunning = false;
        Finish(pRun);
        return 0;
    }
    Ask(pRun);
    return 0;
}

void CSourceBackups::Ask(const std::shared_ptr<RUN>& pRun)
{
    std::vector<LIB_CONTENT_QUERY> queries;
    queries.reserve(pRun->asked.size());
    for (size_t i : pRun->asked)
        queries.push_back(pRun->queries[i]);
    m_library.FindPlaces(std::move(queries), this,
                         [this, pRun](bool bOk, const LIB_PLACES_ANSWER& answer)
                         {
                             if (pRun != m_pRun)
                                 return;
                             if (!bOk)
                             {
                                 // No library: nothing is known to be on a disc.
                                 m_bRunning = false;
                                 return;
                             }
                             OnAnswer(pRun, answer);
                         });
}

void CSourceBackups::OnAnswer(const std::shared_ptr<RUN>& pRun, const LIB_PLACES_ANSWER& answer)
{
    RUN& run = *pRun;
    for (size_t j = 0; j < run.asked.size() && j < answer.places.size(); ++j)
        run.places[run.asked[j]] = answer.places[j];
    for (const auto& [nDisc, strLabel] : answer.labels)
        run.labels[nDisc] = strLabel;

    std::vector<size_t> missing;
    if (!run.bKeysMade)
    {
        for (size_t i = 0; i < run.places.size(); ++i)
            if (run.places[i].bSizeOnDisc && run.queries[i].strKey.isEmpty())
                missing.push_back(i);
    }
    if (missing.empty())
        run.bKeysMade = true;
    Finish(pRun);
    // The receiver may have started another lookup.
    if (pRun != m_pRun)
        return;
    if (missing.empty())
    {
        m_bRunning = false;
        return;
    }
    run.bKeysMade = true;
    Join();
    m_worker = std::thread(
        [this, pRun, nRun = m_nRun, missing = std::move(missing)]
        {
            RUN& run = *pRun;
            std::vector<size_t> asked;
            for (size_t i : missing)
            {
                if (run.bCancel)
                    return;
                run.queries[i].strKey = m_keys.Get(run.files[i], &run.bCancel);
                if (!run.queries[i].strKey.isEmpty())
                    asked.push_back(i);
            }
            run.asked = std::move(asked);
            PostMessage(this, WM_BACKUPS_KEYED, nRun);
        });
}

void CSourceBackups::Finish(const std::shared_ptr<RUN>& pRun)
{
    const RUN& run = *pRun;
    std::vector<BACKUP_MARK> marks;
    marks.reserve(run.items.size());
    for (size_t i = 0; i < run.items.size(); ++i)
    {
        const BACKUP_ITEM& item = run.items[i];
        BACKUP_MARK mark;
        mark.nIndex = item.nIndex;
        mark.strPath = item.strPath;
        mark.nType = item.nType;
        mark.bFinal = run.bKeysMade;
        const std::vector<size_t>& files = run.itemFiles[i];
        if (IsMediaFile(item.nType))
        {
            if (!files.empty())
            {
                const std::vector<qint64>& discs = run.places[files.front()].discs;
                mark.nDiscs = int(discs.size());
                for (qint64 nDisc : discs)
                {
                    const auto it = run.labels.find(nDisc);
                    mark.labels.append(it != run.labels.end() ? it->second : QString());
                }
            }
        }
        else
        {
            mark.nFiles = int(files.size());
            mark.nOnDisc =
                int(std::count_if(files.begin(), files.end(),
                                  [&](size_t f) { return !run.places[f].discs.empty(); }));
        }
        marks.push_back(std::move(mark));
    }
    if (m_fnReceive)
        m_fnReceive(marks);
}

std::vector<BACKUP_FILE> CSourceBackups::Files() const
{
    std::vector<BACKUP_FILE> files;
    if (!m_pRun || m_bRunning || m_pRun->places.size() != size_t(m_pRun->files.size()))
        return files;
    const RUN& run = *m_pRun;
    QSet<QString> seen;
    for (size_t i = 0; i < run.items.size() && i < run.itemFiles.size(); ++i)
    {
        for (size_t f : run.itemFiles[i])
        {
            if (seen.contains(run.files[f]))
                continue;
            seen.insert(run.files[f]);
            files.push_back(BACKUP_FILE{run.files[f], run.queries[f].nSize,
                                        int(run.places[f].discs.size()),
                                        run.items[i].nType == MEDIA_FOLDER});
        }
    }
    return files;
}

// ---- Filling the next disc -------------------------------------------------------------------

namespace
{

// A directory record without its name, padded, with room for a system use field.
constexpr ULONGLONG kRecordBytes = 34 + 2 + 14;

} // namespace

DWORD FillBlocks(ULONGLONG nDataBlocks, int nFiles, qsizetype nNameChars)
{
    if (nFiles <= 0)
        return 0;
    // ISO 9660 names are short (8.3 and the version, 12 bytes), Joliet's the long ones in UCS-2.
    // Records never straddle a block, so an eighth and a block more are kept for the tails.
    const ULONGLONG nIso = ULONGLONG(nFiles) * (kRecordBytes + 12) + 2 * kRecordBytes;
    const ULONGLONG nJoliet =
        ULONGLONG(nFiles) * kRecordBytes + ULONGLONG(nNameChars) * 2 + 2 * kRecordBytes;
    const auto fnBlocks = [](ULONGLONG nBytes)
    { return ULONGLONG(disc::BlocksForBytes(nBytes + nBytes / 8 + disc::kSectorBytes)); };
    return disc::AddBlocks(DWORD(std::min<ULONGLONG>(nDataBlocks, 0xFFFFFFFFull)),
                           fnBlocks(nIso) + fnBlocks(nJoliet));
}

FILL_CHOICE ChooseNextDiscFill(std::vector<FILL_CANDIDATE> candidates, DWORD nFreeBlocks,
                               int nMinDiscs)
{
    std::erase_if(candidates,
                  [nMinDiscs](const FILL_CANDIDATE& c) { return c.nDiscs >= nMinDiscs; });
    std::sort(candidates.begin(), candidates.end(),
              [](const FILL_CANDIDATE& a, const FILL_CANDIDATE& b)
              {
                  const ULONGLONG nA = a.nDate ? a.nDate : ~0ull;
                  const ULONGLONG nB = b.nDate ? b.nDate : ~0ull;
                  return nA != nB ? nA < nB : a.strPath < b.strPath;
              });
    FILL_CHOICE choice;
    ULONGLONG nData = 0;
    qsizetype nNames = 0;
    size_t i = 0;
    for (; i < candidates.size(); ++i)
    {
        const FILL_CANDIDATE& c = candidates[i];
        const ULONGLONG nNextData =
            nData + disc::BlocksForBytes(c.nSize) + disc::NodeOverheadBlocks(0);
        const qsizetype nNextNames = nNames + QFileInfo(c.strPath).fileName().size();
        const DWORD nBlocks = FillBlocks(nNextData, int(i + 1), nNextNames);
        if (nBlocks > nFreeBlocks)
            break;
        nData = nNextData;
        nNames = nNextNames;
        choice.paths.append(c.strPath);
        choice.nBytes += c.nSize;
        choice.nBlocks = nBlocks;
    }
    for (; i < candidates.size(); ++i)
    {
        ++choice.nLeftFiles;
        choice.nLeftBytes += candidates[i].nSize;
    }
    return choice;
}
