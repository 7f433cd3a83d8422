#pragma once
// The program's English resources and shared fonts, as start-up leaves them, for the tests of
// the small windows.

#include "framework/CResourceModule.h"

#include <gtest/gtest.h>

class EnglishProgram : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CResourceModule m_module;
};
