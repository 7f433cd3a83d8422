// A backup from the main window on emulated writers, through its own controls only: photos ticked
// in the source pane and added with the arrow, Burn, the disc name, the progress dialog to its
// end, the verification and the note, the empty drive after the eject, the disc put back and read
// in, a second burn appending a session; a verification cancelled half way; a disc put back before
// the window saw it go; a rewritable disc whose data cannot be read erased before the burn; and a
// disc of two sessions erased from the Edit menu.

#include "CLumarchDlg.h"
#include "brenix/Brenix.h"
#include "brenix/EmulatedWriters.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/ListEntry.h"
#include "disc/CBurnNote.h"
#include "disc/CBurnProgress.h"
#include "disc/CDiscLabel.h"
#include "disc/CEraseDlg.h"
#include "disc/CFileConflictDlg.h"
#include "library/CDiscLibrary.h"
#include "engine/EngineTestSupport.h"
#include "media/CompilationTree.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "EventWait.h"
#include "MenuChoice.h"
#include "MainWindowProgram.h"
#include "ShownWidgets.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace enginetest;

// A real JPEG of noise, so that each photo differs and the burn has some weight.
void SavePhoto(const QString& strPath, int nSeed, int nSide = 1600)
{
    QImage image(nSide, nSide * 3 / 4, QImage::Format_RGB32);
    QRandomGenerator gen(static_cast<quint32>(nSeed));
    for (int y = 0; y < image.height(); ++y)
    {
        auto* pLine = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            pLine[x] = gen.generate();
    }
    ASSERT_TRUE(image.save(strPath, "JPEG", 95)) << strPath.toStdString();
}

// Answers each modal dialog over the window by its own buttons and keeps what it showed; the
// progress dialog is left to end by itself while its bars and remaining time are followed.
class ModalAnswers
{
public:
    ModalAnswers()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(20);
    }

    QString m_strDiscName;
    QStringList m_messages;
    QStringList m_notes;
    QStringList m_conflicts; // the texts of conflict questions, answered Cancel
    QStringList m_remaining; // remaining times the progress dialog showed, as they changed
    int m_nLabels = 0;
    int m_nErases = 0;
    int m_nBurnBarMax = -1;
    int m_nVerifyBarMax = -1;
    QString m_strTemplateTime;
    bool m_bCancelVerification = false; // Cancel is clicked once the verification shows
    int m_nCancelClicks = 0;
    QStringList m_noteIcons; // the icon file of each note
    // Called as a note shows, before the window has handled anything since the burn ended.
    std::function<void()> m_fnNoteShown;

