/*
 * Follows a date from a media item to its timeline group, menu command and label. GetDate chooses
 * between the EXIF date and the file date, and TimelineIndex collects the resulting years and
 * months as sorted text keys. Command identifiers carry positions in that index and not calendar
 * values, so a command has to be decoded first and then resolved against the index. Month names
 * come from a string table shared by the whole process, which the test that fills it empties
 * again.
 */
#include "media/MediaCache.h"
#include "media/TimelineCommands.h"
#include "media/TimelineDate.h"
#include "media/TimelineIndex.h"
#include "media/TimelineKeys.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "support/JpegFixture.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace fixture;

namespace
{

// Only the year, month and day are assigned; a test that needs an hour sets it afterwards.
SYSTEMTIME Date(WORD nYear, WORD nMonth, WORD nDay)
{
    SYSTEMTIME st;
    st.wYear = nYear;
    st.wMonth = nMonth;
    st.wDay = nDay;
    return st;
}

// Sets access and write time alike, in whole seconds. Call it after the file is closed, as a later
// write would replace the time. A failed assertion here leaves only this helper and does not stop
// the calling test.
void SetModified(const QString& strPath, const QDateTime& when)
{
    const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(strPath).constData(), times, 0), 0);
}

} // namespace

TEST(GetDate, ExifDateBeforeFileDate)
{
    MediaItem item(1, QStringLiteral("/p/a.jpg"), QString(), MEDIA_PHOTO);
    item.m_stModified = Date(2013, 6, 15);
    item.m_stModified.wHour = 12;
    // Filled in while m_bExifDate is still false, to show that the flag decides and not the
    // presence of a date.
    item.m_stExifDate = Date(2011, 12, 31);

    SYSTEMTIME st;
    EXPECT_EQ(GetDate(item, &st), 0);
    EXPECT_EQ(st.wYear, 2013); // no EXIF date: the last write time
    EXPECT_EQ(st.wHour, 12);

    item.m_bExifDate = true;
    EXPECT_EQ(GetDate(item, &st), 0);
    EXPECT_EQ(st.wYear, 2011);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wDay, 31);
    EXPECT_EQ(item.m_stDate.wYear, 2011); // remembered in the item

    // With the flag off, a valid call would now store 2013. The remembered 2011 therefore proves
    // that the null pointer is refused before the item is touched.
    item.m_bExifDate = false;
    EXPECT_EQ(GetDate(item, nullptr), E_POINTER);
    EXPECT_EQ(item.m_stDate.wYear, 2011); // unchanged
}

// Files made through the media cache, as the source pane makes them, then grouped.
TEST(GetDate, GroupsPhotosByCaptureDateAndOthersByFileDate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Noon in the middle of a month: no shift between local time and UTC can move it into another
    // month.
    const QDateTime fileDate(QDate(2013, 6, 15), QTime(12, 0));
    // The last second of 2011, so even a small shift forward would put the photo into 2012.
    const QByteArray jpeg =
        JpegFile().Exif(MakeCameraExif(false, "2011:12:31 23:59:59")).Scan().Bytes();
    // The first three rows share the same bytes, so their different dates come from the extension
    // and the media type alone.
    const struct
    {
        const char* pszName;
        INT nType;
        QByteArray bytes;
        INT nYear, nMonth;
    } rows[] = {
        {"IMG_0001.JPG", MEDIA_PHOTO, jpeg, 2011, 12},
        {"IMG_0002.JPEG", MEDIA_PHOTO, jpeg, 2013, 6}, // .jpeg is not read for EXIF
        {"clip.mts", MEDIA_VIDEO, jpeg, 2013, 6},      // videos have no EXIF date
        {"IMG_0003.jpg", MEDIA_PHOTO, "not a jpeg", 2013, 6},
    };
    MediaCache cache;
    TimelineIndex index;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        const QString strPath = dir.filePath(QString::fromLatin1(row.pszName));
        {
            // The inner scope closes the file, so that its content is complete and the write time
            // can be set without being replaced.
            QFile file(strPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.bytes);
        }
        // Must come before GetOrCreate, so that the cache cannot see the time at which the test
        // wrote the file.
        SetModified(strPath, fileDate);
        MediaItem* pItem = cache.GetOrCreate(strPath, row.nType);
        ASSERT_NE(pItem, nullptr);
        SYSTEMTIME st;
        ASSERT_EQ(GetDate(*pItem, &st), 0);
        EXPECT_EQ(st.wYear, row.nYear);
        EXPECT_EQ(st.wMonth, row.nMonth);
        index.AddDate(st.wYear, st.wMonth);
    }
    // Four files give two years, because the three dates in June 2013 fall together into one pair.
    EXPECT_EQ(index.GetYearKeys(), QStringList({QStringLiteral("2011"), QStringLiteral("2013")}));
    EXPECT_EQ(index.GetMonthKeys(QStringLiteral("2011")), QStringList(QStringLiteral("12")));
    EXPECT_EQ(index.GetMonthKeys(QStringLiteral("2013")), QStringList(QStringLiteral("06")));
}

