// The source pane with a disc library of two discs made from the same Pictures folder, through the
// window's own controls: each photo carries the count of discs that hold its content and names
// them in its tip, a renamed copy counts as backed up, the folder tile tells its share on disc;
// Fill the next disc from the view menu on an emulated CD-R takes the oldest photos on no disc
// yet, in order, as far as the disc has room, and says what is left.

#include "CLumarchDlg.h"
#include "LibraryFixture.h"
#include "brenix/Brenix.h"
#include "brenix/EmulatedWriters.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/ListEntry.h"
#include "library/CDiscLibrary.h"
#include "media/CompilationTree.h"
#include "media/ContentKey.h"
#include "media/DiscEstimate.h"
#include "res/ResourceIds.h"
#include "EventWait.h"
#include "MainWindowProgram.h"
#include "MenuChoice.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>

#include <gtest/gtest.h>

#include <memory>

namespace
{

class SourceBackupsWindowTest : public MainWindowProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowProgram::SetUp());
        ASSERT_TRUE(QDir().mkpath(Pictures("Trip")));
        ASSERT_TRUE(QDir().mkpath(Home("/discs")));
        QObject::connect(&m_answerTimer, &QTimer::timeout,
                         [this]
                         {
                             auto* pBox = qobject_cast<CMsgDlg*>(QApplication::activeModalWidget());
                             if (pBox && pBox->isVisible())
                             {
                                 m_messages << pBox->GetMessageLabel()->text();
                                 QTest::mouseClick(static_cast<QWidget*>(pBox->GetButton(IDOK)),
                                                   Qt::LeftButton);
                             }
                         });
        m_answerTimer.start(20);
    }
    void TearDown() override
    {
        m_pDlg.reset();
        if (m_bEngine)
            brenix::Deinit();
        qunsetenv(brenix::kEmulatedWritersVariable);
        MainWindowProgram::TearDown();
    }

    QString Pictures(const QString& strName = QString()) const
    {
        return Home("/Pictures") + (strName.isEmpty() ? QString() : QLatin1Char('/') + strName);
    }
    // A JPEG of noise of its own, last written on day nDay of 2023 (its timeline date).
    QString Photo(const QString& strName, int nSeed, int nDay)
    {
        QImage image(700, 525, QImage::Format_RGB32);
        QRandomGenerator gen(static_cast<quint32>(nSeed));
        for (int y = 0; y < image.height(); ++y)
        {
            auto* pLine = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                pLine[x] = gen.generate();
        }
        const QString strPath = Pictures(strName);
        EXPECT_TRUE(image.save(strPath, "JPEG", 95));
        SetDay(strPath, nDay);
        return strPath;
    }
    static void SetDay(const QString& strPath, int nDay)
    {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2023, 1, 1).addDays(nDay), QTime(12, 0)),
                                     QFileDevice::FileModificationTime));
    }
    static LIB_FILE DiscFile(const QString& strPath, int n)
    {
        LIB_FILE file = TestFile(QStringLiteral("/") + QFileInfo(strPath).fileName(), n);
        file.nSize = ULONGLONG(QFileInfo(strPath).size());
        file.strKey = ContentKey(strPath);
        return file;
    }
    void Record(const QString& strId, const QString& strLabel, std::vector<LIB_FILE> files)
    {
        CDiscLibrary library;
        QObject context;
        bool bDone = false;
        library.RecordDisc(TestDisc(strId, strLabel, std::move(files)), &context,
                           [&](bool bOk, const QString&)
                           {
                               EXPECT_TRUE(bOk) << library.Message().toStdString();
                               bDone = true;
                           });
        ASSERT_EVENTUALLY(bDone);
    }
    void Open(ULONGLONG nCapacity)
    {
        qputenv(brenix::kEmulatedWritersVariable, QStringLiteral("disc=%1,profile=0x09,capacity=%2")
                                                      .arg(Home("/discs/cd.img"))
                                                      .arg(nCapacity)
                                                      .toUtf8());
        ASSERT_EQ(brenix::Init(brenix::BX_INIT_EMULATED_ONLY, nullptr), brenix::BX_OK);
        m_bEngine = true;
        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        ASSERT_NO_FATAL_FAILURE(Settle());
    }
    bool Idle() const
    {
        return !m_pDlg->IsCheckingPlace() && !m_pDlg->IsSourceFilling() &&
               !m_pDlg->IsDestFilling() && !m_pDlg->IsDiscLoading() && !m_pDlg->IsMarking() &&
               !m_pDlg->IsLookingUpBackups();
    }
    void Settle()
    {
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(Idle());
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(Idle());
    }
    CListCtrlEx1* Source() const { return m_pDlg->GetSourceList(); }
    const ListEntry* Entry(const QString& strName) const
    {
        for (int i = 0; i < Source()->GetItemCount(); ++i)
            if (Source()->GetEntry(i)->m_strName == strName)
                return Source()->GetEntry(i);
        return nullptr;
    }
    // The tip the list shows when the pointer rests on the entry's tile.
    QString Tip(const QString& strName) const
    {
        for (int i = 0; i < Source()->GetItemCount(); ++i)
        {
            if (Source()->GetEntry(i)->m_strName != strName)
                continue;
            Source()->EnsureVisible(i);
            const QPoint pt = Source()->GetTileRect(i).center();
            QHelpEvent help(QEvent::ToolTip, pt, Source()->viewport()->mapToGlobal(pt));
            QApplication::sendEvent(Source()->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        }
        return {};
    }
    void ChooseFromViewMenu(UINT nCommand)
    {
        MenuChoice choice(nCommand);
        QWidget* pButton = m_pDlg->GetDlgItem(IDC_SOURCE_VIEW);
        QTest::mouseClick(pButton, Qt::LeftButton, {}, pButton->rect().center());
        ASSERT_EVENTUALLY(choice.m_bSeen);
        ASSERT_TRUE(choice.m_bChosen);
    }
    QStringList DestNames() const
    {
        QStringList names;
        for (int i = 0; i < m_pDlg->GetDestList()->GetItemCount(); ++i)
            names << m_pDlg->GetDestList()->GetEntry(i)->m_strName;
        names.sort();
        return names;
    }

    std::unique_ptr<CLumarchDlg> m_pDlg;
    bool m_bEngine = false;
    QTimer m_answerTimer;
    QStringList m_messages;
};

