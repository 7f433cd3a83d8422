// The list's picture workers: which of the asked-for tiles get made.
#include "controls/ListPictureWorker.h"

#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace
{

// A tile maker that holds its first job until released, so that requests pile up meanwhile.
class HeldMaker
{
public:
    QImage Make(const TileRequest& request)
    {
        std::unique_lock lock(m_mutex);
        m_made.push_back(request.strPath);
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_bReleased; });
        return QImage(4, 4, QImage::Format_RGB32);
    }
    void WaitForFirst()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return !m_made.empty(); });
    }
    void Release()
    {
        const std::lock_guard lock(m_mutex);
        m_bReleased = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<QString> m_made;
    bool m_bReleased = false;
};

ListPictureWorker::Job MakeJob(const QString& strKey, bool bOnDisc = false)
{
    ListPictureWorker::Job job;
    job.strKey = strKey;
    job.request.strPath = strKey;
    job.request.bOnDisc = bOnDisc;
    return job;
}

std::vector<QString> KeysMade(ListPictureWorker& worker)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !worker.IsBusy(); }, 10000));
    std::vector<QString> keys;
    for (const ListPictureWorker::Result& result : worker.TakeResults())
        keys.push_back(result.strKey);
    return keys;
}

} // namespace

// A tile redrawn with a new mark while the list asks for its visible cells again: the new
// request drops the cells no longer wanted, never the redraw, or the tile keeps its old mark.
TEST(ListPictureWorkerTest, ALaterRequestKeepsThePendingRedrawsAndDropsTheRest)
{
    HeldMaker maker;
    ListPictureWorker worker(
        1, [&](const TileRequest& request, MediaItem*) { return maker.Make(request); }, [] {});
    worker.Request({MakeJob("a"), MakeJob("gone")});
    maker.WaitForFirst();
    worker.RequestFirst(MakeJob("b", true));
    worker.Request({MakeJob("c")});
    maker.Release();
    EXPECT_EQ(KeysMade(worker), (std::vector<QString>{"a", "b", "c"}));
}