private:
    void Tick()
    {
        if (auto* pProgress = qobject_cast<CBurnProgress*>(QApplication::activeModalWidget()))
        {
            Follow(pProgress);
            return;
        }
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible())
            return;
        if (auto* pBox = qobject_cast<CMsgDlg*>(pModal))
        {
            m_messages << pBox->GetMessageLabel()->text();
            QTest::mouseClick(pBox->GetButton(IDOK), Qt::LeftButton);
        }
        else if (auto* pLabel = qobject_cast<CDiscLabel*>(pModal))
        {
            ++m_nLabels;
            pLabel->GetEdit()->selectAll();
            QTest::keyClicks(pLabel->GetEdit(), m_strDiscName);
            QTest::mouseClick(pLabel->GetOK(), Qt::LeftButton);
        }
        else if (auto* pConflict = qobject_cast<CFileConflictDlg*>(pModal))
        {
            QString strText;
            for (const QLabel* pText : pConflict->findChildren<QLabel*>())
                strText += pText->text() + QLatin1Char(' ');
            m_conflicts << strText.simplified();
            QTest::mouseClick(pConflict->GetButton(IDCANCEL), Qt::LeftButton);
        }
        else if (qobject_cast<CEraseDlg*>(pModal))
        {
            // Counted when shown: an erase of an emulated disc can end between two ticks.
        }
        else if (auto* pNote = qobject_cast<CBurnNote*>(pModal))
        {
            m_notes << pNote->GetMessageLabel()->text();
            m_noteIcons << pNote->GetIconFile();
            QTest::mouseClick(pNote->GetOK(), Qt::LeftButton);
        }
    }
    void Follow(CBurnProgress* pProgress)
    {
        // The bars are followed as they change: a sample every tick can miss their last value.
        if (m_pFollowed != pProgress)
        {
            m_pFollowed = pProgress;
            QObject::connect(pProgress->GetBurnBar(), &QProgressBar::valueChanged, pProgress,
                             [this](int nValue)
                             { m_nBurnBarMax = std::max(m_nBurnBarMax, nValue); });
            QObject::connect(pProgress->GetVerifyBar(), &QProgressBar::valueChanged, pProgress,
                             [this](int nValue)
                             { m_nVerifyBarMax = std::max(m_nVerifyBarMax, nValue); });
            QObject::connect(pProgress, &QObject::destroyed, [this] { m_pFollowed = nullptr; });
        }
        m_nBurnBarMax = std::max(m_nBurnBarMax, pProgress->GetBurnBar()->value());
        m_nVerifyBarMax = std::max(m_nVerifyBarMax, pProgress->GetVerifyBar()->value());
        const QString strRemaining = pProgress->GetTimeLabel(CBurnProgress::IDC_REMAINING)->text();
        if (m_strTemplateTime.isEmpty())
            m_strTemplateTime = strRemaining;
        if (m_remaining.isEmpty() || m_remaining.last() != strRemaining)
            m_remaining << strRemaining;
        if (m_bCancelVerification && m_nCancelClicks == 0 &&
            pProgress->GetHeadline()->text() == os::LoadResString(IDS_VERIFYING) &&
            pProgress->GetCancel()->isEnabled())
        {
            ++m_nCancelClicks;
            // Clicked outside this tick: the question it opens is answered by the next ticks.
            QTimer::singleShot(0, pProgress->GetCancel(),
                               [pCancel = pProgress->GetCancel()]
                               { QTest::mouseClick(pCancel, Qt::LeftButton); });
        }
    }

    QTimer m_timer;
    const QObject* m_pFollowed = nullptr;
    // Counts the erase dialogs and follows the progress dialog from the moment they are shown:
    // on a busy machine either can end between two ticks.
    ShownWidgets m_shown{[this](QWidget* pWidget)
                         {
                             if (qobject_cast<CEraseDlg*>(pWidget))
                                 ++m_nErases;
                             else if (qobject_cast<CBurnNote*>(pWidget) && m_fnNoteShown)
                                 m_fnNoteShown();
                             else if (auto* pProgress = qobject_cast<CBurnProgress*>(pWidget))
                                 Follow(pProgress);
                         }};
};