TEST_F(SourceBackupsWindowTest, BadgesCountTheDiscsAndFillTakesTheOldestUnsaved)
{
    // Days: the older, the smaller. p1 and trip1 are on both discs, trip2 on one; the copy of p1
    // under another name is backed up too; p2 to p5 and trip3 are on no disc.
    const QString strP1 = Photo(QStringLiteral("p1.jpg"), 1, 1);
    ASSERT_TRUE(QFile::copy(strP1, Pictures(QStringLiteral("p1 copy.jpg"))));
    ASSERT_NO_FATAL_FAILURE(SetDay(Pictures(QStringLiteral("p1 copy.jpg")), 1));
    const QString strP2 = Photo(QStringLiteral("p2.jpg"), 2, 40);
    const QString strP3 = Photo(QStringLiteral("p3.jpg"), 3, 20);
    const QString strP4 = Photo(QStringLiteral("p4.jpg"), 4, 30);
    const QString strP5 = Photo(QStringLiteral("p5.jpg"), 5, 50);
    const QString strTrip1 = Photo(QStringLiteral("Trip/trip1.jpg"), 11, 2);
    const QString strTrip2 = Photo(QStringLiteral("Trip/trip2.jpg"), 12, 3);
    Photo(QStringLiteral("Trip/trip3.jpg"), 13, 4);
    ASSERT_NO_FATAL_FAILURE(
        Record(QStringLiteral("d1"), QStringLiteral("Holidays 2024"),
               {DiscFile(strP1, 1), DiscFile(strTrip1, 2), DiscFile(strTrip2, 3)}));
    ASSERT_NO_FATAL_FAILURE(Record(QStringLiteral("d2"), QStringLiteral("Backup 7"),
                                   {DiscFile(strP1, 1), DiscFile(strTrip1, 2)}));

    // Room for the compilation, p3 and p4 (days 20 and 30) and half of p2 (day 40).
    const auto fnBlocks = [](const QString& strPath)
    { return ULONGLONG(disc::BlocksForBytes(ULONGLONG(QFileInfo(strPath).size()))); };
    const ULONGLONG nBlocks =
        kCompilationOverhead + fnBlocks(strP3) + fnBlocks(strP4) + fnBlocks(strP2) / 2;
    ASSERT_NO_FATAL_FAILURE(Open(nBlocks * disc::kSectorBytes));
    ASSERT_EQ(m_pDlg->GetSourcePath(), Pictures());

    struct
    {
        const char* pszName;
        int nDiscs;
        const char* pszTip;
    } const photos[] = {
        {"p1.jpg", 2, "On 2 discs: Holidays 2024, Backup 7"},
        {"p1 copy.jpg", 2, "On 2 discs: Holidays 2024, Backup 7"},
        {"p2.jpg", 0, ""},
        {"p5.jpg", 0, ""},
    };
    for (const auto& photo : photos)
    {
        const ListEntry* pEntry = Entry(QLatin1String(photo.pszName));
        ASSERT_NE(pEntry, nullptr) << photo.pszName;
        EXPECT_EQ(pEntry->m_nDiscs, photo.nDiscs) << photo.pszName;
        // A photo on no disc has no line of its own in the tip.
        EXPECT_EQ(pEntry->m_strBackup.isEmpty(), photo.nDiscs == 0) << photo.pszName;
        if (photo.nDiscs > 0)
        {
            EXPECT_TRUE(Tip(QLatin1String(photo.pszName)).contains(QLatin1String(photo.pszTip)))
                << Tip(QLatin1String(photo.pszName)).toStdString();
        }
    }
    const ListEntry* pTrip = Entry(QStringLiteral("Trip"));
    ASSERT_NE(pTrip, nullptr);
    EXPECT_EQ(pTrip->m_nBackupOn, 2);
    EXPECT_EQ(pTrip->m_nBackupFiles, 3);
    EXPECT_TRUE(Tip(QStringLiteral("Trip")).contains(QLatin1String("2 of 3 on disc")));

    ASSERT_NO_FATAL_FAILURE(ChooseFromViewMenu(CLumarchDlg::ID_VIEW_FILL_NEXT_DISC));
    ASSERT_EVENTUALLY(!m_messages.isEmpty());
    ASSERT_EVENTUALLY(m_pDlg->GetDestList()->GetItemCount() == 2);
    ASSERT_NO_FATAL_FAILURE(Settle());
    // The folder's photos wait for their own folder; the two oldest unsaved here went in.
    EXPECT_EQ(DestNames(), (QStringList{QStringLiteral("p3.jpg"), QStringLiteral("p4.jpg")}));
    EXPECT_EQ(Entry(QStringLiteral("p3.jpg"))->m_nCheck, CHECK_FULL);
    EXPECT_EQ(Entry(QStringLiteral("p2.jpg"))->m_nCheck, CHECK_NONE);
    EXPECT_TRUE(m_pDlg->CompilationFits());
    EXPECT_LT(m_pDlg->GetDiscCapacity() - m_pDlg->GetCompilationSize(), fnBlocks(strP2));
    EXPECT_TRUE(m_messages.last().contains(QLatin1String("2 photos and videos")))
        << m_messages.last().toStdString();
    EXPECT_TRUE(m_messages.last().contains(QLatin1String("2 (")))
        << m_messages.last().toStdString();

    // Nothing more fits: the window says so and adds nothing.
    ASSERT_NO_FATAL_FAILURE(ChooseFromViewMenu(CLumarchDlg::ID_VIEW_FILL_NEXT_DISC));
    ASSERT_EVENTUALLY(m_messages.size() == 2);
    EXPECT_EQ(m_messages.last(), os::LoadResString(IDS_FILL_NO_ROOM));
    EXPECT_EQ(m_pDlg->GetDestList()->GetItemCount(), 2);
}

