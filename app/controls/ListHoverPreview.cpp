#include "ListHoverPreview.h"

#include "media/MediaCache.h"
#include "media/MediaScan.h"
#include "media/PictureBudget.h"
#include "media/PictureLoader.h"

#include "SkinImageFile.h"

#include <QPainter>

#include <chrono>

ListHoverPreview::ListHoverPreview(int nItem, QString strFolder, QStringList files, QImage imgArea,
                                   QImage imgSelection,
                                   std::function<void(int, const QImage&)> fnFrame)
    : m_nItem(nItem), m_strFolder(std::move(strFolder)), m_files(std::move(files)),
      m_imgArea(std::move(imgArea)), m_imgSelection(std::move(imgSelection)),
      m_fnFrame(std::move(fnFrame))
{
    // Started in the body, when every member Run uses has been initialised.
    m_thread = std::thread([this] { Run(); });
}

ListHoverPreview::~ListHoverPreview()
{
    Stop();
    m_thread.join();
}

QImage ListHoverPreview::AreaOf(const QImage& tile, qreal dRatio)
{
    const QSize size(kFolderWindowWidth, kFolderWindowHeight);
    QImage area(size * dRatio, QImage::Format_RGB32);
    area.setDevicePixelRatio(dRatio);
    area.fill(QColor(70, 70, 70));
    if (!tile.isNull())
    {
        QPainter dc(&area);
        dc.setCompositionMode(QPainter::CompositionMode_Source);
        dc.setRenderHint(QPainter::SmoothPixmapTransform);
        dc.drawImage(QRect(QPoint(0, 0), size), tile,
                     SkinSourceRect(tile, QRectF(QPointF(kAreaLeft, kAreaTop), size)));
    }
    return area;
}

void ListHoverPreview::Stop()
{
    {
        // Setting the flag under the mutex keeps Wait from testing it, missing the notification
        // and sleeping its full time.
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_cv.notify_all();
}

bool ListHoverPreview::Wait(int nMs)
{
    std::unique_lock lock(m_mutex);
    // True when the full time passed, false when a stop ended the pause.
    return !m_cv.wait_for(lock, std::chrono::milliseconds(nMs), [this] { return m_bStop.load(); });
}

void ListHoverPreview::Run()
{
    if (m_files.isEmpty() && !m_strFolder.isEmpty())
        m_files = ListMediaFiles(m_strFolder);
    QImage area = m_imgArea.convertToFormat(QImage::Format_RGB32);
    // Composed in logical pixels into buffers as dense as the area.
    const qreal dRatio = area.devicePixelRatio();
    const QSize szTile(kFolderWindowWidth + 20, 95);
    const QRectF rcWindow =
        QRectF(kFolderWindowLeft, kFolderWindowTop, kFolderWindowWidth, kFolderWindowHeight);
    auto window = [&](const QImage& tile)
    {
        QImage img = tile.copy(SkinSourceRect(tile, rcWindow).toRect());
        img.setDevicePixelRatio(dRatio);
        return img;
    };
    for (const QString& strFile : m_files)
    {
        if (m_bStop)
            break;
        MediaItem* pItem = GetOrCreate(strFile, ClassifyPath(strFile));
        if (!pItem || !PrepareItem(*pItem, 1, nullptr))
            continue;
        PictureBudget::Instance().TouchItem(*pItem);
        const QImage picture = GetPicture(*pItem, nullptr);
        if (picture.isNull())
            continue;
        QImage tile(szTile * dRatio, QImage::Format_RGB32);
        tile.setDevicePixelRatio(dRatio);
        tile.fill(QColor(70, 70, 70));
        {
            QPainter dc(&tile);
            dc.setPen(QColor(231, 231, 231));
            dc.drawRect(QRect(QPoint(0, 0), szTile).adjusted(0, 0, -1, -1));
            const QSize szFit =
                picture.size().scaled(kFolderWindowWidth, kFolderWindowHeight, Qt::KeepAspectRatio);
            dc.setRenderHint(QPainter::SmoothPixmapTransform);
            dc.drawImage(
                QRect(QPoint(kFolderWindowLeft + (kFolderWindowWidth - szFit.width()) / 2,
                             kFolderWindowTop + (kFolderWindowHeight - szFit.height()) / 2),
                      szFit),
                picture);
        }
        const QImage frame = window(tile);
        for (int nStep = 0; nStep < 16 && !m_bStop; ++nStep)
        {
            QPainter dc(&area);
            dc.setOpacity(nStep * 10 / 255.0);
            dc.drawImage(0, 0, frame);
            dc.end();
            m_fnFrame(m_nItem, area);
            if (!Wait(kStepMs))
                break;
        }
        if (m_bStop)
            break;
        // A selected folder keeps its selection mark over the opaque picture.
        if (!m_imgSelection.isNull())
        {
            QPainter dc(&tile);
            dc.drawImage(QRect(QPoint(0, 0), szTile), m_imgSelection);
        }
        area = window(tile);
        m_fnFrame(m_nItem, area);
        if (!Wait(kHoldMs))
            break;
    }
    m_bFinished = true;
    m_fnFrame(m_nItem, QImage()); // the end: the normal tile again
}
