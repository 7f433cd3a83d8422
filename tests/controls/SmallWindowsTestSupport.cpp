#include "SmallWindowsTestSupport.h"

#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "os/StringTable.h"

void EnglishProgram::SetUp()
{
    SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
    ASSERT_TRUE(m_module.Load(ProgramFilePath(QStringLiteral("resENU.so"))));
    CResourceModule::SetCurrent(&m_module);
    os::CStringTable::Set(m_module.GetStringTable());
    g_strLangCode() = QStringLiteral("ENU");
    g_dScaleX = g_dScaleY = 1.0;
    CreateSharedFonts(false);
}

void EnglishProgram::TearDown()
{
    CResourceModule::SetCurrent(nullptr);
    os::CStringTable::Set({});
    SetProgramFolder({});
}
