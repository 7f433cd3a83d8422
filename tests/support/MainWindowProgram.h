#pragma once
// The program as start-up leaves it for a test of the main window: a home of the test's own, the
// English resources, the skin's images and the shared fonts. A fixture that adds more takes its
// own things down first, then calls TearDown here.

#include "CSkinImageSet.h"
#include "TempHome.h"
#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "controls/SkinCatalog.h"
#include "framework/CResourceModule.h"
#include "framework/GdiFont.h"
#include "os/StringTable.h"

#include <QFont>
#include <QLatin1String>
#include <QString>

#include <gtest/gtest.h>

class MainWindowProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
        ASSERT_TRUE(m_module.Load(ProgramFilePath(QStringLiteral("resENU.so"))));
        CResourceModule::SetCurrent(&m_module);
        os::CStringTable::Set(m_module.GetStringTable());
        ASSERT_EQ(m_images.Load(SkinFolder()), CSkinImageSet::COUNT);
        g_dScaleX = g_dScaleY = 1.0;
        CreateSharedFonts(false);
        m_pathFont = CreatePixelFont(QStringLiteral("Segoe UI"), 14);
        g_pPathFont = &m_pathFont;
    }
    void TearDown() override
    {
        CResourceModule::SetCurrent(nullptr);
        os::CStringTable::Set({});
        SetProgramFolder({});
        g_pPathFont = nullptr;
    }

    QString Home(const char* pszBelow) const { return m_home.path() + QLatin1String(pszBelow); }

    TempHome m_home;
    CResourceModule m_module;
    CSkinImageSet m_images;
    QFont m_pathFont;
};
