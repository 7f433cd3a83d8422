// The source fill of the main window, for what it learns besides the records: whether the open
// folder has subfolders, which the path bar shows as the arrow after the last folder. The window
// thread never lists the folder for it; the fill's worker tells it.

#include "CLumarchDlg.h"
#include "CSkinImageSet.h"
#include "controls/CListCtrlEx1.h"
#include "controls/CPathNavBar.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "framework/CResourceModule.h"
#include "framework/GdiFont.h"
#include "os/StringTable.h"
#include "EventWait.h"
#include "TempHome.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{

struct SUBFOLDER_CASE
{
    const char* pszName;
    QStringList subfolders; // made in the pictures folder, each empty
    bool bArrow;
};

class PaneFillPathBarTest : public ::testing::TestWithParam<SUBFOLDER_CASE>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        const QString strPictures = m_home.path() + QStringLiteral("/Pictures");
        ASSERT_TRUE(QDir().mkpath(strPictures));
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        ASSERT_TRUE(photo.save(strPictures + QStringLiteral("/p.jpg"), "JPEG"));
        for (const QString& strFolder : GetParam().subfolders)
            ASSERT_TRUE(QDir(strPictures).mkpath(strFolder));
        SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
        ASSERT_TRUE(m_module.Load(ProgramFilePath(QStringLiteral("resENU.so"))));
        CResourceModule::SetCurrent(&m_module);
        os::CStringTable::Set(m_module.GetStringTable());
        ASSERT_EQ(m_images.Load(SkinFolder()), CSkinImageSet::COUNT);
        g_dScaleX = g_dScaleY = 1.0;
        m_pathFont = CreatePixelFont(QStringLiteral("Segoe UI"), 14);
        g_pPathFont = &m_pathFont;
    }
    void TearDown() override
    {
        m_pDlg.reset();
        CResourceModule::SetCurrent(nullptr);
        os::CStringTable::Set({});
        SetProgramFolder({});
        g_pPathFont = nullptr;
    }
    // The type of the segment of the path's last folder; -1 when it is not shown.
    int LastFolderSegment() const
    {
        const CPathNavBar* pBar = m_pDlg->GetPathBar();
        const int nLast = static_cast<int>(pBar->GetComponents().size()) - 1;
        for (const PathSegment& segment : pBar->GetSegments())
            if (segment.component == nLast)
                return segment.type;
        return -1;
    }

    TempHome m_home;
    CResourceModule m_module;
    CSkinImageSet m_images;
    QFont m_pathFont;
    std::unique_ptr<CLumarchDlg> m_pDlg;
};

TEST_P(PaneFillPathBarTest, TheLastFolderHasItsArrowExactlyWhenItHasAVisibleSubfolder)
{
    m_pDlg = std::make_unique<CLumarchDlg>(&m_images);
    m_pDlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
    ASSERT_EVENTUALLY(!m_pDlg->IsSourceFilling());
    ASSERT_EQ(m_pDlg->GetSourcePath(), m_home.path() + QStringLiteral("/Pictures"));
    EXPECT_EQ(LastFolderSegment(), GetParam().bArrow ? SEG_FOLDER : SEG_FOLDER_NOARROW);
    // A later layout (the bar resized) keeps the answer.
    CPathNavBar* pBar = m_pDlg->GetPathBar();
    pBar->resize(pBar->width() - 1, pBar->height());
    EXPECT_EVENTUALLY_EQ(LastFolderSegment(), GetParam().bArrow ? SEG_FOLDER : SEG_FOLDER_NOARROW);
}

INSTANTIATE_TEST_SUITE_P(
    Subfolders, PaneFillPathBarTest,
    ::testing::Values(SUBFOLDER_CASE{"PhotosOnly", {}, false},
                      // Not listed in the pane (no media in it), but the bar's menu offers it.
                      SUBFOLDER_CASE{"EmptySubfolder", {QStringLiteral("Empty")}, true},
                      SUBFOLDER_CASE{"HiddenSubfolder", {QStringLiteral(".cache")}, false}),
    [](const ::testing::TestParamInfo<SUBFOLDER_CASE>& info) { return info.param.pszName; });

} // namespace
