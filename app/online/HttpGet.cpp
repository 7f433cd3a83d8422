/*
 * Fetches a URL with libcurl on the calling thread and returns the body, or nothing on failure or
 * cancel. The multi interface drives a single easy handle in short steps, checking the cancel flag
 * between them, while OnData collects bytes into an Answer up to kHttpAnswerLimit. Reaching past
 * that limit ends the transfer but still counts as success, with the body cut short.
 */
#include "HttpGet.h"

#include <curl/curl.h>

#include <memory>

namespace
{

struct Answer
{
    QByteArray data;
    // Tells the deliberate stop at the limit from a real write error, since libcurl reports both
    // as CURLE_WRITE_ERROR.
    bool bCapped = false;
};

size_t OnData(char* pData, size_t nSize, size_t nCount, void* pUser)
{
    auto* pAnswer = static_cast<Answer*>(pUser);
    const qsizetype nBytes = static_cast<qsizetype>(nSize * nCount);
    // With room for 100 bytes and 300 arriving, 100 are kept and 100 returned. A body that exactly
    // fills the limit is not capped.
    const qsizetype nRoom = kHttpAnswerLimit - pAnswer->data.size();
    if (nBytes > nRoom)
    {
        // Enough read: the short count makes libcurl end the transfer.
        pAnswer->data.append(pData, nRoom);
        pAnswer->bCapped = true;
        return static_cast<size_t>(nRoom);
    }
    pAnswer->data.append(pData, nBytes);
    return nSize * nCount;
}

void GlobalInit()
{
    // curl_global_init is not thread-safe; a function-local static runs it once.
    static const CURLcode s_init = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)s_init;
}

struct EasyDeleter
{
    void operator()(CURL* p) const { curl_easy_cleanup(p); }
};
struct MultiDeleter
{
    void operator()(CURLM* p) const { curl_multi_cleanup(p); }
};
struct ListDeleter
{
    void operator()(curl_slist* p) const { curl_slist_free_all(p); }
};

} // namespace

std::optional<QByteArray> HttpGet(const QString& strUrl, const std::atomic_bool& bCancel)
{
    GlobalInit();
    const std::unique_ptr<CURL, EasyDeleter> pEasy(curl_easy_init());
    // Declared after pEasy, so it is destroyed first; the header list below goes before both, when
    // no transfer is running any more.
    const std::unique_ptr<CURLM, MultiDeleter> pMulti(curl_multi_init());
    if (!pEasy || !pMulti)
        return std::nullopt;
    curl_slist* pHeaders = curl_slist_append(nullptr, "Cache-Control: no-cache");
    pHeaders = pHeaders ? curl_slist_append(pHeaders, "Pragma: no-cache") : nullptr;
    const std::unique_ptr<curl_slist, ListDeleter> headers(pHeaders);
    if (!headers)
        return std::nullopt;

    Answer answer;
    const QByteArray url = strUrl.toUtf8();
    CURL* e = pEasy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, so they are held to the same two protocols as the first address.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, kHttpConnectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &answer);
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The raw bytes as sent: no content decoding asked for.
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    if (curl_multi_add_handle(pMulti.get(), e) != CURLM_OK)
        return std::nullopt;

    // The multi loop instead of curl_easy_perform, so that a cancel ends even a request whose
    // server never answers.
    int nRunning = 1;
    bool bFailed = false;
    while (nRunning > 0)
    {
        if (bCancel)
        {
            bFailed = true;
            break;
        }
        if (curl_multi_perform(pMulti.get(), &nRunning) != CURLM_OK)
        {
            bFailed = true;
            break;
        }
        // Waits for socket activity but at most 100 ms, so the loop soon looks at bCancel again
        // even when the server is silent.
        if (nRunning > 0 && curl_multi_poll(pMulti.get(), nullptr, 0, 100, nullptr) != CURLM_OK)
        {
            bFailed = true;
            break;
        }
    }
    CURLcode nResult = CURLE_OK;
    int nQueued = 0;
    // curl_multi_perform reports only errors of the multi handle itself; the transfer's own result
    // arrives as a message, which must be read before the handle is removed.
    while (CURLMsg* pMsg = curl_multi_info_read(pMulti.get(), &nQueued))
    {
        if (pMsg->msg == CURLMSG_DONE)
            nResult = pMsg->data.result;
    }
    curl_multi_remove_handle(pMulti.get(), e);
    if (bFailed)
        return std::nullopt;
    // The transfer the short write ended stopped on purpose.
    if (nResult != CURLE_OK && !(nResult == CURLE_WRITE_ERROR && answer.bCapped))
        return std::nullopt;
    // The HTTP status plays no part: the body of a 404 page is returned like any other.
    return answer.data;
}
