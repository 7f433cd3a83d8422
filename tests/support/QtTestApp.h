#pragma once
// The QApplication a widget test program runs in: a GoogleTest environment that creates it on
// the offscreen platform before the first test and destroys it after the last. A test program
// gets it by linking QtTestApp.cpp (lumarch_add_test ... QT_APP), which registers it once.

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

class QtTestApp : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<QApplication> m_pApp;
};