class BurnJourneyTest : public MainWindowProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowProgram::SetUp());
        ASSERT_TRUE(QDir().mkpath(Pictures()));
        ASSERT_TRUE(QDir().mkpath(Home("/discs")));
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
    QString Image() const { return Home("/discs/disc.img"); }

    // The engine on one emulated writer of that profile (and speed in KiB/s, when given), as the
    // program reads it from the environment, then the window over the pictures folder.
    void Open(int nProfile, int nSpeedKiB = 0)
    {
        qputenv(brenix::kEmulatedWritersVariable,
                (QStringLiteral("disc=%1,profile=0x%2,capacity=134217728")
                     .arg(Image())
                     .arg(nProfile, 0, 16) +
                 (nSpeedKiB > 0 ? QStringLiteral(",speed=%1").arg(nSpeedKiB) : QString()))
                    .toUtf8());
        ASSERT_EQ(brenix::Init(brenix::BX_INIT_EMULATED_ONLY, nullptr), brenix::BX_OK);
        m_bEngine = true;
        ASSERT_EQ(brenix::GetDeviceCount(), 1);
        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        Settle();
    }
    bool Idle() const
    {
        return !m_pDlg->IsCheckingPlace() && !m_pDlg->IsSourceFilling() &&
               !m_pDlg->IsDestFilling() && !m_pDlg->IsDiscLoading() && !m_pDlg->IsMarking();
    }
    void Settle()
    {
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(Idle());
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(Idle());
    }
    CListCtrlEx1* Source() const { return m_pDlg->GetSourceList(); }
    CListCtrlEx1* Dest() const { return m_pDlg->GetDestList(); }
    int IndexOf(const CListCtrlEx1* pList, const QString& strName) const
    {
        for (int i = 0; i < pList->GetItemCount(); ++i)
            if (pList->GetEntry(i)->m_strName == strName)
                return i;
        return -1;
    }
    QStringList OnDisc(const CListCtrlEx1* pList) const
    {
        QStringList names;
        for (int i = 0; i < pList->GetItemCount(); ++i)
            if (pList->GetEntry(i)->IsOnDisc())
                names << pList->GetEntry(i)->m_strName;
        names.sort();
        return names;
    }
    void Click(UINT nId)
    {
        QWidget* pButton = m_pDlg->GetDlgItem(nId);
        ASSERT_NE(pButton, nullptr);
        ASSERT_EVENTUALLY(pButton->isEnabled()) << nId;
        QTest::mouseClick(pButton, Qt::LeftButton, {}, pButton->rect().center());
    }
    // Ticks the source tiles of those names, adds them with the arrow and waits for the
    // destination to list nCount entries.
    void AddPhotos(const QStringList& names, int nCount)
    {
        for (const QString& strName : names)
        {
            ASSERT_EVENTUALLY(IndexOf(Source(), strName) >= 0) << strName.toStdString();
            const int nItem = IndexOf(Source(), strName);
            Source()->EnsureVisible(nItem);
            QTest::mouseClick(Source()->viewport(), Qt::LeftButton, {},
                              Source()->GetCheckBoxRect(nItem).center());
            ASSERT_EVENTUALLY(Source()->GetEntry(nItem)->m_nCheck == CHECK_FULL);
        }
        Click(IDC_ADD_TO_ALBUM);
        ASSERT_EVENTUALLY(Dest()->GetItemCount() == nCount);
        Settle();
    }
    // Unticks the source tiles of those names that are ticked: a burned photo still ticked is
    // asked about again by the next add.
    void Untick(const QStringList& names)
    {
        for (const QString& strName : names)
        {
            const int nItem = IndexOf(Source(), strName);
            ASSERT_GE(nItem, 0) << strName.toStdString();
            if (Source()->GetEntry(nItem)->m_nCheck == CHECK_NONE)
                continue;
            Source()->EnsureVisible(nItem);
            QTest::mouseClick(Source()->viewport(), Qt::LeftButton, {},
                              Source()->GetCheckBoxRect(nItem).center());
            ASSERT_EVENTUALLY(Source()->GetEntry(nItem)->m_nCheck == CHECK_NONE);
        }
    }
    // Burn, answered to the result note.
    void Burn(ModalAnswers& answers)
    {
        const qsizetype nNotes = answers.m_notes.size();
        Click(IDC_BURN);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.m_notes.size() > nNotes; }, 60000))
            << "no result note; messages: " << answers.m_messages.join(" | ").toStdString();
        Settle();
    }
    brenix::BX_DEVICE_TYPE Writer() const { return m_pDlg->GetDiscStatus().m_writer; }
    // The user pushes the tray back in, after the window has taken the ejected disc out (the
    // burned entries went with it); the window reads the disc.
    void CloseTray()
    {
        ASSERT_EVENTUALLY(!m_pDlg->GetDiscStatus().m_bDiscLoaded &&
                          m_pDlg->GetDiscStatus().m_nBurnState != 2 && Idle());
        ASSERT_EQ(brenix::OpenTray(Writer(), false), brenix::BX_OK);
        ASSERT_EVENTUALLY(m_pDlg->IsDiscLoading() || m_pDlg->GetDiscStatus().m_bDiscLoaded);
        Settle();
        ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_bDiscLoaded);
        Settle();
    }
    // Chooses a command of the disc menu beside the writers; false when it is not offered or
    // greyed.
    bool DiscMenu(UINT nCommand)
    {
        MenuChoice choice(nCommand);
        QTest::mouseClick(m_pDlg->GetDlgItem(IDC_DISC_MENU), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return choice.m_bSeen; }, 5000)) << "no menu";
        return choice.m_bChosen;
    }
    int Sessions() const
    {
        const XorrisoToc toc = ReadXorrisoToc(Image());
        EXPECT_EQ(toc.nExit, 0) << toc.text.toStdString();
        return toc.nSessions;
    }

    bool m_bEngine = false;
    std::unique_ptr<CLumarchDlg> m_pDlg;
};

