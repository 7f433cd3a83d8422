#pragma once
// One GET request the way the online services ask their server: a fresh answer (no cache), the
// proxy of the environment, a 300-second connect time-out, at most 4096 bytes of the answer
// read, only http and https (also on redirects), certificates checked on https.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

constexpr long kHttpConnectTimeoutMs = 300000;
constexpr qsizetype kHttpAnswerLimit = 4096;

// The first kHttpAnswerLimit bytes of the answer, whatever its status; nullopt when no answer
// came (no connection, refused, an error while reading) or bCancel became true, which ends the
// request within a tenth of a second.
std::optional<QByteArray> HttpGet(const QString& strUrl, const std::atomic_bool& bCancel);
