// The main window with no writer to offer while optical drives are there that the user may not
// open: once the window is up, a message box names each drive's device and group and says how to
// get access; with a writer to offer, or no such drive, the window says nothing.

#include "CLumarchDlg.h"
#include "brenix/Brenix.h"
#include "controls/CMsgDlg.h"
#include "controls/CPngButtonWord.h"
#include "controls/ProgramFolder.h"
#include "framework/CResourceModule.h"
#include "os/Drives.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"
#include "EventWait.h"
#include "MainWindowProgram.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Keeps the text of every message box that comes up and closes it with its OK button.
class BoxWatch
{
public:
    BoxWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             auto* pBox = qobject_cast<CMsgDlg*>(QApplication::activeModalWidget());
                             if (!pBox || !pBox->isVisible() || pBox == m_pAnswered)
                                 return;
                             m_pAnswered = pBox;
                             m_texts << pBox->GetMessageLabel()->text();
                             QTest::mouseClick(pBox->GetButton(IDOK), Qt::LeftButton);
                         });
        m_timer.start(20);
    }
    QStringList m_texts;

private:
    QTimer m_timer;
    CMsgDlg* m_pAnswered = nullptr;
};

const std::vector<os::DRIVE_ACCESS_PROBLEM> kTwoDrives = {
    {QStringLiteral("/dev/sr0"), QStringLiteral("cdrom")},
    {QStringLiteral("/dev/sr1"), QStringLiteral("optical")}};

class DriveAccessTest : public MainWindowProgram
{
protected:
    void TearDown() override
    {
        m_pDlg.reset();
        if (m_bEngine)
            brenix::Deinit();
        MainWindowProgram::TearDown();
    }
    // Starts the engine with the emulated writers of pszWriters ("" for none) and shows the
    // window over the given drives the user may not open.
    void Open(const char* pszWriters, std::vector<os::DRIVE_ACCESS_PROBLEM> problems)
    {
        ASSERT_TRUE(QDir(Home("")).mkpath(QStringLiteral("discs")));
        ASSERT_EQ(brenix::Init(brenix::BX_INIT_EMULATED_ONLY, pszWriters), brenix::BX_OK);
        m_bEngine = true;
        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pDlg->SetDriveAccessProbe([problems] { return problems; });
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
    }
    QComboBox* WriterCombo() const
    {
        return qobject_cast<QComboBox*>(m_pDlg->GetDlgItem(IDC_WRITER_LIST));
    }

    BoxWatch m_boxes;
    std::unique_ptr<CLumarchDlg> m_pDlg;
    bool m_bEngine = false;
};

TEST_F(DriveAccessTest, WithoutAWriterEachUnusableDriveIsNamedWithItsGroupOnce)
{
    ASSERT_NO_FATAL_FAILURE(Open("", kTwoDrives));
    ASSERT_EVENTUALLY(!m_boxes.m_texts.isEmpty());
    EXPECT_EQ(m_boxes.m_texts[0],
              QStringLiteral("The optical drive /dev/sr0 cannot be used: it belongs to the group "
                             "\"cdrom\" and you are not a member of it. Ask your administrator to "
                             "add you to the group \"cdrom\", then log in again.\n\n"
                             "The optical drive /dev/sr1 cannot be used: it belongs to the group "
                             "\"optical\" and you are not a member of it. Ask your administrator "
                             "to add you to the group \"optical\", then log in again."));
    ASSERT_EVENTUALLY(QApplication::activeModalWidget() == nullptr);
    // The box went with its OK; the window stays, with nothing in its writer list.
    QTest::qWait(200);
    EXPECT_EQ(m_boxes.m_texts.size(), 1);
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_EQ(WriterCombo()->count(), 0);
    EXPECT_LT(m_pDlg->GetWriterItem(), 0);
}

TEST_F(DriveAccessTest, TheBoxSpeaksTheInterfaceLanguage)
{
    CResourceModule german;
    ASSERT_TRUE(german.Load(ProgramFilePath(QStringLiteral("resGRM.so"))));
    os::CStringTable::Set(german.GetStringTable());
    ASSERT_NO_FATAL_FAILURE(Open("", {kTwoDrives[0]}));
    ASSERT_EVENTUALLY(!m_boxes.m_texts.isEmpty());
    EXPECT_TRUE(m_boxes.m_texts[0].startsWith(
        QStringLiteral("Das optische Laufwerk /dev/sr0 kann nicht verwendet werden")))
        << qPrintable(m_boxes.m_texts[0]);
    EXPECT_TRUE(m_boxes.m_texts[0].contains(QStringLiteral("der Gruppe „cdrom“ hinzuzufügen")))
        << qPrintable(m_boxes.m_texts[0]);
    ASSERT_EVENTUALLY(QApplication::activeModalWidget() == nullptr);
    m_pDlg.reset();
}

TEST_F(DriveAccessTest, NoBoxWithAWriterToOfferOrNoUnusableDrive)
{
    struct Case
    {
        bool bWriter;
        std::vector<os::DRIVE_ACCESS_PROBLEM> problems;
    };
    const Case cases[] = {{true, kTwoDrives}, {false, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bWriter ? "a writer" : "no unusable drive");
        const QByteArray writers = c.bWriter
                                       ? QStringLiteral("disc=%1,profile=0x1a,capacity=134217728")
                                             .arg(Home("/discs/disc.img"))
                                             .toUtf8()
                                       : QByteArray("");
        ASSERT_NO_FATAL_FAILURE(Open(writers.constData(), c.problems));
        EXPECT_EQ(WriterCombo()->count(), c.bWriter ? 1 : 0);
        QTest::qWait(300);
        EXPECT_TRUE(m_boxes.m_texts.isEmpty()) << qPrintable(m_boxes.m_texts.join(u'|'));
        m_pDlg.reset();
        brenix::Deinit();
        m_bEngine = false;
    }
}

} // namespace
