// The conflict dialog on a screen of twice the density: the program runs at QT_SCALE_FACTOR=2,
// the icon is the skin's double and the pictures are made at the device pixels. The single
// density is checked with the other disc dialogs.

#include "ConflictDlgPixels.h"
#include "support/EnglishResources.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{

// Before the test environment makes the application.
const bool s_bScaled = qputenv("QT_SCALE_FACTOR", "2");

class ConflictDlgHiDpiTest : public EngineFixture
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(LoadEnglishResources(m_module)); }
    void TearDown() override
    {
        EngineFixture::TearDown();
        UnloadEnglishResources();
    }

    CResourceModule m_module;
};

TEST_F(ConflictDlgHiDpiTest, IconAndPictureAreDrawnAtTheDevicePixels)
{
    ASSERT_NO_FATAL_FAILURE(WriteGradientPhoto(SourcePath(QStringLiteral("new/a.jpg"))));
    auto pRoot = MakeRoot();
    CFileNode* pNew = AddLocal(pRoot.get(), SourcePath(QStringLiteral("new/a.jpg")));
    ConflictPieces pieces;
    ASSERT_NO_FATAL_FAILURE(GrabConflictPieces(pNew, nullptr, pieces));
    EXPECT_EQ(pieces.dRatio, 2.0);
    EXPECT_EQ(pieces.icon.size(), QSize(64, 64));
    ExpectConflictPieces(pieces);
}

} // namespace
