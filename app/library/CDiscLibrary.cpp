#include "CDiscLibrary.h"

#include "DiscRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>

QString CDiscLibrary::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Lumarch/library.sqlite");
}

CDiscLibrary::CDiscLibrary(QString strPath, int nBusyTimeoutMs, int nRetryMs, QObject* pParent)
    : QObject(pParent), m_strPath(std::move(strPath)), m_nBusyTimeoutMs(nBusyTimeoutMs),
      m_nRetryMs(nRetryMs), m_thread([this] { Run(); })
{
}

CDiscLibrary::~CDiscLibrary()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CDiscLibrary::Post(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void CDiscLibrary::Run()
{
    // Qt SQL's connection belongs to the thread that made it: it lives and dies here.
    CLibraryDatabase db(m_strPath, m_nBusyTimeoutMs);
    db.Open();
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    ReportState(db);
    for (;;)
    {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_bStop || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // A library another program held, or whose folder could not be written, may be usable
        // again (and a damaged one replaced). Not at every request: each opening of a locked
        // file waits for the lock, and the requests behind it would wait too.
        if (db.State() != LibraryState::Ready && sinceOpen.elapsed() >= m_nRetryMs)
        {
            db.Open();
            sinceOpen.restart();
        }
        job(db);
        ReportState(db);
    }
}

void CDiscLibrary::ReportState(const CLibraryDatabase& db)
{
    if (db.State() == m_nReported)
        return;
    m_nReported = db.State();
    const LibraryState nState = db.State();
    const QString strMessage = db.Message();
    Hand(
        [this, nState, strMessage]
        {
            m_nState = nState;
            m_strMessage = strMessage;
            emit StateChanged(nState, strMessage);
        });
}

namespace
{
QEvent::Type ReplyEventType()
{
    static const QEvent::Type s_type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return s_type;
}
} // namespace

void CDiscLibrary::Hand(std::function<void()> fnReply)
{
    const std::lock_guard lock(m_mutex);
    m_replies.push_back(std::move(fnReply));
    // Posted under the lock, which event() takes before it looks at the event.
    QCoreApplication::postEvent(this, new QEvent(ReplyEventType()));
}

bool CDiscLibrary::event(QEvent* pEvent)
{
    // One reply per event, in the order handed: a reply whose callback runs a nested loop lets
    // the next one through in that loop, and a library destroyed by a callback is not touched
    // after it.
    std::function<void()> fnReply;
    {
        const std::lock_guard lock(m_mutex);
        if (pEvent->type() != ReplyEventType())
            return QObject::event(pEvent);
        if (m_replies.empty())
            return true;
        fnReply = std::move(m_replies.front());
        m_replies.pop_front();
    }
    fnReply();
    return true;
}

template <class T>
void CDiscLibrary::Reply(quint64 nTicket, Answer<T> fnAnswer, std::optional<T> result)
{
    // Delivered through this object, which lives on the asker's thread and outlives the worker;
    // the context is looked at only there.
    Hand(
        [this, nTicket, fnAnswer = std::move(fnAnswer), result = std::move(result)]
        {
            const auto it = m_contexts.find(nTicket);
            const bool bLive = it != m_contexts.end() && it->second;
            if (it != m_contexts.end())
                m_contexts.erase(it);
            if (bLive && fnAnswer)
                fnAnswer(result.has_value(), result ? *result : T{});
        });
}

template <class T, class F>
void CDiscLibrary::Ask(QObject* pContext, Answer<T> fnAnswer, F fnWork)
{
    // The QPointer is made here, on the asker's thread, while the context surely lives.
    const quint64 nTicket = ++m_nNextTicket;
    m_contexts.emplace(nTicket, QPointer<QObject>(pContext));
    Post(
        [this, nTicket, fnAnswer = std::move(fnAnswer),
         fnWork = std::move(fnWork)](CLibraryDatabase& db) mutable
        {
            std::optional<T> result;
            if (db.State() == LibraryState::Ready)
                result = fnWork(db);
            Reply<T>(nTicket, std::move(fnAnswer), std::move(result));
        });
}

void CDiscLibrary::RecordDisc(LIB_DISC_CONTENT content, QObject* pContext, Answer<QString> fnAnswer)
{
    Ask<QString>(pContext, std::move(fnAnswer),
                 [content = std::move(content)](CLibraryDatabase& db) -> std::optional<QString>
                 {
                     QString strId = db.RecordDisc(content);
                     return strId.isEmpty() ? std::nullopt : std::optional<QString>(strId);
                 });
}

namespace
{
// A change's answer: bOk only when it was kept.
std::optional<bool> Kept(bool bDone)
{
    return bDone ? std::optional<bool>(true) : std::nullopt;
}
} // namespace

void CDiscLibrary::AddSession(QString strDiscId, LIB_SESSION session, std::vector<LIB_FILE> files,
                              QObject* pContext, Answer<bool> fnAnswer)
{
    Ask<bool>(pContext, std::move(fnAnswer),
              [strDiscId = std::move(strDiscId), session, files = std::move(files)](
                  CLibraryDatabase& db) { return Kept(db.AddSession(strDiscId, session, files)); });
}

void CDiscLibrary::MarkErased(QString strDiscId, QObject* pContext, Answer<bool> fnAnswer)
{
    Ask<bool>(pContext, std::move(fnAnswer),
              [strDiscId = std::move(strDiscId)](CLibraryDatabase& db)
              { return Kept(db.MarkErased(strDiscId)); });
}

void CDiscLibrary::RecordCheck(QString strDiscId, LIB_CHECK check, QObject* pContext,
                               Answer<bool> fnAnswer)
{
    Ask<bool>(pContext, std::move(fnAnswer),
              [strDiscId = std::move(strDiscId), check = std::move(check)](CLibraryDatabase& db)
              { return Kept(db.RecordCheck(strDiscId, check)); });
}

void CDiscLibrary::RestoreFromRecord(LIB_RECORD record, QObject* pContext, Answer<bool> fnAnswer)
{
    Ask<bool>(pContext, std::move(fnAnswer),
              [record = std::move(record)](CLibraryDatabase& db)
              { return Kept(db.RestoreFromRecord(record)); });
}

void CDiscLibrary::FindPlaces(std::vector<LIB_CONTENT_QUERY> queries, QObject* pContext,
                              Answer<LIB_PLACES_ANSWER> fnAnswer)
{
    Ask<LIB_PLACES_ANSWER>(pContext, std::move(fnAnswer),
                           [queries = std::move(queries)](CLibraryDatabase& db)
                           { return db.FindPlaces(queries); });
}

void CDiscLibrary::Search(LIB_SEARCH search, QObject* pContext,
                          Answer<std::vector<LIB_FOUND>> fnAnswer)
{
    Ask<std::vector<LIB_FOUND>>(pContext, std::move(fnAnswer),
                                [search = std::move(search)](CLibraryDatabase& db)
                                { return db.Search(search); });
}

void CDiscLibrary::ListDiscs(QObject* pContext, Answer<std::vector<LIB_DISC_SUMMARY>> fnAnswer)
{
    Ask<std::vector<LIB_DISC_SUMMARY>>(pContext, std::move(fnAnswer),
                                       [](CLibraryDatabase& db) { return db.ListDiscs(); });
}

void CDiscLibrary::DiscAges(QDateTime checkedBefore, QObject* pContext,
                            Answer<std::vector<LIB_DISC_AGE>> fnAnswer)
{
    Ask<std::vector<LIB_DISC_AGE>>(pContext, std::move(fnAnswer),
                                   [checkedBefore](CLibraryDatabase& db)
                                   { return db.DiscAges(checkedBefore); });
}

void CDiscLibrary::MakeRecord(QObject* pContext, Answer<LIB_RECORD> fnAnswer)
{
    Ask<LIB_RECORD>(pContext, std::move(fnAnswer),
                    [](CLibraryDatabase& db) { return db.MakeRecord(); });
}

void CDiscLibrary::Disc(QString strDiscId, QObject* pContext, Answer<LIB_DISC_CONTENT> fnAnswer)
{
    Ask<LIB_DISC_CONTENT>(pContext, std::move(fnAnswer),
                          [strDiscId = std::move(strDiscId)](CLibraryDatabase& db)
                          { return db.Disc(strDiscId); });
}

void CDiscLibrary::SessionLibraryRecord(LIB_DISC disc, LIB_SESSION session,
                                        std::vector<LIB_FILE> files, ULONGLONG nFreeBytes,
                                        QObject* pContext, Answer<QByteArray> fnAnswer)
{
    Ask<QByteArray>(pContext, std::move(fnAnswer),
                    [disc = std::move(disc), session, files = std::move(files),
                     nFreeBytes](CLibraryDatabase& db) -> std::optional<QByteArray>
                    {
                        std::optional<LIB_RECORD> record = db.MakeRecord();
                        if (!record)
                            return std::nullopt;
                        AddSessionToRecord(*record, disc, session, files);
                        return LibraryRecordForDisc(*record, disc.strDiscId, nFreeBytes);
                    });
}