// The loader rewrites an item's dates under its lock while the window reads them.
TEST(GetDate, ConcurrentWithALoad)
{
    MediaItem item(1, QStringLiteral("/p/a.jpg"), QString(), MEDIA_PHOTO);
    item.m_stModified = Date(2013, 6, 15);
    std::atomic_bool bStop{false};
    std::thread loader(
        [&]
        {
            for (int n = 0; n < 2000; ++n)
            {
                // The flag and the date change under one lock, so a reader that takes it sees a
                // matching pair.
                const std::lock_guard lock(item.m_csPicture);
                item.m_bExifDate = n % 2 == 0;
                item.m_stExifDate = Date(2011, 12, 31);
            }
            bStop = true;
        });
    std::thread reader(
        [&]
        {
            while (!bStop)
            {
                SYSTEMTIME st;
                GetDate(item, &st);
                // Both dates are legal results, depending on the flag at that moment. GetDate also
                // stores its result in the item, so the two calling threads compete in writing as
                // well as reading.
                EXPECT_TRUE(st.wYear == 2011 || st.wYear == 2013);
            }
        });
    SYSTEMTIME st;
    // The test's own thread acts as a second reader until the loader is done.
    while (!bStop)
        GetDate(item, &st);
    // Both threads hold references to locals of this test, so they must end before it returns.
    loader.join();
    reader.join();
}

TEST(TimelineIndex, KeysOrderAsTextsAndPairsAreKeptOnce)
{
    TimelineIndex index;
    EXPECT_TRUE(index.IsEmpty());
    index.AddDate(2010, 3);
    index.AddDate(999, 1);
    index.AddDate(2010, 3);
    index.AddDate(2010, 11);
    index.AddDate(2010, 1);
    index.AddDate(2012, 7);
    // "999" sorts after "2010": only four-digit years sort by number.
    EXPECT_EQ(index.GetYearKeys(),
              QStringList({QStringLiteral("2010"), QStringLiteral("2012"), QStringLiteral("999")}));
    // Months are padded to two digits, so the order of the texts is also the order of the numbers,
    // whatever the order of adding.
    EXPECT_EQ(index.GetMonthKeys(QStringLiteral("2010")),
              QStringList({QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("11")}));
    EXPECT_EQ(index.GetYearCount(), 3);
    EXPECT_EQ(index.GetYearKey(1), QStringLiteral("2012"));
    // Position 3 is one past the last of three years; it gives an empty text, as a negative
    // position does.
    EXPECT_EQ(index.GetYearKey(3), QString());
    EXPECT_EQ(index.GetYearKey(-1), QString());
    EXPECT_TRUE(index.GetMonthKeys(QStringLiteral("1999")).isEmpty());
    index.Clear();
    EXPECT_TRUE(index.IsEmpty());
    EXPECT_TRUE(index.GetMonthKeys(QStringLiteral("2010")).isEmpty());
}

