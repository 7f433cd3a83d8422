#pragma once
// The disc library as the program uses it: the database on a worker thread of its own, asked
// by requests that return at once and answered on the asker's thread. Ask from the thread that
// made this object; an answer goes to its callback there unless pContext is gone by then.
// A library that cannot be used answers every request with bOk false ("no library") and says
// why through StateChanged; nothing else waits for it.

#include "CLibraryDatabase.h"
#include "LibraryTypes.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

class CDiscLibrary : public QObject
{
    Q_OBJECT

public:
    template <class T>
    using Answer = std::function<void(bool bOk, const T& value)>;

    // $XDG_DATA_HOME/Lumarch/library.sqlite
    static QString DefaultPath();

    // nBusyTimeoutMs: how long a request waits for another program's lock on the file;
    // nRetryMs: how soon after a failed opening the next request tries again (until then
    // requests are answered at once).
    explicit CDiscLibrary(QString strPath = DefaultPath(), int nBusyTimeoutMs = 2000,
                          int nRetryMs = 5000, QObject* pParent = nullptr);
    // Requests already made are carried out (their answers are dropped) before it returns.
    ~CDiscLibrary() override;

    // As last reported by the worker; Closed until its first answer.
    LibraryState State() const { return m_nState; }
    QString Message() const { return m_strMessage; }

    void RecordDisc(LIB_DISC_CONTENT content, QObject* pContext, Answer<QString> fnAnswer);
    void AddSession(QString strDiscId, LIB_SESSION session, std::vector<LIB_FILE> files,
                    QObject* pContext, Answer<bool> fnAnswer);
    void MarkErased(QString strDiscId, QObject* pContext, Answer<bool> fnAnswer);
    void RecordCheck(QString strDiscId, LIB_CHECK check, QObject* pContext, Answer<bool> fnAnswer);
    void RestoreFromRecord(LIB_RECORD record, QObject* pContext, Answer<bool> fnAnswer);

    void FindPlaces(std::vector<LIB_CONTENT_QUERY> queries, QObject* pContext,
                    Answer<LIB_PLACES_ANSWER> fnAnswer);
    void Search(LIB_SEARCH search, QObject* pContext, Answer<std::vector<LIB_FOUND>> fnAnswer);
    void ListDiscs(QObject* pContext, Answer<std::vector<LIB_DISC_SUMMARY>> fnAnswer);
    void DiscAges(QDateTime checkedBefore, QObject* pContext,
                  Answer<std::vector<LIB_DISC_AGE>> fnAnswer);
    void MakeRecord(QObject* pContext, Answer<LIB_RECORD> fnAnswer);
    // The library record a session being burned carries (LibraryRecordForDisc), with that
    // session in it: disc as the burn writes it, nFreeBytes the room the disc has left.
    void SessionLibraryRecord(LIB_DISC disc, LIB_SESSION session, std::vector<LIB_FILE> files,
                              ULONGLONG nFreeBytes, QObject* pContext, Answer<QByteArray> fnAnswer);
    // One disc with its files, thumbnails and checks; bOk false too when it is not known.
    void Disc(QString strDiscId, QObject* pContext, Answer<LIB_DISC_CONTENT> fnAnswer);

signals:
    void StateChanged(LibraryState nState, const QString& strMessage);

protected:
    // Takes one reply of the worker's; other events as any object.
    bool event(QEvent* pEvent) override;

private:
    using Job = std::function<void(CLibraryDatabase&)>;
    void Post(Job job);
    void Run();
    // On the worker: queues fnReply to run on the asker's thread and posts an event that wakes
    // that thread. The queue under m_mutex carries the data, not the event: Qt's event queue
    // hands it over behind a lock ThreadSanitizer does not see.
    void Hand(std::function<void()> fnReply);
    // On the worker: hands the result to the asker's thread, for the request nTicket.
    template <class T>
    void Reply(quint64 nTicket, Answer<T> fnAnswer, std::optional<T> result);
    template <class T, class F>
    void Ask(QObject* pContext, Answer<T> fnAnswer, F fnWork);
    void ReportState(const CLibraryDatabase& db);

    const QString m_strPath;
    const int m_nBusyTimeoutMs;
    const int m_nRetryMs;
    LibraryState m_nState = LibraryState::Closed;
    QString m_strMessage;

    // The askers' contexts by request: a QPointer is made, read and dropped on its object's
    // thread only, so the worker carries the ticket instead. The asker's thread's alone.
    std::unordered_map<quint64, QPointer<QObject>> m_contexts;
    quint64 m_nNextTicket = 0;
    // Under m_mutex: the worker's replies, one posted event each.
    std::deque<std::function<void()>> m_replies;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;                          // under m_mutex
    bool m_bStop = false;                            // under m_mutex
    LibraryState m_nReported = LibraryState::Closed; // worker only
    std::thread m_thread;                            // last: started once everything above exists
};
