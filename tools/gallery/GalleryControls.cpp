/*
 * Builds sample windows for the photo list, as thumbnails and as a report, and for the path bar
 * with its drop-down. For the lists, PhotoHost paints seven JPEG files into a temporary folder,
 * and FillList turns that folder into entries with a selection and check marks. The list is a
 * child of the host, so window, list and files go together. The thumbnail view also runs the event
 * loop until its tiles are ready. The caller owns the returned window.
 */
#include "GalleryControls.h"

#include "CMenuEx.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CPathNavBar.h"
#include "media/MediaCache.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace
{

// Holds the generated photo folder for as long as the window shows it.
class PhotoHost : public QWidget
{
public:
    PhotoHost()
    {
        const char* const names[] = {
            "Beach at dawn.jpg", "Harbour.jpg",    "Market day in the old town.jpg",
            "Forest.jpg",        "Lighthouse.jpg", "Portrait.jpg",
            "Snow.jpg"};
        const QColor colours[][2] = {{QColor(250, 180, 90), QColor(60, 120, 200)},
                                     {QColor(30, 60, 110), QColor(200, 220, 240)},
                                     {QColor(200, 60, 50), QColor(250, 230, 120)},
                                     {QColor(20, 90, 40), QColor(150, 200, 90)},
                                     {QColor(240, 240, 250), QColor(40, 50, 90)},
                                     {QColor(120, 80, 60), QColor(230, 200, 170)},
                                     {QColor(220, 230, 245), QColor(120, 140, 170)}};
        // Made before the loop, since QImage::save does not create folders. The first two photos
        // go in here, which leaves one folder and five photos at the top level.
        QDir(m_dir.path()).mkpath(QStringLiteral("Holidays 2012"));
        for (int i = 0; i < 7; ++i)
        {
            // Index 5 is the one upright picture, 480 by 640, so the list has both orientations to
            // show.
            const bool bPortrait = i == 5;
            QImage photo(bPortrait ? 480 : 640, bPortrait ? 640 : 480, QImage::Format_RGB32);
            QPainter dc(&photo);
            QLinearGradient sky(0, 0, 0, photo.height());
            sky.setColorAt(0, colours[i][1]);
            sky.setColorAt(1, colours[i][0]);
            dc.fillRect(photo.rect(), sky);
            dc.setBrush(colours[i][0].lighter(130));
            dc.setPen(Qt::NoPen);
            // The disc moves right by a tenth of the width from photo to photo: x is 128 for the
            // first and 512 for the last, both 640 wide.
            dc.drawEllipse(QPoint(photo.width() * (i + 2) / 10, photo.height() / 3), 70, 70);
            dc.setBrush(colours[i][1].darker(160));
            // Fills the bottom quarter: in a photo 480 high it starts at 360 and is 120 high.
            dc.drawRect(0, photo.height() * 3 / 4, photo.width(), photo.height() / 4);
            // Painting is finished before the image is read for saving.
            dc.end();
            const QString strDir =
                i < 2 ? m_dir.path() + QStringLiteral("/Holidays 2012") : m_dir.path();
            photo.save(strDir + QLatin1Char('/') + QLatin1String(names[i]), "JPEG", 85);
        }
    }
    QString Folder() const { return m_dir.path(); }

private:
    // Deletes the folder and its files when the host goes. As a member it is destroyed before the
    // QWidget base deletes the child list.
    QTemporaryDir m_dir;
};

CListCtrlEx1* FillList(PhotoHost* pHost)
{
    // The host, as parent, deletes the list; callers only borrow the pointer.
    auto* pList = new CListCtrlEx1(0, pHost);
    pList->SetDlgCtrlID(1008);
    QDir dir(pHost->Folder());
    // The sorting fixes the indexes used below: 0 is the folder, 1 Forest.jpg, 2 Lighthouse.jpg.
    // Renaming a photo can therefore move the selection and the check marks to other entries.
    const QFileInfoList infos = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                                  QDir::DirsFirst | QDir::Name);
    for (const QFileInfo& info : infos)
    {
        const INT nType = info.isDir() ? MEDIA_FOLDER : MEDIA_PHOTO;
        pList->InsertEntry(-1, info.filePath(), GetOrCreate(info.filePath(), nType));
    }
    pList->SetSelection({2});
    pList->SetCheckState(1, CHECK_FULL);
    // The folder is shown partly checked, next to a fully checked photo and a selected one, so one
    // picture covers these states.
    pList->SetCheckState(0, CHECK_PARTLY);
    return pList;
}

