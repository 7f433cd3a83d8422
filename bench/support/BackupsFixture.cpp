#include "BackupsFixture.h"

#include "library/CLibraryDatabase.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>

QByteArray BackupContent(int n)
{
    const QByteArray seed = QByteArray::number(n) + ' ';
    QByteArray data;
    const int nSize = 700 + n % 7000;
    while (data.size() < nSize)
        data += seed;
    data.truncate(nSize);
    return data;
}

bool MakeBackupLibrary(const QString& strPath)
{
    CLibraryDatabase db(strPath);
    if (db.Open() != LibraryState::Ready)
        return false;
    for (int nDisc = 0; nDisc < kBackupDiscs; ++nDisc)
    {
        LIB_DISC_CONTENT content;
        content.disc.strDiscId = QStringLiteral("disc-%1").arg(nDisc);
        content.disc.strLabel = QStringLiteral("Photos %1").arg(nDisc + 1);
        content.disc.strMedium = QStringLiteral("BD-R");
        content.disc.nCapacity = 25'025'314'816ULL;
        content.disc.sessions.push_back({1, QDateTime::currentDateTimeUtc()});
        for (int i = 0; i < kBackupPhotosPerDisc; ++i)
        {
            const int n = nDisc * kBackupPhotosPerDisc + i;
            const QByteArray data = BackupContent(n);
            LIB_FILE file;
            file.strPath = QStringLiteral("/IMG_%1.JPG").arg(n, 6, 10, QLatin1Char('0'));
            file.nSession = 1;
            file.nSize = ULONGLONG(data.size());
            file.strKey = QString::fromLatin1(
                QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
            content.files.push_back(std::move(file));
        }
        if (db.RecordDisc(content).isEmpty())
            return false;
    }
    return true;
}

bool MakeBackupFolder(const QString& strFolder, QStringList* pPaths)
{
    if (!QDir().mkpath(strFolder))
        return false;
    for (int i = 0; i < kBackupFolderOnDisc + kBackupFolderNew; ++i)
    {
        const int n = i < kBackupFolderOnDisc ? i * 6 : 1'000'000 + i;
        const QString strPath =
            strFolder + QStringLiteral("/P%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(BackupContent(n)) < 0)
            return false;
        if (pPaths)
            pPaths->append(strPath);
    }
    return true;
}
