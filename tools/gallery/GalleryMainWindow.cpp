#include "GalleryMainWindow.h"

#include "CLumarchDlg.h"
#include "support/JpegFixture.h"
#include "controls/CListCtrlEx1.h"
#include "controls/ListEntry.h"
#include "framework/WindowMessages.h"
#include "library/CLibraryDatabase.h"
#include "media/ContentKey.h"
#include "res/ResourceIds.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

namespace
{

struct GALLERY_PHOTO
{
    const char* pszPath;  // below the pictures folder
    const char* pszTaken; // EXIF DateTimeOriginal
    QRgb rgbSky;
    QRgb rgbGround;
};

constexpr GALLERY_PHOTO s_photos[] = {
    {"Holidays 2012/Beach at dawn.jpg", "2012:07:14 06:10:00", 0xFA'B4'5A, 0x3C'78'C8},
    {"Holidays 2012/Harbour.jpg", "2012:07:15 18:40:00", 0x1E'3C'6E, 0xC8'DC'F0},
    {"Garden/Roses.jpg", "2013:06:02 10:00:00", 0xA0'C8'F0, 0xC0'30'40},
    {"Market day in the old town.jpg", "2013:09:21 11:30:00", 0xFA'E6'78, 0xC8'3C'32},
    {"Forest.jpg", "2013:10:05 15:00:00", 0x96'C8'5A, 0x14'5A'28},
    {"Lighthouse.jpg", "2014:03:30 19:20:00", 0x28'32'5A, 0xF0'F0'FA},
    {"Portrait.jpg", "2014:05:11 12:00:00", 0xE6'C8'AA, 0x78'50'3C},
    {"Snow.jpg", "2014:12:27 09:45:00", 0xDC'E6'F5, 0x78'8C'AA},
};

// A landscape (a portrait for "Portrait") with a sun, saved as a JPEG whose EXIF block carries
// the capture date.
bool SavePhoto(const QString& strPath, const GALLERY_PHOTO& photo, int nIndex)
{
    const bool bPortrait = QString::fromLatin1(photo.pszPath).contains(QLatin1String("Portrait"));
    QImage image(bPortrait ? 480 : 640, bPortrait ? 640 : 480, QImage::Format_RGB32);
    QPainter dc(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(photo.rgbSky));
    sky.setColorAt(1, QColor(photo.rgbGround).lighter(150));
    dc.fillRect(image.rect(), sky);
    dc.setPen(Qt::NoPen);
    dc.setBrush(QColor(photo.rgbSky).lighter(140));
    dc.drawEllipse(QPoint(image.width() * (nIndex + 2) / 11, image.height() / 3), 70, 70);
    dc.setBrush(QColor(photo.rgbGround));
    dc.drawRect(0, image.height() * 3 / 4, image.width(), image.height() / 4);
    dc.end();

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 85))
        return false;
    fixture::ExifBlock exif(false);
    const INT nSub = exif.AddDirectory();
    exif.AddAscii(nSub, 0x9003, photo.pszTaken);
    exif.LinkSubDirectory(0, 0x8769, nSub);
    // The encoder's file after its start-of-image marker.
    return fixture::JpegFile().Exif(exif).Raw(jpeg.mid(2)).Save(strPath);
}