TEST_F(BurnJourneyTest, BurnVerifyEjectReinsertThenAppendASession)
{
    for (int i = 0; i < 6; ++i)
    {
        SavePhoto(Pictures(QStringLiteral("IMG_%1.jpg").arg(i)), i);
        // Taken on days long before the burn, which dates the disc's folders.
        QFile photo(Pictures(QStringLiteral("IMG_%1.jpg").arg(i)));
        ASSERT_TRUE(photo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(photo.setFileTime(QDateTime(QDate(2019, 5, 1 + i), QTime(12, 0)),
                                      QFileDevice::FileModificationTime));
    }
    ASSERT_NO_FATAL_FAILURE(Open(brenix::MMC_MEDIUM_DVD_PLUS_RW));
    ASSERT_GE(m_pDlg->GetWriterItem(), 0);
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_BURN)->isEnabled()) << "nothing to burn yet";

    const QStringList first{QStringLiteral("IMG_0.jpg"), QStringLiteral("IMG_1.jpg"),
                            QStringLiteral("IMG_2.jpg"), QStringLiteral("IMG_3.jpg"),
                            QStringLiteral("IMG_4.jpg"), QStringLiteral("IMG_5.jpg")};
    ASSERT_NO_FATAL_FAILURE(AddPhotos(first, 6));
    EXPECT_TRUE(OnDisc(Dest()).isEmpty());

    ModalAnswers answers;
    answers.m_strDiscName = QStringLiteral("Summer");
    ASSERT_NO_FATAL_FAILURE(Burn(answers));
    EXPECT_EQ(answers.m_nLabels, 1);
    EXPECT_EQ(answers.m_nErases, 0) << "a blank disc is burned as it is";
    EXPECT_EQ(answers.m_nBurnBarMax, 100);
    EXPECT_EQ(answers.m_nVerifyBarMax, 100) << "the verification read every file back";
    // The remaining time was on show; six small photos burn before its first estimate, whose
    // arithmetic the estimate's own tests hold.
    ASSERT_FALSE(answers.m_remaining.isEmpty());
    EXPECT_EQ(answers.m_notes, QStringList{os::LoadResString(IDS_BURN_SUCCEEDED)})
        << answers.m_messages.join(" | ").toStdString();
    EXPECT_TRUE(answers.m_messages.isEmpty()) << answers.m_messages.join(" | ").toStdString();
    EXPECT_TRUE(answers.m_conflicts.isEmpty())
        << "the burned files asked about: " << answers.m_conflicts.join(" | ").toStdString();
    // Ejected: the emulated tray is open; Eject and Burn are back for the user.
    EXPECT_FALSE(brenix::IsDiscPresent(Writer()));
    EXPECT_TRUE(m_pDlg->GetDlgItem(IDC_EJECT)->isEnabled());
    // The window shows the empty drive, in the destination as in the capacity: nothing of the
    // disc that is out is listed or marked.
    ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_nBurnState != 2 && Idle());
    Settle();
    EXPECT_EQ(Dest()->GetItemCount(), 0);
    EXPECT_TRUE(OnDisc(Source()).isEmpty());
    EXPECT_EQ(m_pDlg->GetDiscStatus().m_dwCapacity, kDefaultDiscCapacity);
    EXPECT_EQ(m_pDlg->GetDiscStatus().m_dwUsed, 0u);
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_BURN)->isEnabled());

    ASSERT_NO_FATAL_FAILURE(CloseTray());
    EXPECT_EQ(m_pDlg->GetDiscStatus().m_strDiscLabel, QStringLiteral("Summer"));
    EXPECT_EVENTUALLY_EQ(OnDisc(Source()), first);
    EXPECT_EVENTUALLY_EQ(OnDisc(Dest()), first);
    // The report's date of a photo on the disc is the one burned with it, as for its source.
    for (int i = 0; i < Dest()->GetItemCount(); ++i)
    {
        const ListEntry* pEntry = Dest()->GetEntry(i);
        const QDate date = QFileInfo(Pictures(pEntry->m_strName)).lastModified().date();
        EXPECT_EQ(QDate(pEntry->m_wYear, pEntry->m_wMonth, pEntry->m_wDay), date)
            << pEntry->m_strName.toStdString();
    }
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_BURN)->isEnabled()) << "everything is on the disc";
    EXPECT_EQ(Sessions(), 1);

    // A new photo appears in the folder: ticked, added and burned as a second session.
    SavePhoto(Pictures(QStringLiteral("IMG_6.jpg")), 6);
    ASSERT_NO_FATAL_FAILURE(AddPhotos({QStringLiteral("IMG_6.jpg")}, 7));
    ASSERT_NO_FATAL_FAILURE(Burn(answers));
    EXPECT_EQ(answers.m_notes.size(), 2);
    EXPECT_EQ(answers.m_notes.last(), os::LoadResString(IDS_BURN_SUCCEEDED));
    ASSERT_NO_FATAL_FAILURE(CloseTray());
    EXPECT_EQ(Sessions(), 2);
    QByteArray report;
    EXPECT_TRUE(XorrisoCheckMd5(Image(), &report)) << report.toStdString();
    EXPECT_EQ(XorrisoMd5s(Image()).size(), 7u);
    EXPECT_EVENTUALLY_EQ(OnDisc(Dest()).size(), 7);
}