// Both positions count from 0 in the sorted keys: year 1, month 1 is 2010 and its second collected
// month, September.
TEST(TimelineIndex, ResolveYearMonth)
{
    TimelineIndex index;
    index.AddDate(2009, 5);
    index.AddDate(2010, 2);
    index.AddDate(2010, 9);
    const struct
    {
        INT nYearPos, nMonthPos;
        bool bResult;
        WORD nYear, nMonth;
    } rows[] = {
        {0, 0, true, 2009, 5},  {1, 0, true, 2010, 2}, {1, 1, true, 2010, 9},
        {1, 2, false, 2010, 0}, // no such month: the year is still given
        {2, 0, false, 0, 0},    {-1, 0, false, 0, 0},  {0, -1, false, 2009, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.nYearPos << "," << row.nMonthPos);
        // Starts with a day and an hour that are not zero, to show that the call clears all fields
        // checked below, even when it returns false.
        SYSTEMTIME st = Date(1, 1, 1);
        st.wHour = 5;
        EXPECT_EQ(index.ResolveYearMonth(row.nYearPos, row.nMonthPos, &st), row.bResult);
        EXPECT_EQ(st.wYear, row.nYear);
        EXPECT_EQ(st.wMonth, row.nMonth);
        EXPECT_EQ(st.wDay, 0);
        EXPECT_EQ(st.wHour, 0);
    }
    EXPECT_FALSE(index.ResolveYearMonth(0, 0, nullptr));
}

// A month command is 34387 + 12 x year position + month position, so (2, 0) gives 34387 + 24 =
// 34411. A year command is 38196 + position. Zero stands for a position that has no command.
TEST(TimelineCommands, IdentifierArithmetic)
{
    EXPECT_EQ(MonthCommandId(2, 0), 34411u); // first month of the third year
    EXPECT_EQ(MonthCommandId(0, 0), 34387u);
    // The largest month index is 1200, so year position 100 has a command for its first month
    // only.
    EXPECT_EQ(MonthCommandId(100, 0), 34387u + 1200);
    EXPECT_EQ(MonthCommandId(100, 1), 0u); // index 1201
    // Month position 12 would give the same number as the first month of the next year, so it has
    // to be refused.
    EXPECT_EQ(MonthCommandId(0, 12), 0u);
    EXPECT_EQ(MonthCommandId(-1, 0), 0u);
    EXPECT_EQ(YearCommandId(0), 38196u);
    EXPECT_EQ(YearCommandId(300), 38496u);
    EXPECT_EQ(YearCommandId(301), 0u);

    const struct
    {
        UINT nId;
        bool bMonth;
        INT nYearPos, nMonthPos;
    } months[] = {
        {34411, true, 2, 0},   {34387, true, 0, 0},  {34398, true, 0, 11}, {34399, true, 1, 0},
        {35587, true, 100, 0}, {35588, false, 0, 0}, // index 1201: routed, but nothing
        {34386, false, 0, 0},                        // routed to the month handler, below 34387
        {34286, false, 0, 0},  {37987, false, 0, 0},
    };
    for (const auto& row : months)
    {
        SCOPED_TRACE(row.nId);
        // No row expects -7, so a decoder that reports success without writing both positions is
        // caught.
        INT nYearPos = -7;
        INT nMonthPos = -7;
        EXPECT_EQ(DecodeMonthCommand(row.nId, &nYearPos, &nMonthPos), row.bMonth);
        if (row.bMonth)
        {
            EXPECT_EQ(nYearPos, row.nYearPos);
            EXPECT_EQ(nMonthPos, row.nMonthPos);
            // Encoding the decoded positions must lead back to the same identifier.
            EXPECT_EQ(MonthCommandId(nYearPos, nMonthPos), row.nId);
        }
    }
    // The first and last year identifiers and one just below the range; the two commands for all
    // years and all months must not be taken for a year position.
    const struct
    {
        UINT nId;
        bool bYear;
        INT nYearPos;
    } years[] = {{38196, true, 0},
                 {38496, true, 300},
                 {38195, false, 0},
                 {ID_TIMELINE_ALL_YEARS, false, 0},
                 {ID_TIMELINE_ALL_MONTHS, false, 0}};
    for (const auto& row : years)
    {
        SCOPED_TRACE(row.nId);
        INT nYearPos = -7;
        EXPECT_EQ(DecodeYearCommand(row.nId, &nYearPos), row.bYear);
        if (row.bYear)
        {
            EXPECT_EQ(nYearPos, row.nYearPos);
        }
    }

    // A month command resolved against an index of three years.
    TimelineIndex index;
    for (const INT nYear : {2008, 2010, 2012})
    {
        index.AddDate(nYear, 4);
        index.AddDate(nYear, 8);
    }
    INT nYearPos = 0;
    INT nMonthPos = 0;
    ASSERT_TRUE(DecodeMonthCommand(34411, &nYearPos, &nMonthPos));
    SYSTEMTIME st;
    ASSERT_TRUE(index.ResolveYearMonth(nYearPos, nMonthPos, &st));
    EXPECT_EQ(st.wYear, 2012);
    // Month position 0 is the first month collected for that year, here April, and not January.
    EXPECT_EQ(st.wMonth, 4);
}

