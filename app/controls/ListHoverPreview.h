#pragma once
// The hover preview of a folder's tile: a thread that prepares the folder's photos and videos
// one after another (under their items' locks) and composes each frame of the tile's picture
// area: the picture fitted into a dark framed 118 x 95 tile, blended in sixteen steps of
// opacity 0 to 150 at 90 ms, then shown opaque for 500 ms. The frames are handed to the list
// through fnFrame (on the thread: it only posts); the list paints them. The destructor stops and
// waits.

#include "ListTileDraw.h"

#include <QImage>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class ListHoverPreview
{
public:
    // The picture area in the tile: 98 x 73 at (9, 4) of the list's tile, and at (9, 12) of the
    // off-screen tile the picture is drawn into.
    static constexpr int kAreaLeft = 9;
    static constexpr int kAreaTop = 4;
    static constexpr int kStepMs = 90;
    static constexpr int kHoldMs = 500;

    // fnFrame(item, frame) gets the composed 98 x 73 area after each step, and a null image at
    // the end. Without files the thread lists those of strFolder itself. The frames are as dense
    // as imgArea (see AreaOf).
    ListHoverPreview(int nItem, QString strFolder, QStringList files, QImage imgArea,
                     QImage imgSelection, std::function<void(int, const QImage&)> fnFrame);
    ~ListHoverPreview();
    ListHoverPreview(const ListHoverPreview&) = delete;
    ListHoverPreview& operator=(const ListHoverPreview&) = delete;

    // The picture area cut from the list's tile, in device pixels at dRatio; the dark ground of
    // the preview where the tile is not made yet.
    static QImage AreaOf(const QImage& tile, qreal dRatio);

    int GetItem() const { return m_nItem; }
    void Stop();
    bool IsFinished() const { return m_bFinished; }

private:
    void Run();
    bool Wait(int nMs);

    int m_nItem;
    QString m_strFolder;
    QStringList m_files;
    QImage m_imgArea;
    QImage m_imgSelection;
    std::function<void(int, const QImage&)> m_fnFrame;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic_bool m_bStop{false};
    std::atomic_bool m_bFinished{false};
    std::thread m_thread;
};
