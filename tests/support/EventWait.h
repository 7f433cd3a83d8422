#pragma once
// Waiting for the event loop in GoogleTest bodies. Qt's QTRY_* macros only return from the
// function when they fail outside a QTest run, so a wait that never came true would pass
// silently; these run the loop until the condition holds and then check it with GoogleTest.

#include <QTest>

#include <gtest/gtest.h>

// How long a condition may take to come true before the check fails.
inline constexpr int kEventWaitMs = 5000;

#define EXPECT_EVENTUALLY(cond)                                                                    \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, kEventWaitMs)) << "never true: " #cond

#define ASSERT_EVENTUALLY(cond)                                                                    \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, kEventWaitMs)) << "never true: " #cond

// Waits until both sides are equal, then compares them, so a failure prints the values.
#define EXPECT_EVENTUALLY_EQ(a, b)                                                                 \
    do                                                                                             \
    {                                                                                              \
        (void)QTest::qWaitFor([&] { return (a) == (b); }, kEventWaitMs);                           \
        EXPECT_EQ(a, b);                                                                           \
    } while (0)
