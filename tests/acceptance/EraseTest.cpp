// Erasing a rewritable disc from the window: a DVD+RW that holds two sessions is erased through
// the destination's Edit menu, asked about first, and shows as a blank disc afterwards.

#include "JourneyFixture.h"

#include "os/StringTable.h"

using namespace journey;

namespace
{

class EraseTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        // About a megabyte each, so that the capacity text shows what they take.
        ASSERT_TRUE(SavePhoto(Pictures("Garden/rose.jpg"), "2024:05:10 08:00:00", 1,
                              QSize(640, 640), true));
        ASSERT_TRUE(SavePhoto(Pictures("Garden/tulip.jpg"), "2024:05:11 08:00:00", 2,
                              QSize(640, 640), true));
    }

    // One photo of Garden ticked, added and burned as a session of its own; the disc put back
    // and the photo unticked, or the next add would ask about it as burned before.
    void BurnOne(const char* pszName, int nCompilation)
    {
        const int nItem = IndexOf(Source(), QLatin1String(pszName));
        Tick(Source(), nItem);
        AddTicked(nCompilation);
        Burn();
        CloseTray();
        ASSERT_TRUE(OnDisc(Dest(), QLatin1String(pszName))) << Listed(Dest());
        QTest::mouseClick(Source()->viewport(), Qt::LeftButton, {},
                          Source()->GetCheckBoxRect(nItem).center());
        ASSERT_EVENTUALLY(Source()->GetEntry(nItem)->m_nCheck == CHECK_NONE);
    }
    const QLabel* CapacityText() const
    {
        return qobject_cast<const QLabel*>(m_pDlg->GetDlgItem(IDC_CAPACITY_TEXT));
    }
};

TEST_F(EraseTest, ADiscWithTwoSessionsIsErasedFromTheDiscMenuAndShowsBlank)
{
    RunProgram(
        [&]
        {
            ASSERT_NE(CapacityText(), nullptr);
            // What a blank disc shows, before anything is burned.
            const QString strBlank = CapacityText()->text();
            const DWORD nBlankCapacity = m_pDlg->GetDiscCapacity();
            EXPECT_EQ(m_pDlg->GetUsedOnDisc(), 0u);

            OpenSourceItem(QStringLiteral("Garden"));
            BurnOne("rose.jpg", 1);
            BurnOne("tulip.jpg", 2);
            EXPECT_EQ(enginetest::ReadXorrisoToc(Image()).nSessions, 2);
            EXPECT_GT(m_pDlg->GetUsedOnDisc(), 0u);
            EXPECT_NE(CapacityText()->text(), strBlank);
            EXPECT_FALSE(Enabled(IDC_BURN));

            m_answers.m_messages.clear();
            m_answers.m_nMessageAnswer = IDOK; // Yes
            ChooseFromMenu(IDC_DISC_MENU, {QStringLiteral("Erase Disc...")});
            // Erased and read in again: nothing on it, the figures of a blank disc.
            ASSERT_EVENTUALLY(m_pDlg->GetUsedOnDisc() == 0 && Dest()->GetItemCount() == 0 && Idle())
                << Listed(Dest());
            EXPECT_EQ(
                m_answers.m_messages.value(0),
                QStringLiteral("Erase the disc \"Summer\" (DVD+RW)? All data on it will be lost."));
            EXPECT_TRUE(brenix::IsDiscPresent(m_pDlg->GetDiscStatus().m_writer));
            EXPECT_EQ(m_pDlg->GetDiscCapacity(), nBlankCapacity);
            EXPECT_EQ(CapacityText()->text(), strBlank);
            EXPECT_FALSE(Enabled(IDC_BURN));
            // The photos are no longer marked as burned in the source pane.
            EXPECT_EVENTUALLY(!OnDisc(Source(), QStringLiteral("rose.jpg")));
            EXPECT_EVENTUALLY(!OnDisc(Source(), QStringLiteral("tulip.jpg")));
        });
    const enginetest::XorrisoToc toc = enginetest::ReadXorrisoToc(Image());
    EXPECT_TRUE(toc.bBlank) << toc.text.toStdString();
    EXPECT_EQ(toc.nSessions, 0) << toc.text.toStdString();
}

} // namespace
