#pragma once
// A small HTTP server for the online tests on 127.0.0.1 (never any other address), on a port of
// its own, answering every request from its own thread. It records the request targets and
// answers with a fixed body, or holds the connection without a word.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class LocalHttpServer
{
public:
    enum class Mode
    {
        Answer, // "200 OK" with the body
        Silent  // reads the request, then says nothing until the server stops
    };

    explicit LocalHttpServer(QByteArray body = "no", Mode nMode = Mode::Answer);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool IsListening() const { return m_nListen >= 0; }
    // "http://127.0.0.1:PORT" + strPath.
    QString Url(const QString& strPath) const;
    void SetBody(const QByteArray& body);

    // The request targets ("/zel_redirect.asp?str=...") in arrival order.
    QStringList Requests() const;
    // Waits up to nMs for at least nCount requests.
    bool WaitForRequests(int nCount, int nMs) const;

    // A URL whose port nobody listens on: connecting is refused.
    static QString RefusedUrl(const QString& strPath);

private:
    void Serve();
    void Handle(int nFd);

    int m_nListen = -1;
    int m_nPort = 0;
    Mode m_nMode;
    std::atomic_bool m_bStop{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    QByteArray m_body;
    QStringList m_requests;
    std::thread m_thread;
};
