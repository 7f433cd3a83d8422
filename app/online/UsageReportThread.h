#pragma once
// The usage report: on the first start it notes the day in info.ini (private data folder); from
// the next day on each start sends one report until the server confirms it with
// "record_success", after which it never reports again. Nothing is shown to the user.
// Start-up owns the thread and does not wait for it; destroying the object ends a request in
// flight within a second.

#include "OnlineRequest.h"
#include "framework/CWorkerThread.h"

#include <atomic>

class UsageReportThread
{
public:
    // What one run did.
    enum class Result
    {
        NoLink,        // config.ini sets no SendInfoLink: no file touched, nothing sent
        NoFile,        // info.ini could not be made
        StartRecorded, // first start: StartTime written
        TooEarly,      // less than a whole day since StartTime
        AlreadySent,   // SendTime is set
        NotAnswered,   // no answer (or cancelled): tried again next start
        NotConfirmed,  // answered without "record_success": tried again next start
        Confirmed      // SendTime written
    };

    // strProgramFolder holds config.ini; pfnNow empty: the local time.
    UsageReportThread(QString strProgramFolder, OnlineRequest request, OnlineClock pfnNow = {});
    // Stop().
    ~UsageReportThread();

    // Runs Run on the worker; the caller goes on at once.
    void Start();
    bool IsRunning() const { return m_worker.IsRunning(); }
    // Cancels a request in flight and waits for the worker, pumping messages.
    void Stop() { m_worker.Stop(); }

    // The thread's body, callable on its own.
    Result Run(const std::atomic_bool& bCancel);
    // The report URL: SendInfoLink with os, osl, ver, guid, oemid, ver again, lang, chn, rgn, bu,
    // sendt in this order; empty when there is no link.
    QString BuildReportUrl(const QDate& today) const;

    const QString& GetInfoIniPath() const { return m_strInfoIni; }

private:
    QString m_strProgramFolder;
    OnlineRequest m_request;
    OnlineClock m_pfnNow;
    QString m_strInfoIni; // set by Run
    CWorkerThread m_worker;
};
