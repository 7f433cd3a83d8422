#pragma once
// The list's picture workers: they prepare the pictures of the cells the list asks for (decoding
// off the window thread) and make their tiles; each finished tile is collected, and the list is
// told through fnReady (called on a worker thread: it only posts a message). A new request
// replaces the pending one, so scrolling never queues work for cells long gone; a redraw is kept
// until it is made, as its cell already shows a tile that is out of date. The destructor cancels
// and waits for the threads.

#include "ListTileDraw.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ListPictureWorker
{
public:
    struct Job
    {
        QString strKey;
        int nMediaId = 0;
        int nGeneration = 0;
        TileRequest request;
    };
    struct Result
    {
        QString strKey;
        int nGeneration = 0;
        TileRequest request;
        QImage tile;
    };
    // Makes a tile on a worker thread; pItem may be null.
    using TileMaker = std::function<QImage(const TileRequest&, MediaItem*)>;

    ListPictureWorker(int nThreads, TileMaker fnMake, std::function<void()> fnReady);
    ~ListPictureWorker();
    ListPictureWorker(const ListPictureWorker&) = delete;
    ListPictureWorker& operator=(const ListPictureWorker&) = delete;

    // Replaces the pending jobs; the first are made first.
    void Request(std::vector<Job> jobs);
    // Adds one job in front of the pending ones (a tile to redraw now); later requests keep it.
    void RequestFirst(Job job);
    // The finished tiles since the last call; re-arms fnReady.
    std::vector<Result> TakeResults();
    // Whether jobs are pending or being made.
    bool IsBusy() const;

private:
    void Run();

    TileMaker m_fnMake;
    std::function<void()> m_fnReady;
    mutable std::mutex m_mutex;
    std::condition_variable m_cvWork;
    std::deque<Job> m_redraws;
    std::deque<Job> m_jobs;
    std::vector<Result> m_results;
    int m_nRunning = 0;
    bool m_bReadyPosted = false;
    std::atomic_bool m_bCancel{false};
    std::vector<std::thread> m_threads;
};
