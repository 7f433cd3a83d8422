/*
 * Loads the English resources before a test and unloads them afterwards.
 */
#include "SmallWindowsTestSupport.h"

#include "EnglishResources.h"

void EnglishProgram::SetUp()
{
    LoadEnglishResources(m_module);
}

void EnglishProgram::TearDown()
{
    UnloadEnglishResources();
}