TEST(TimelineKeys, GroupKeysAndLabels)
{
    EXPECT_EQ(YearGroupKey(2011), QStringLiteral("Time_Line_Year 2011"));
    // Group keys pad the year with a space to four characters, so 999 sorts before 2011 here,
    // unlike the plain year keys of the index.
    EXPECT_EQ(YearGroupKey(999), QStringLiteral("Time_Line_Year  999"));
    EXPECT_EQ(MonthGroupKey(2012, 7), QStringLiteral("Time_Line_Month 2012 07"));
    // The month is not padded in this key, unlike in the group key and the label.
    EXPECT_EQ(MonthMenuStateKey(2012, 3), QStringLiteral("2012_3"));
    EXPECT_EQ(MonthGroupLabel(2012, 7), QStringLiteral("2012-07"));
    EXPECT_STREQ(kszYearGroupKey, "Time_Line_Year");
    EXPECT_STREQ(kszMonthGroupKey, "Time_Line_Month");
    EXPECT_EQ(TimelineIndex::YearKey(2011), QStringLiteral("2011"));
    EXPECT_EQ(TimelineIndex::MonthKey(7), QStringLiteral("07"));
}

TEST(TimelineKeys, MonthNamesComeFromTheStringTable)
{
    static const char* const kNames[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    os::CStringTable::Table table;
    for (UINT n = 0; n < 12; ++n)
        table[IDS_MONTH_JANUARY + n] = QString::fromLatin1(kNames[n]);
    // Exactly twelve identifiers lie between these two. The keys 00 and 13 below must come back
    // unchanged and not pick up a text from outside the months.
    table[194] = QStringLiteral("not a month");
    table[207] = QStringLiteral("not a month");
    os::CStringTable::Set(table);

    // Only two-digit keys from 01 to 12 are translated. Every other text comes back as it is, even
    // 7 and 007, which have the value of a month.
    const struct
    {
        const char* pszKey;
        const char* pszName;
    } rows[] = {
        {"01", "January"}, {"07", "July"}, {"12", "December"}, {"00", "00"}, {"13", "13"},
        {"7", "7"},        {"007", "007"}, {"ab", "ab"},       {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GetMonthName(QString::fromLatin1(row.pszKey)), QString::fromLatin1(row.pszName))
            << row.pszKey;
    // The table is static, so it is emptied to keep these names out of later tests.
    os::CStringTable::Set({});
}
