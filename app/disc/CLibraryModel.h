#pragma once
// What the library window shows, apart from its pixels: the discs with their sessions, fill,
// last check and whether they age, a disc's history of checks, the photos a search found with
// the discs that hold each, and which disc a restore of chosen photos asks for.

#include "DiscRestore.h"
#include "library/LibraryTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

struct LIB_DISC_ROW
{
    QString strDiscId;
    QString strLabel;
    QString strMedium;
    QString strSessions;     // the newest session's date, with the number of sessions when more
    QString strSessionDates; // every session's number and date, a line each
    QString strFill;         // "62%"
    QString strFillBytes;    // "2.9 GB / 4.7 GB"
    QString strCheck;        // the last check's result, or "Never checked"
    QString strChecked;      // its date
    QString strAttention;    // why the disc needs attention: a check is due, it reads slower
    bool bAgeing = false;
};

struct LIB_CHECK_ROW
{
    QString strDate;
    QString strResult;
    QString strSpeed; // the median read speed
};

// One copy of a photo on a disc.
struct LIB_PHOTO_PLACE
{
    QString strDiscId;
    QString strLabel;
    QString strPath; // on that disc
};

// A photo a search found: one content, on one or more discs.
struct LIB_PHOTO_ROW
{
    QString strName;
    ULONGLONG nSize = 0;
    QString strKey;
    QDateTime captured;
    QByteArray thumbnail;
    std::vector<LIB_PHOTO_PLACE> places; // in the order the library answered

    QString DiscsText() const; // "Holidays 2024, Backup 7"
};

// A restore of chosen photos: the one disc asked for and what comes back from it.
struct LIB_RESTORE_PLAN
{
    QString strDiscId; // empty: nothing to restore
    QString strLabel;
    std::vector<RESTORE_ITEM> items;
    int nOnOtherDiscs = 0; // chosen photos that this disc does not hold
};

class CLibraryModel
{
public:
    static constexpr int kDefaultCheckMonths = 12;

    // The months after which a disc is due for a check: [Library] CheckMonths of the profile at
    // strProfilePath; kDefaultCheckMonths when it is missing or not a positive number.
    static int CheckMonths(const QString& strProfilePath);
    // The time before which a disc's last check counts as too old.
    static QDateTime CheckedBefore(const QDateTime& now, int nMonths);
    // A search by name part and, each optional, the first and last day of capture (whole days
    // in local time).
    static LIB_SEARCH MakeSearch(const QString& strName, std::optional<QDate> from,
                                 std::optional<QDate> to);

    void SetDiscs(std::vector<LIB_DISC_SUMMARY> discs);
    void SetAges(const std::vector<LIB_DISC_AGE>& ages);
    const std::vector<LIB_DISC_SUMMARY>& Discs() const { return m_discs; }
    // One row per disc, in the library's order; the erased discs last.
    std::vector<LIB_DISC_ROW> DiscRows() const;
    const LIB_DISC_AGE* Age(const QString& strDiscId) const;
    QString Label(const QString& strDiscId) const;

    // A disc's checks, newest first.
    static std::vector<LIB_CHECK_ROW> CheckRows(const std::vector<LIB_CHECK>& checks);
    static QString CheckText(const LIB_CHECK& check);

    // The found files taken together by content (its key; a file without one stands alone).
    void SetFound(const std::vector<LIB_FOUND>& found);
    const std::vector<LIB_PHOTO_ROW>& Photos() const { return m_photos; }

    // The chosen photos (indexes into Photos()) come back from the disc that holds most of them
    // (of equal ones, the one named first).
    LIB_RESTORE_PLAN PlanRestore(const std::vector<int>& chosen) const;

private:
    std::vector<LIB_DISC_SUMMARY> m_discs;
    std::vector<LIB_DISC_AGE> m_ages;
    std::vector<LIB_PHOTO_ROW> m_photos;
};
