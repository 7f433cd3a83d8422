#include "GalleryLibrary.h"

#include "disc/CLibraryDlg.h"
#include "library/CLibraryDatabase.h"
#include "media/ContentKeyCache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QTreeWidget>

#include "controls/CPngButtonWord.h"

namespace
{

QDateTime Day(int nYear, int nMonth, int nDay)
{
    return QDateTime(QDate(nYear, nMonth, nDay), QTime(11, 30), Qt::UTC);
}

QByteArray Thumbnail(const QColor& colour)
{
    QImage image(96, 72, QImage::Format_RGB32);
    QPainter dc(&image);
    QLinearGradient gradient(0, 0, 96, 72);
    gradient.setColorAt(0, colour.lighter(150));
    gradient.setColorAt(1, colour.darker(150));
    dc.fillRect(image.rect(), gradient);
    dc.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 70);
    return bytes;
}

LIB_FILE Photo(const QString& strPath, int nContent, const QDateTime& captured,
               const QColor& colour)
{
    LIB_FILE file;
    file.strPath = strPath;
    file.nSession = 1;
    file.nSize = 3000000ULL + ULONGLONG(nContent) * 7919;
    file.strKey = QStringLiteral("%1").arg(nContent, 32, 16, QLatin1Char('0'));
    file.modified = captured;
    file.captured = captured;
    file.thumbnail = Thumbnail(colour);
    return file;
}

LIB_DISC_CONTENT Disc(const QString& strId, const QString& strLabel, const QString& strMedium,
                      ULONGLONG nCapacity, std::vector<QDateTime> sessions,
                      std::vector<LIB_FILE> files)
{
    LIB_DISC_CONTENT content;
    content.disc.strDiscId = strId;
    content.disc.strLabel = strLabel;
    content.disc.strMedium = strMedium;
    content.disc.nCapacity = nCapacity;
    content.disc.lastSeen = sessions.back();
    for (size_t i = 0; i < sessions.size(); ++i)
        content.disc.sessions.push_back({int(i + 1), sessions[i]});
    content.files = std::move(files);
    return content;
}

LIB_CHECK Check(const QDateTime& date, double dSpeed, int nUnreadable)
{
    LIB_CHECK check;
    check.date = date;
    check.nGood = 480 - nUnreadable;
    check.nUnreadable = nUnreadable;
    check.stretches = {{0, 200000, dSpeed, false, true}};
    return check;
}

// The library file, made again for every picture.
QString MakeLibrary()
{
    const QString strFolder = QDir::temp().filePath(QStringLiteral("lumarch-gallery"));
    QDir().mkpath(strFolder);
    const QString strPath = strFolder + QStringLiteral("/library.sqlite");
    for (const QString& strSuffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(strPath + strSuffix);
    CLibraryDatabase db(strPath);
    if (db.Open() != LibraryState::Ready)
        return strPath;
    const LIB_FILE lake = Photo(QStringLiteral("/2024/07 Lake/IMG_4711.jpg"), 1, Day(2024, 7, 14),
                                QColor(60, 120, 190));
    const LIB_FILE boat = Photo(QStringLiteral("/2024/07 Lake/IMG_4712.jpg"), 2, Day(2024, 7, 14),
                                QColor(70, 150, 120));
    const LIB_FILE hills = Photo(QStringLiteral("/2023/10 Hills/IMG_3020.jpg"), 3, Day(2023, 10, 2),
                                 QColor(190, 120, 50));
    LIB_FILE video = Photo(QStringLiteral("/2024/07 Lake/MVI_4720.mp4"), 4, Day(2024, 7, 15),
                           QColor(40, 90, 160));
    video.nSize = 2870000000ULL;
    LIB_FILE lakeCopy = lake;
    lakeCopy.strPath = QStringLiteral("/Photos/Summer/IMG_4711.jpg");
    db.RecordDisc(Disc(QStringLiteral("g1"), QStringLiteral("Holidays 2024"),
                       QStringLiteral("DVD+R"), 4700372992ULL, {Day(2024, 8, 1), Day(2024, 9, 3)},
                       {lake, boat, video}));
    db.RecordDisc(Disc(QStringLiteral("g2"), QStringLiteral("Backup 7"), QStringLiteral("BD-R"),
                       25025314816ULL, {Day(2024, 9, 20)}, {lakeCopy, boat, hills, video}));
    db.RecordDisc(Disc(QStringLiteral("g3"), QStringLiteral("Autumn 2023"), QStringLiteral("CD-R"),
                       737280000ULL, {Day(2023, 11, 5)}, {hills}));
    db.RecordCheck(QStringLiteral("g1"), Check(Day(2024, 9, 4), 10.5, 0));
    db.RecordCheck(QStringLiteral("g1"), Check(Day(2025, 6, 1), 6.1, 3));
    db.RecordCheck(QStringLiteral("g2"), Check(Day(2025, 5, 2), 21.0, 0));
    db.RecordCheck(QStringLiteral("g3"), Check(Day(2023, 11, 6), 7.2, 0));
    return strPath;
}

// Handles the library's answers until bDone holds (two seconds at most).
template <class F>
void WaitFor(F bDone)
{
    QElapsedTimer timer;
    timer.start();
    while (!bDone() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

std::unique_ptr<QWidget> GalleryLibrary()
{
    auto* pLibrary = new CDiscLibrary(MakeLibrary());
    LIB_WINDOW_SETUP setup;
    setup.fnNow = [] { return Day(2025, 8, 20); };
    static ContentKeyCache s_keys; // Burn Again offered; never started here
    setup.pKeys = &s_keys;
    auto pDlg = std::make_unique<CLibraryDlg>(*pLibrary, -1, std::move(setup));
    pLibrary->setParent(pDlg.get());
    QTreeWidget* pDiscs = pDlg->GetDiscList();
    WaitFor(
        [&]
        {
            return pDiscs->topLevelItemCount() == 3 && !pDlg->Model().DiscRows().empty() &&
                   !pDiscs->topLevelItem(0)->text(CLibraryDlg::COL_ATTENTION).isEmpty();
        });
    if (pDiscs->topLevelItemCount() > 0)
        pDiscs->setCurrentItem(pDiscs->topLevelItem(0));
    WaitFor([&] { return pDlg->GetHistory()->topLevelItemCount() > 0; });
    pDlg->GetNameEdit()->setText(QStringLiteral("img_47"));
    pDlg->GetSearch()->click();
    WaitFor([&] { return pDlg->GetPhotoList()->topLevelItemCount() > 0; });
    if (QTreeWidgetItem* pFirst = pDlg->GetPhotoList()->topLevelItem(0))
    {
        pDlg->GetPhotoList()->setCurrentItem(pFirst);
        WaitFor([&] { return !pFirst->icon(CLibraryDlg::COL_PHOTO).isNull(); });
    }
    return pDlg;
}

std::unique_ptr<QWidget> GalleryNoLibrary()
{
    const QString strPath = MakeLibrary();
    {
        QFile file(strPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray(32768, 'x'));
    }
    auto* pLibrary = new CDiscLibrary(strPath);
    LIB_WINDOW_SETUP setup;
    setup.fnNow = [] { return Day(2025, 8, 20); };
    auto pDlg = std::make_unique<CLibraryDlg>(*pLibrary, -1, std::move(setup));
    pLibrary->setParent(pDlg.get());
    WaitFor([&] { return !pDlg->GetNoLibrary()->isHidden(); });
    return pDlg;
}
