#pragma once
// The program's English resources, string table and shared fonts, as start-up leaves them, for
// tests whose fixture already derives from another one.

#include "controls/ProgramFolder.h"
#include "controls/ProgramValues.h"
#include "framework/CResourceModule.h"
#include "os/StringTable.h"

#include <gtest/gtest.h>

// Call with ASSERT_NO_FATAL_FAILURE: a module that does not load stops the test.
inline void LoadEnglishResources(CResourceModule& module)
{
    SetProgramFolder(QStringLiteral(LUMARCH_PROGRAM_DIR));
    ASSERT_TRUE(module.Load(ProgramFilePath(QStringLiteral("resENU.so"))));
    CResourceModule::SetCurrent(&module);
    os::CStringTable::Set(module.GetStringTable());
    g_strLangCode() = QStringLiteral("ENU");
    g_dScaleX = g_dScaleY = 1.0;
    CreateSharedFonts(false);
}

inline void UnloadEnglishResources()
{
    CResourceModule::SetCurrent(nullptr);
    os::CStringTable::Set({});
    SetProgramFolder({});
}
