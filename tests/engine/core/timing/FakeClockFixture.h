#pragma once
// Installs a fake clock for the life of a test fixture; every stopwatch built inside reads it.
#include "platform/time/FakeClock.h"

#include <gtest/gtest.h>

class FakeClockTest : public ::testing::Test {
protected:
    // Installed before the members of a derived fixture are built.
    FakeClockTest() { platform::SetClock(&clock); }
    ~FakeClockTest() override { platform::SetClock(nullptr); }

    platform::FakeClock clock{1000};
};
