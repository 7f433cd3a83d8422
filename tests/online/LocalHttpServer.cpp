/*
 * Serves HTTP on the loopback address from one background thread. Serve accepts connections one
 * after another and gives each to Handle, which reads the request head, records its target and,
 * unless the mode is Silent, sends the body. The test's thread and the server's share m_body and
 * m_requests under m_mutex, and m_cv wakes WaitForRequests after a new target. The destructor
 * stops the thread through m_bStop, which the waits check about every 20 ms.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace
{

// Port 0 lets the system choose a free port, and getsockname reads back which one. On failure the
// result is -1 and pnPort's target keeps its value.
int ListenOnLoopback(int* pnPort)
{
    const int nFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nFd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t nLen = sizeof(addr);
    if (::bind(nFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(nFd, 16) != 0 ||
        ::getsockname(nFd, reinterpret_cast<sockaddr*>(&addr), &nLen) != 0)
    {
        ::close(nFd);
        return -1;
    }
    *pnPort = ntohs(addr.sin_port);
    return nFd;
}

bool WaitReadable(int nFd, const std::atomic_bool& bStop)
{
    while (!bStop)
    {
        pollfd p{nFd, POLLIN, 0};
        const int n = ::poll(&p, 1, 20);
        if (n > 0)
            return true;
        if (n < 0)
            return false;
    }
    return false;
}

} // namespace

LocalHttpServer::LocalHttpServer(QByteArray body, Mode nMode)
    : m_nMode(nMode), m_body(std::move(body))
{
    m_nListen = ListenOnLoopback(&m_nPort);
    if (m_nListen >= 0)
        m_thread = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // The thread still polls the listening socket, so the socket is closed only after the join.
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_nListen >= 0)
        ::close(m_nListen);
}

QString LocalHttpServer::Url(const QString& strPath) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_nPort) + strPath;
}

void LocalHttpServer::SetBody(const QByteArray& body)
{
    const std::lock_guard lock(m_mutex);
    m_body = body;
}

QStringList LocalHttpServer::Requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

bool LocalHttpServer::WaitForRequests(int nCount, int nMs) const
{
    std::unique_lock lock(m_mutex);
    // The condition is checked before waiting, so requests that came earlier count too; a timeout
    // returns false.
    return m_cv.wait_for(lock, std::chrono::milliseconds(nMs),
                         [&] { return m_requests.size() >= nCount; });
}

QString LocalHttpServer::RefusedUrl(const QString& strPath)
{
    int nPort = 0;
    // Binding and closing at once leaves a port number that was free a moment ago.
    const int nFd = ListenOnLoopback(&nPort);
    if (nFd >= 0)
        ::close(nFd);
    return QStringLiteral("http://127.0.0.1:%1").arg(nPort) + strPath;
}

void LocalHttpServer::Serve()
{
    std::vector<int> held; // silent connections, closed when the server stops
    while (WaitReadable(m_nListen, m_bStop))
    {
        const int nFd = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (nFd < 0)
            continue;
        Handle(nFd);
        if (m_nMode == Mode::Silent)
            held.push_back(nFd);
        else
            ::close(nFd);
    }
    for (int nFd : held)
        ::close(nFd);
}

void LocalHttpServer::Handle(int nFd)
{
    QByteArray request;
    while (!request.contains("\r\n\r\n") && WaitReadable(nFd, m_bStop))
    {
        char buf[2048];
        const ssize_t n = ::recv(nFd, buf, sizeof(buf), 0);
        if (n <= 0)
            return;
        request.append(buf, n);
    }
    // "GET TARGET HTTP/1.1"
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    QByteArray body;
    {
        const std::lock_guard lock(m_mutex);
        m_requests << QString::fromLatin1(words.value(1));
        // A copy, so the lock is not held while sending and SetBody can't change an answer half
        // sent.
        body = m_body;
    }
    m_cv.notify_all();
    if (m_nMode == Mode::Silent)
        return;
    const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                              body;
    qsizetype nSent = 0;
    while (nSent < answer.size())
    {
        // send may take only a part of the answer. MSG_NOSIGNAL turns a closed connection into an
        // error instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(nFd, answer.constData() + nSent,
                                 static_cast<size_t>(answer.size() - nSent), MSG_NOSIGNAL);
        if (n <= 0)
            return; // the client stopped reading (the 4096-byte limit)
        nSent += n;
    }
}
