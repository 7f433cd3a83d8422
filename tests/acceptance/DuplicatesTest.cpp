// Duplicates by content: a copy of a photo already on the disc, under another name, is
// recognised when it is added and the user is asked about it.

#include "JourneyFixture.h"

using namespace journey;

namespace
{

class DuplicatesTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        ASSERT_TRUE(SavePhoto(Pictures("Garden/rose.jpg"), "2021:06:01 08:00:00", 1));
        ASSERT_TRUE(SavePhoto(Pictures("Garden/tulip.jpg"), "2021:06:02 08:00:00", 2));
        // An earlier run burned the rose; the disc is in the writer when the program starts.
        ASSERT_EQ(brenix::Init(brenix::BX_INIT_DEFAULT | brenix::BX_INIT_EMULATED_ONLY, nullptr),
                  brenix::BX_OK);
        auto pRoot = enginetest::MakeRoot();
        enginetest::AddLocal(pRoot.get(), Pictures("Garden/rose.jpg"));
        const int nBurned = enginetest::Burn(brenix::GetDevice(0), pRoot.get(), "Garden");
        brenix::Deinit();
        ASSERT_EQ(nBurned, 0);
        // The copy, under another name, in the pictures folder the program opens in.
        ASSERT_TRUE(QFile::copy(Pictures("Garden/rose.jpg"), Pictures("IMG_0001.jpg")));
    }
};

TEST_F(DuplicatesTest, ACopyOfABurnedPhotoUnderAnotherNameIsAskedAbout)
{
    RunProgram(
        [&]
        {
            // The disc is read in: the rose shows as on it.
            ASSERT_EVENTUALLY(Dest()->GetItemCount() == 1 && Idle());
            EXPECT_TRUE(OnDisc(Dest(), QStringLiteral("rose.jpg")));
            // Its copy is marked as already burned; the other photos are not.
            EXPECT_EVENTUALLY(OnDisc(Source(), QStringLiteral("IMG_0001.jpg")));
            EXPECT_FALSE(OnDisc(Source(), QStringLiteral("Garden")));

            Tick(Source(), IndexOf(Source(), QStringLiteral("IMG_0001.jpg")));
            Click(IDC_ADD_TO_ALBUM);
            ASSERT_EVENTUALLY(!m_answers.m_conflicts.isEmpty() || !m_answers.m_messages.isEmpty());
            Settle();
            ASSERT_EQ(m_answers.m_conflicts.size(), 1)
                << m_answers.m_messages.join('|').toStdString();
            EXPECT_TRUE(m_answers.m_conflicts[0].contains(QStringLiteral("IMG_0001.jpg")))
                << m_answers.m_conflicts[0].toStdString();
            // Answered with Cancel: nothing joins the compilation.
            EXPECT_EQ(Listed(Dest()), "rose.jpg");
            EXPECT_FALSE(Enabled(IDC_BURN));
        });
}

} // namespace