// The pictures folder outlives the window that lists it: a base constructed first and
// destroyed last.
class PicturesFolder
{
protected:
    // The window makes its library as it is made: the home's data folder is its place from here
    // until the window has shown its folder (RestoreDataHome). With bLibrary the library holds
    // two discs (MakeLibrary).
    explicit PicturesFolder(bool bLibrary) : m_savedData(qgetenv("XDG_DATA_HOME"))
    {
        const QString strPictures = m_home.path() + QStringLiteral("/Pictures");
        for (size_t i = 0; i < std::size(s_photos); ++i)
        {
            const QString strPath =
                strPictures + QLatin1Char('/') + QString::fromUtf8(s_photos[i].pszPath);
            QDir().mkpath(strPath.section(QLatin1Char('/'), 0, -2));
            SavePhoto(strPath, s_photos[i], static_cast<int>(i));
        }
        // The start-up folder is the XDG pictures folder of the configuration the window reads.
        QDir().mkpath(m_home.path() + QStringLiteral("/.config"));
        QFile dirs(m_home.path() + QStringLiteral("/.config/user-dirs.dirs"));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(strPictures) + "\"\n");
        qputenv("XDG_DATA_HOME", QFile::encodeName(Home() + QStringLiteral("/.local/share")));
        if (bLibrary)
            MakeLibrary();
    }
    void RestoreDataHome() const
    {
        if (m_savedData.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_savedData);
    }
    QString Home() const { return m_home.path(); }
    // A library in the home's data folder: "Holidays 2024" with the holiday photos, the market
    // and the forest; "Backup 7" with the beach and the forest again.
    void MakeLibrary() const
    {
        const QString strFolder = m_home.path() + QStringLiteral("/.local/share/Lumarch");
        QDir().mkpath(strFolder);
        CLibraryDatabase db(strFolder + QStringLiteral("/library.sqlite"));
        if (db.Open() != LibraryState::Ready)
            return;
        const auto fnDisc = [&](const QString& strId, const QString& strLabel,
                                std::initializer_list<const char*> paths)
        {
            LIB_DISC_CONTENT content;
            content.disc.strDiscId = strId;
            content.disc.strLabel = strLabel;
            content.disc.strMedium = QStringLiteral("DVD+R");
            content.disc.nCapacity = 4'700'372'992ULL;
            content.disc.lastSeen = QDateTime::currentDateTimeUtc();
            content.disc.sessions.push_back({1, QDateTime::currentDateTimeUtc()});
            for (const char* pszPath : paths)
            {
                const QString strPath =
                    m_home.path() + QStringLiteral("/Pictures/") + QString::fromUtf8(pszPath);
                LIB_FILE file;
                file.strPath = QLatin1Char('/') + QString::fromUtf8(pszPath);
                file.nSession = 1;
                file.nSize = ULONGLONG(QFileInfo(strPath).size());
                file.strKey = ContentKey(strPath);
                content.files.push_back(std::move(file));
            }
            db.RecordDisc(content);
        };
        fnDisc(QStringLiteral("gallery-1"), QStringLiteral("Holidays 2024"),
               {"Holidays 2012/Beach at dawn.jpg", "Holidays 2012/Harbour.jpg",
                "Market day in the old town.jpg", "Forest.jpg"});
        fnDisc(QStringLiteral("gallery-2"), QStringLiteral("Backup 7"),
               {"Holidays 2012/Beach at dawn.jpg", "Forest.jpg"});
    }

private:
    QTemporaryDir m_home;
    QByteArray m_savedData;
};

class GalleryMainDlg : private PicturesFolder, public CLumarchDlg
{
public:
    GalleryMainDlg(const CSkinImageSet* pImages, MainWindowView nView)
        : PicturesFolder(nView == MainWindowView::BACKUPS), CLumarchDlg(pImages)
    {
    }

    // Shows the window with XDG_CONFIG_HOME pointing at the generated configuration, so that
    // start-up opens the generated pictures folder, then puts the source pane in nView.
    void ShowIn(MainWindowView nView)
    {
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home() + QStringLiteral("/.config")));
        show();
        if (savedConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
        Settle();
        RestoreDataHome();
        if (nView == MainWindowView::TIMELINE)
            PostCommand(this, ID_TIMELINE_ALL_YEARS, 0);
        else if (nView == MainWindowView::REPORT)
            PostCommand(this, IDC_SOURCE_REPORT);
        Settle();
        if (nView == MainWindowView::COMPILATION)
            AddSourceItems();
    }

private:
    // Every item of the source pane checked and added, as the arrow button does.
    void AddSourceItems()
    {
        CListCtrlEx1* pSource = GetSourceList();
        for (int i = 0; i < pSource->GetItemCount(); ++i)
        {
            ListEntry* pEntry = pSource->GetEntry(i);
            if (pSource->HasCheckBox(*pEntry))
                pSource->SetCheckState(pEntry, CHECK_FULL);
        }
        PostCommand(this, IDC_ADD_TO_ALBUM);
        const QDeadlineTimer deadline(5000);
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        while ((GetDestList()->GetItemCount() == 0 || IsDestFilling() ||
                GetDestList()->IsPreparing()) &&
               !deadline.hasExpired());
        Settle();
    }

    // Until the pane is filled and its tiles are drawn (five seconds at most).
    void Settle()
    {
        const QDeadlineTimer deadline(5000);
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        while ((IsSourceFilling() || IsCheckingPlace() || IsLookingUpBackups() ||
                GetSourceList()->IsPreparing()) &&
               !deadline.hasExpired());
    }
};

} // namespace

std::unique_ptr<QWidget> GalleryMainWindow(const CSkinImageSet* pImages, MainWindowView nView)
{
    auto pDlg = std::make_unique<GalleryMainDlg>(pImages, nView);
    pDlg->ShowIn(nView);
    return pDlg;
}