void WaitForTiles(CListCtrlEx1* pList)
{
    // Gives up after five seconds, so a list that stays busy delays the gallery but cannot hang
    // it; the picture then shows whatever is ready.
    const QDeadlineTimer deadline(5000);
    while (pList->IsPreparing() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

std::unique_ptr<QWidget> GalleryListThumbnails()
{
    auto pHost = std::make_unique<PhotoHost>();
    pHost->resize(400, 420);
    CListCtrlEx1* pList = FillList(pHost.get());
    pList->setGeometry(pHost->rect());
    // Shown here already, so that the wait runs with the list on screen at its final size.
    pHost->show();
    WaitForTiles(pList);
    return pHost;
}

std::unique_ptr<QWidget> GalleryListReport()
{
    auto pHost = std::make_unique<PhotoHost>();
    pHost->resize(480, 260);
    CListCtrlEx1* pList = FillList(pHost.get());
    // Titles and widths pair up by position: type gets 48, name 240 and date 120. The widths add
    // up to 464, which fits the 480 of the host.
    pList->GetHeaderCtrl()->SetColumns({QString(), QString(), os::LoadResString(IDS_COLUMN_TYPE),
                                        QString(), os::LoadResString(IDS_COLUMN_NAME),
                                        os::LoadResString(IDS_COLUMN_DATE)},
                                       {0, 28, 48, 28, 240, 120});
    pList->GetHeaderCtrl()->SetSortKey(-5);
    pList->SetView(CListCtrlEx1::VIEW_REPORT);
    pList->setGeometry(pHost->rect());
    return pHost;
}

std::unique_ptr<QWidget> GalleryPathBarMenu()
{
    // The drop-down is a popup of its own; the gallery shows it drawn below the bar.
    auto pHost = std::make_unique<QWidget>();
    pHost->setStyleSheet(QStringLiteral("background: white"));
    auto* pLayout = new QVBoxLayout(pHost.get());
    pLayout->setContentsMargins(8, 8, 8, 8);
    auto* pBar = new CPathNavBar(pHost.get());
    // The bar's 420 and the two margins of 8 make up the host's width of 436.
    pBar->setFixedSize(420, 24);
    pLayout->addWidget(pBar);
    pHost->resize(436, 300);
    pHost->show();
    pBar->SetPath(QStringLiteral("/usr/share/doc"));
    CMenuEx menu;
    const std::vector<PathMenuEntry> entries = pBar->BuildMenuEntries(2);
    // At most twelve entries, to keep the drawn menu short. Each command ID is the first one plus
    // the index, so entry 3 gets ID_PATHBAR_FIRST_ENTRY + 3.
    for (size_t i = 0; i < entries.size() && i < 12; ++i)
        menu.AppendMenuW(entries[i].bChecked ? MF_CHECKED : 0, ID_PATHBAR_FIRST_ENTRY + UINT(i),
                         entries[i].strName);
    // The menu is never popped up, so it is given its size here before it is grabbed.
    menu.adjustSize();
    auto* pMenuPicture = new QLabel(pHost.get());
    // The label keeps a picture, not the menu, which is a local and ends with this function.
    pMenuPicture->setPixmap(menu.grab());
    pLayout->addWidget(pMenuPicture, 0, Qt::AlignLeft | Qt::AlignTop);
    pLayout->setSpacing(0);
    // The stretch takes up the spare height, and with no spacing the menu's picture sits directly
    // under the bar, as an open drop-down would.
    pLayout->addStretch();
    return pHost;
}
