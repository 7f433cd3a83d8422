#include "ListPictureWorker.h"

#include "media/MediaCache.h"

ListPictureWorker::ListPictureWorker(int nThreads, TileMaker fnMake, std::function<void()> fnReady)
    : m_fnMake(std::move(fnMake)), m_fnReady(std::move(fnReady))
{
    for (int i = 0; i < nThreads; ++i)
        m_threads.emplace_back([this] { Run(); });
}

ListPictureWorker::~ListPictureWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bCancel = true;
        m_redraws.clear();
        m_jobs.clear();
    }
    m_cvWork.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void ListPictureWorker::Request(std::vector<Job> jobs)
{
    {
        const std::lock_guard lock(m_mutex);
        // Jobs already taken by a thread are not recalled; their results still arrive, carrying
        // the generation they were requested with.
        m_jobs.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    }
    m_cvWork.notify_all();
}

void ListPictureWorker::RequestFirst(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_redraws.push_front(std::move(job));
    }
    m_cvWork.notify_one();
}

std::vector<ListPictureWorker::Result> ListPictureWorker::TakeResults()
{
    const std::lock_guard lock(m_mutex);
    // Cleared under the same lock that empties the results, so a tile stored later signals again
    // and none is left waiting unannounced.
    m_bReadyPosted = false;
    return std::exchange(m_results, {});
}

bool ListPictureWorker::IsBusy() const
{
    const std::lock_guard lock(m_mutex);
    return !m_redraws.empty() || !m_jobs.empty() || m_nRunning > 0;
}

void ListPictureWorker::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        m_cvWork.wait(lock, [this] { return m_bCancel || !m_redraws.empty() || !m_jobs.empty(); });
        if (m_bCancel)
            return;
        std::deque<Job>& queue = m_redraws.empty() ? m_jobs : m_redraws;
        Job job = std::move(queue.front());
        queue.pop_front();
        ++m_nRunning;
        lock.unlock();

        MediaItem* pItem = job.nMediaId ? FindById(job.nMediaId) : nullptr;
        QImage tile = m_fnMake(job.request, pItem);

        lock.lock();
        --m_nRunning;
        m_results.push_back({std::move(job.strKey), job.nGeneration, job.request, std::move(tile)});
        const bool bPost = !m_bReadyPosted;
        m_bReadyPosted = true;
        if (bPost && !m_bCancel)
        {
            lock.unlock();
            m_fnReady();
            lock.lock();
        }
    }
}