TEST_F(SourceBackupsWindowTest, TheViewShowsOnlyWhatIsOnFewerDiscs)
{
    const QString strTwice = Photo(QStringLiteral("twice.jpg"), 1, 1);
    const QString strOnce = Photo(QStringLiteral("once.jpg"), 2, 2);
    Photo(QStringLiteral("never.jpg"), 3, 3);
    ASSERT_NO_FATAL_FAILURE(Record(QStringLiteral("d1"), QStringLiteral("One"),
                                   {DiscFile(strTwice, 1), DiscFile(strOnce, 2)}));
    ASSERT_NO_FATAL_FAILURE(
        Record(QStringLiteral("d2"), QStringLiteral("Two"), {DiscFile(strTwice, 1)}));
    ASSERT_NO_FATAL_FAILURE(Open(64 * 1024 * 1024));
    const auto fnShown = [this]
    {
        QStringList names;
        for (int i = 0; i < Source()->GetItemCount(); ++i)
            names << Source()->GetEntry(i)->m_strName;
        names.sort();
        return names.join(QLatin1Char(' '));
    };
    const QString all = QStringLiteral("never.jpg once.jpg twice.jpg");
    EXPECT_EQ(fnShown(), all);
    struct
    {
        UINT nCommand;
        int nFilter;
        const char* pszShown;
    } const views[] = {
        {CLumarchDlg::ID_VIEW_ON_FEWER_DISCS_FIRST, 1, "never.jpg"},
        {CLumarchDlg::ID_VIEW_ON_FEWER_DISCS_FIRST + 1, 2, "never.jpg once.jpg"},
        {CLumarchDlg::ID_VIEW_ON_FEWER_DISCS_FIRST + 2, 3, "never.jpg once.jpg twice.jpg"},
        {CLumarchDlg::ID_VIEW_ON_FEWER_DISCS_FIRST, 1, "never.jpg"},
        {CLumarchDlg::ID_VIEW_ALL_BACKUPS, 0, "never.jpg once.jpg twice.jpg"},
    };
    for (const auto& view : views)
    {
        ASSERT_NO_FATAL_FAILURE(ChooseFromViewMenu(view.nCommand));
        ASSERT_EVENTUALLY(m_pDlg->GetBackupFilter() == view.nFilter);
        EXPECT_EVENTUALLY_EQ(fnShown(), QLatin1String(view.pszShown));
        ASSERT_NO_FATAL_FAILURE(Settle());
        EXPECT_EQ(fnShown(), QLatin1String(view.pszShown))
            << view.nFilter << " " << fnShown().toStdString();
    }
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(SourceBackupsWindowTest, TheTimelineOfAllSubfoldersCountsEachYear)
{
    ASSERT_TRUE(QDir().mkpath(Pictures("Trip/Day two")));
    // 2019 two photos in two levels of subfolders (one on a disc), 2020 one here, 2021 one below.
    const QString strDeep = Photo(QStringLiteral("Trip/Day two/deep.jpg"), 1, -1400);
    Photo(QStringLiteral("Trip/trip.jpg"), 2, -1390);
    Photo(QStringLiteral("here.jpg"), 3, -1000);
    const QString strLater = Photo(QStringLiteral("Trip/later.jpg"), 4, -600);
    ASSERT_NO_FATAL_FAILURE(Record(QStringLiteral("d1"), QStringLiteral("One"),
                                   {DiscFile(strDeep, 1), DiscFile(strLater, 2)}));
    ASSERT_NO_FATAL_FAILURE(Open(64 * 1024 * 1024));
    const auto fnShown = [this]
    {
        QStringList names;
        for (int i = 0; i < Source()->GetItemCount(); ++i)
        {
            const ListEntry* pEntry = Source()->GetEntry(i);
            names << (pEntry->m_nBackupOn >= 0 ? QStringLiteral("%1 %2/%3")
                                                     .arg(pEntry->m_strName)
                                                     .arg(pEntry->m_nBackupOn)
                                                     .arg(pEntry->m_nBackupFiles)
                                               : pEntry->m_strName);
        }
        names.sort();
        return names.join(QLatin1String(", "));
    };
    EXPECT_EQ(fnShown(), QStringLiteral("Trip 1/2, here.jpg"));

    ASSERT_NO_FATAL_FAILURE(ChooseFromViewMenu(CLumarchDlg::ID_VIEW_TIMELINE_DEEP));
    ASSERT_EVENTUALLY(m_pDlg->IsTimelineDeep());
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(fnShown(), QStringLiteral("2019 1/2, 2020 0/1, 2021 1/1"));

    // The folder view lists the open folder alone again.
    ASSERT_NO_FATAL_FAILURE(ChooseFromViewMenu(ID_VIEW_FOLDER));
    ASSERT_EVENTUALLY(!m_pDlg->IsTimelineDeep());
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(fnShown(), QStringLiteral("Trip 1/2, here.jpg"));
}

} // namespace