// Cancel while the files are read back: asked first, then the note says the disc was burned,
// beside the warning icon, and the written photos count as on the disc once it is ejected.
// A library file that is no database: the window says so once, and burns and reads discs
// without the library as before.
TEST_F(BurnJourneyTest, ACorruptLibraryIsSaidOnceAndBurningStillWorks)
{
    const QString strLibrary = CDiscLibrary::DefaultPath();
    ASSERT_TRUE(strLibrary.startsWith(Home("")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(strLibrary).path()));
    WriteFile(strLibrary, Noise(70000, 5));
    for (int i = 0; i < 2; ++i)
        SavePhoto(Pictures(QStringLiteral("IMG_%1.jpg").arg(i)), i, 400);
    // Answered from the start: the window says it as soon as it finds out.
    ModalAnswers answers;
    answers.m_strDiscName = QStringLiteral("Anyway");
    ASSERT_NO_FATAL_FAILURE(Open(brenix::MMC_MEDIUM_DVD_PLUS_RW));
    ASSERT_NO_FATAL_FAILURE(
        AddPhotos({QStringLiteral("IMG_0.jpg"), QStringLiteral("IMG_1.jpg")}, 2));
    ASSERT_NO_FATAL_FAILURE(Burn(answers));
    EXPECT_EQ(answers.m_notes, QStringList{os::LoadResString(IDS_BURN_SUCCEEDED)});
    // Put back and read in: the library is asked again, and says nothing more.
    ASSERT_NO_FATAL_FAILURE(CloseTray());
    EXPECT_EQ(OnDisc(Dest()).size(), 2);
    QTest::qWait(100);
    EXPECT_EQ(answers.m_messages, QStringList{os::LoadResString(IDS_LIBRARY_DAMAGED)
                                                  .replace(QStringLiteral("%s"),
                                                           QDir::toNativeSeparators(strLibrary))});
}

TEST_F(BurnJourneyTest, VerificationCancelledHalfWayKeepsTheWrittenEntries)
{
    const QStringList photos{QStringLiteral("IMG_0.jpg"), QStringLiteral("IMG_1.jpg")};
    for (int i = 0; i < photos.size(); ++i)
        SavePhoto(Pictures(photos[i]), 20 + i, 1000);
    // About a second for each phase: time enough to cancel the verification.
    ASSERT_NO_FATAL_FAILURE(Open(brenix::MMC_MEDIUM_DVD_PLUS_RW, 1024));
    ASSERT_NO_FATAL_FAILURE(AddPhotos(photos, 2));

    ModalAnswers answers;
    answers.m_strDiscName = QStringLiteral("Halfway");
    answers.m_bCancelVerification = true;
    ASSERT_NO_FATAL_FAILURE(Burn(answers));
    EXPECT_EQ(answers.m_nCancelClicks, 1);
    EXPECT_EQ(answers.m_messages, QStringList{os::LoadResString(IDS_CONFIRM_CANCEL_BURN)});
    EXPECT_EQ(answers.m_nBurnBarMax, 100);
    EXPECT_LT(answers.m_nVerifyBarMax, 100) << "the verification stopped before its end";
    EXPECT_EQ(answers.m_notes, QStringList{os::LoadResString(IDS_BURN_SUCCEEDED)});
    EXPECT_EQ(answers.m_noteIcons, QStringList{QStringLiteral("icon_warring.png")});

    // Ejected: the written photos went with the disc; nothing new is left.
    EXPECT_FALSE(brenix::IsDiscPresent(Writer()));
    ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_nBurnState != 2 && Idle());
    EXPECT_EQ(Dest()->GetItemCount(), 0);
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_BURN)->isEnabled()) << "nothing new is left";
    ASSERT_NO_FATAL_FAILURE(CloseTray());
    EXPECT_EVENTUALLY_EQ(OnDisc(Dest()), photos);
    QByteArray report;
    EXPECT_TRUE(XorrisoCheckMd5(Image(), &report)) << report.toStdString();
    EXPECT_EQ(XorrisoMd5s(Image()).size(), 2u);
}

