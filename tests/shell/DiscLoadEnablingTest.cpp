// The main window while a disc put into its emulated writer is read in: Burn waits for the read,
// and comes back once it has ended, with new entries in the compilation all the while.

#include "CLumarchDlg.h"
#include "brenix/Brenix.h"
#include "brenix/EmulatedWriters.h"
#include "controls/CListCtrlEx1.h"
#include "controls/ListEntry.h"
#include "res/ResourceIds.h"
#include "EventWait.h"
#include "MainWindowProgram.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace
{

class DiscLoadEnablingTest : public MainWindowProgram
{
protected:
    void SetUp() override
    {
        MainWindowProgram::SetUp();
        ASSERT_TRUE(QDir(Home("")).mkpath(QStringLiteral("Pictures")));
        ASSERT_TRUE(QDir(Home("")).mkpath(QStringLiteral("discs")));
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        ASSERT_TRUE(photo.save(Home("/Pictures/p.jpg"), "JPEG"));
        qputenv(brenix::kEmulatedWritersVariable,
                QStringLiteral("disc=%1,profile=0x1a,capacity=134217728")
                    .arg(Home("/discs/disc.img"))
                    .toUtf8());
        ASSERT_EQ(brenix::Init(brenix::BX_INIT_EMULATED_ONLY, nullptr), brenix::BX_OK);
        m_bEngine = true;
        m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        ASSERT_NO_FATAL_FAILURE(Settle());
    }
    void TearDown() override
    {
        m_pDlg.reset();
        if (m_bEngine)
            brenix::Deinit();
        qunsetenv(brenix::kEmulatedWritersVariable);
        MainWindowProgram::TearDown();
    }
    bool Idle() const
    {
        return !m_pDlg->IsSourceFilling() && !m_pDlg->IsDestFilling() && !m_pDlg->IsDiscLoading() &&
               !m_pDlg->IsMarking();
    }
    void Settle()
    {
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(Idle());
        QCoreApplication::processEvents();
    }
    QWidget* BurnButton() const { return m_pDlg->GetDlgItem(IDC_BURN); }

    std::unique_ptr<CLumarchDlg> m_pDlg;
    bool m_bEngine = false;
};

TEST_F(DiscLoadEnablingTest, BurnWaitsWhileTheDiscIsReadIn)
{
    CListCtrlEx1* pSource = m_pDlg->GetSourceList();
    ASSERT_EVENTUALLY(pSource->GetItemCount() == 1);
    QTest::mouseClick(pSource->viewport(), Qt::LeftButton, {},
                      pSource->GetCheckBoxRect(0).center());
    ASSERT_EVENTUALLY(pSource->GetEntry(0)->m_nCheck == CHECK_FULL);
    QWidget* pAdd = m_pDlg->GetDlgItem(IDC_ADD_TO_ALBUM);
    ASSERT_EVENTUALLY(pAdd->isEnabled());
    QTest::mouseClick(pAdd, Qt::LeftButton, {}, pAdd->rect().center());
    ASSERT_EVENTUALLY(m_pDlg->GetDestList()->GetItemCount() == 1);
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_TRUE(BurnButton()->isEnabled());

    // Every turn of the event loop while the disc is taken out and put back.
    int nLoadingTurns = 0;
    int nBurnWhileLoading = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&]
                     {
                         if (!m_pDlg->IsDiscLoading())
                             return;
                         ++nLoadingTurns;
                         nBurnWhileLoading += BurnButton()->isEnabled() ? 1 : 0;
                     });
    watch.start(0);
    const brenix::BX_DEVICE_TYPE writer = m_pDlg->GetDiscStatus().m_writer;
    ASSERT_EQ(brenix::OpenTray(writer, true), brenix::BX_OK);
    ASSERT_EVENTUALLY(!m_pDlg->GetDiscStatus().m_bDiscLoaded && Idle());
    ASSERT_EQ(brenix::OpenTray(writer, false), brenix::BX_OK);
    ASSERT_EVENTUALLY(m_pDlg->GetDiscStatus().m_bDiscLoaded && Idle());
    watch.stop();

    EXPECT_GT(nLoadingTurns, 0);
    EXPECT_EQ(nBurnWhileLoading, 0) << "of " << nLoadingTurns;
    EXPECT_TRUE(BurnButton()->isEnabled());
}

} // namespace
