#include "PaneFill.h"

#include <QElapsedTimer>

CPaneFill::CPaneFill()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { RunSlice(); });
}

CPaneFill::~CPaneFill()
{
    m_timer.stop();
}

void CPaneFill::Start(std::vector<PANE_RECORD> records, InsertFn fnInsert, DoneFn fnDone,
                      bool bMore)
{
    Stop();
    m_bMore = bMore;
    m_records = std::move(records);
    m_nNext = 0;
    m_fnInsert = std::move(fnInsert);
    m_fnDone = std::move(fnDone);
    m_bCancel = false;
    m_bRunning = true;
    // The first slice at once: the first tiles are in before the window paints again.
    RunSlice();
}

void CPaneFill::Append(std::vector<PANE_RECORD> records, bool bMore)
{
    if (!m_bRunning)
        return;
    const bool bWaiting = m_nNext >= m_records.size() && !m_timer.isActive();
    m_records.insert(m_records.end(), std::make_move_iterator(records.begin()),
                     std::make_move_iterator(records.end()));
    m_bMore = bMore;
    // A fill that had listed everything waits for no timer: it goes on at once.
    if (bWaiting)
        RunSlice();
}

void CPaneFill::Stop()
{
    if (m_bRunning)
        Finish(false);
}

void CPaneFill::RunSlice()
{
    if (!m_bRunning)
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    while (m_nNext < m_records.size())
    {
        if (m_bCancel)
        {
            Finish(false);
            return;
        }
        m_fnInsert(m_records[m_nNext++]);
        // fnInsert may have stopped this fill (a message box, a new place).
        if (!m_bRunning)
            return;
        if (elapsed.elapsed() >= kSliceMs)
            break;
    }
    if (m_nNext < m_records.size())
        m_timer.start();
    else if (!m_bMore)
        Finish(true);
}

void CPaneFill::Finish(bool bCompleted)
{
    m_timer.stop();
    m_bRunning = false;
    m_bMore = false;
    m_records.clear();
    m_fnInsert = nullptr;
    DoneFn fnDone = std::move(m_fnDone);
    m_fnDone = nullptr;
    if (fnDone)
        fnDone(bCompleted);
}