// The disc put straight back after the eject, before the window has handled its going: read in
// as the disc just burned, its photos on it and marked, no name of theirs asked about.
TEST_F(BurnJourneyTest, BurnedDiscPutBackAtOnceIsThatDisc)
{
    const QStringList photos{QStringLiteral("IMG_0.jpg"), QStringLiteral("IMG_1.jpg")};
    for (int i = 0; i < photos.size(); ++i)
        SavePhoto(Pictures(photos[i]), 40 + i, 600);
    ASSERT_NO_FATAL_FAILURE(Open(brenix::MMC_MEDIUM_DVD_PLUS_RW));
    ASSERT_NO_FATAL_FAILURE(AddPhotos(photos, 2));

    ModalAnswers answers;
    answers.m_strDiscName = QStringLiteral("Back");
    int nPutBack = -1;
    answers.m_fnNoteShown = [&] { nPutBack = brenix::OpenTray(Writer(), false); };
    ASSERT_NO_FATAL_FAILURE(Burn(answers));
    ASSERT_EQ(nPutBack, brenix::BX_OK);
    EXPECT_EQ(answers.m_notes, QStringList{os::LoadResString(IDS_BURN_SUCCEEDED)});
    ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_bDiscLoaded && Idle());
    Settle();
    EXPECT_TRUE(answers.m_conflicts.isEmpty())
        << "the burned photos asked about: " << answers.m_conflicts.join(" | ").toStdString();
    EXPECT_EQ(m_pDlg->GetDiscStatus().m_nBurnState, 0);
    EXPECT_TRUE(brenix::IsDiscPresent(Writer()));
    EXPECT_EQ(m_pDlg->GetDiscStatus().m_strDiscLabel, QStringLiteral("Back"));
    EXPECT_EQ(OnDisc(Dest()), photos);
    EXPECT_EQ(Dest()->GetItemCount(), 2);
    EXPECT_EVENTUALLY_EQ(OnDisc(Source()), photos);
    EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_BURN)->isEnabled()) << "everything is on the disc";
    EXPECT_EQ(Sessions(), 1);
}

