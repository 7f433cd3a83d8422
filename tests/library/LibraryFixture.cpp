#include "LibraryFixture.h"

#include <QCryptographicHash>

#include <set>

QString TestKey(int n)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Md5).toHex());
}

QDateTime TestDay(int nDay)
{
    return QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC).addDays(nDay);
}

LIB_FILE TestFile(const QString& strPath, int n, int nSession)
{
    LIB_FILE file;
    file.strPath = strPath;
    file.nSession = nSession;
    file.nSize = ULONGLONG(1000 + n);
    file.strKey = TestKey(n);
    file.modified = TestDay(n).addSecs(3600);
    file.captured = TestDay(n);
    file.thumbnail = QByteArray("thumb-") + QByteArray::number(n);
    return file;
}

LIB_DISC_CONTENT TestDisc(const QString& strId, const QString& strLabel,
                          std::vector<LIB_FILE> files)
{
    LIB_DISC_CONTENT content;
    content.disc.strDiscId = strId;
    content.disc.strLabel = strLabel;
    content.disc.strMedium = QStringLiteral("DVD+R");
    content.disc.nCapacity = 4700372992ULL;
    content.disc.lastSeen = TestDay(400);
    std::set<int> sessions;
    for (const LIB_FILE& file : files)
        sessions.insert(file.nSession);
    for (const int n : sessions)
        content.disc.sessions.push_back({n, TestDay(300 + n)});
    content.files = std::move(files);
    return content;
}

LIB_SEARCH TestSearch(const QString& strName, const QDateTime& from, const QDateTime& to,
                      int nLimit)
{
    LIB_SEARCH search;
    search.strName = strName;
    search.capturedFrom = from;
    search.capturedTo = to;
    search.nLimit = nLimit;
    return search;
}
