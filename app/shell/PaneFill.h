#pragma once
// Listing a pane's prepared records on the window thread without holding it up: the records go
// into the list in order, a slice of at most kSliceMs at a time, and the event loop runs between
// slices (paints, input, the lists' finished tiles). The cancel flag is looked at before every
// record, so a view switch or a new place stops the fill at the next record.

#include "media/MediaItem.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

// One record of a pane: the list key, its media item and what the list shows beyond the item.
struct PANE_RECORD
{
    QString strKey;
    MediaItem* pItem = nullptr;
    QString strName; // empty: the item's name
    // With bDates the list shows these in place of the item's date (timeline groups, albums).
    bool bDates = false;
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDay = 0;
    DWORD nFlags = 0; // ListEntry flags (LISTENTRY_ON_DISC)
    QStringList strTexts;
};

class CPaneFill : public QObject
{
public:
    static constexpr int kSliceMs = 8;

    using InsertFn = std::function<void(const PANE_RECORD&)>;
    using DoneFn = std::function<void(bool bCompleted)>;

    CPaneFill();
    ~CPaneFill() override;

    // Starts listing records with fnInsert, replacing a running fill (which ends uncompleted);
    // fnDone runs when the last record is in or the fill was cancelled. With bMore the records
    // are only the first: the fill waits for Append once they are in.
    void Start(std::vector<PANE_RECORD> records, InsertFn fnInsert, DoneFn fnDone,
               bool bMore = false);
    // Further records of a running fill, listed after the earlier ones; without bMore they are
    // the last. Nothing without a running fill.
    void Append(std::vector<PANE_RECORD> records, bool bMore);
    // Sets the cancel flag: the fill stops before its next record.
    void RequestCancel() { m_bCancel = true; }
    // Ends a running fill now (fnDone runs with false).
    void Stop();
    bool IsRunning() const { return m_bRunning; }
    size_t Inserted() const { return m_nNext; }

private:
    void RunSlice();
    void Finish(bool bCompleted);

    QTimer m_timer;
    std::vector<PANE_RECORD> m_records;
    size_t m_nNext = 0;
    InsertFn m_fnInsert;
    DoneFn m_fnDone;
    bool m_bCancel = false; // set and read on the window thread only
    bool m_bRunning = false;
    bool m_bMore = false; // records are still to come
};