// A DVD+RW that Lumarch wrote two sessions to, erased through the destination's Edit menu: asked
// first, then the disc reads as blank, its entries are gone, a new entry stays, and the capacity
// is that of the blank disc.
TEST_F(BurnJourneyTest, DiscOfTwoSessionsIsErasedFromTheDiscMenu)
{
    for (const char* pszName : {"a.jpg", "b.jpg", "c.jpg"})
        SavePhoto(Pictures(QLatin1String(pszName)), pszName[0], 400);
    ASSERT_NO_FATAL_FAILURE(Open(brenix::MMC_MEDIUM_DVD_PLUS_RW));
    const DWORD dwBlank = m_pDlg->GetDiscStatus().m_dwCapacity;
    EXPECT_FALSE(DiscMenu(ID_EDIT_ERASE_DISC)) << "a blank disc has nothing to erase";
    ModalAnswers answers;
    answers.m_strDiscName = QStringLiteral("Twice");
    ASSERT_NO_FATAL_FAILURE(AddPhotos({QStringLiteral("a.jpg")}, 1));
    ASSERT_NO_FATAL_FAILURE(Burn(answers));
    ASSERT_NO_FATAL_FAILURE(CloseTray());
    ASSERT_NO_FATAL_FAILURE(Untick({QStringLiteral("a.jpg")}));
    ASSERT_NO_FATAL_FAILURE(AddPhotos({QStringLiteral("b.jpg")}, 2));
    ASSERT_NO_FATAL_FAILURE(Burn(answers));
    ASSERT_NO_FATAL_FAILURE(CloseTray());
    ASSERT_EQ(Sessions(), 2);
    ASSERT_EQ(answers.m_notes.size(), 2);
    ASSERT_EVENTUALLY(OnDisc(Dest()) ==
                      (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    ASSERT_GT(m_pDlg->GetDiscStatus().m_dwUsed, 0u);
    // A new photo waits to be burned; it is no part of the disc.
    ASSERT_NO_FATAL_FAILURE(Untick({QStringLiteral("b.jpg")}));
    ASSERT_NO_FATAL_FAILURE(AddPhotos({QStringLiteral("c.jpg")}, 3));

    ASSERT_TRUE(DiscMenu(ID_EDIT_ERASE_DISC));
    ASSERT_EVENTUALLY(answers.m_nErases == 1);
    ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_bDiscLoaded && Idle());
    Settle();
    EXPECT_EQ(answers.m_messages,
              QStringList{QStringLiteral(
                  "Erase the disc \"Twice\" (DVD+RW)? All data on it will be lost.")});
    EXPECT_TRUE(OnDisc(Dest()).isEmpty());
    ASSERT_EQ(Dest()->GetItemCount(), 1);
    EXPECT_EQ(Dest()->GetEntry(0)->m_strName, QStringLiteral("c.jpg"));
    EXPECT_EQ(m_pDlg->GetDiscStatus().m_dwUsed, 0u);
    EXPECT_EQ(m_pDlg->GetDiscStatus().m_dwCapacity, dwBlank);
    EXPECT_TRUE(m_pDlg->GetDlgItem(IDC_BURN)->isEnabled()) << "the new photo can go on the disc";
    EXPECT_FALSE(DiscMenu(ID_EDIT_ERASE_DISC)) << "nothing is left to erase";
    const XorrisoToc toc = ReadXorrisoToc(Image());
    EXPECT_TRUE(toc.bBlank) << toc.text.toStdString();
    EXPECT_EQ(Sessions(), 0);
}

// Another program's data on a DVD+RW that cannot be read: Burn offers to erase it first.
TEST_F(BurnJourneyTest, UnreadableRewritableDiscIsErasedBeforeTheBurn)
{
    const QString strOld = Home("/old");
    WriteFile(strOld + QStringLiteral("/other.jpg"), Noise(40000, 9));
    const ToolRun made =
        RunXorriso({QStringLiteral("-outdev"), QStringLiteral("stdio:") + Image(),
                    QStringLiteral("-joliet"), QStringLiteral("on"), QStringLiteral("-map"), strOld,
                    QStringLiteral("/"), QStringLiteral("-commit")});
    ASSERT_EQ(made.nExit, 0) << made.err.toStdString();
    {
        // The root directories of the primary and the Joliet tree overwritten: no tree loads.
        QFile image(Image());
        ASSERT_TRUE(image.open(QIODevice::ReadWrite));
        for (int nBlock : {16, 17})
        {
            ASSERT_TRUE(image.seek(nBlock * 2048LL));
            const QByteArray vd = image.read(2048);
            ASSERT_EQ(vd.mid(1, 5), QByteArray("CD001"));
            const auto* p = reinterpret_cast<const uchar*>(vd.constData()) + 156 + 2;
            const qint64 nRoot = p[0] | p[1] << 8 | p[2] << 16 | qint64(p[3]) << 24;
            ASSERT_TRUE(image.seek(nRoot * 2048));
            ASSERT_EQ(image.write(QByteArray(2048, '\xff')), 2048);
        }
    }
    SavePhoto(Pictures(QStringLiteral("new.jpg")), 11, 400);
    ASSERT_NO_FATAL_FAILURE(Open(brenix::MMC_MEDIUM_DVD_PLUS_RW));
    EXPECT_FALSE(m_pDlg->GetDiscStatus().m_bDiscLoaded);
    ASSERT_NO_FATAL_FAILURE(AddPhotos({QStringLiteral("new.jpg")}, 1));

    ModalAnswers answers;
    answers.m_strDiscName = QStringLiteral("Fresh");
    ASSERT_NO_FATAL_FAILURE(Burn(answers));
    ASSERT_FALSE(answers.m_messages.isEmpty());
    EXPECT_EQ(answers.m_messages.first(), os::LoadResString(IDS_CONFIRM_ERASE));
    EXPECT_EQ(answers.m_nErases, 1);
    EXPECT_EQ(answers.m_notes, QStringList{os::LoadResString(IDS_BURN_SUCCEEDED)});
    ASSERT_NO_FATAL_FAILURE(CloseTray());
    const std::map<QString, QString> md5s = XorrisoMd5s(Image());
    EXPECT_EQ(md5s.size(), 1u);
    EXPECT_EQ(md5s.count(QStringLiteral("new.jpg")), 1u) << "the old data went with the erase";
    EXPECT_EQ(Sessions(), 1);
}

} // namespace
