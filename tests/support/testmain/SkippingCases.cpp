// A test program for SkippedLogTest: one case passes, three skip.
#include <gtest/gtest.h>

TEST(Cases, Passes) { EXPECT_TRUE(true); }
TEST(Cases, SkipsWithAReason) { GTEST_SKIP() << "no display"; }
TEST(Cases, SkipsWithAReasonOverTwoLines) { GTEST_SKIP() << "first line\nsecond line"; }
TEST(Cases, SkipsWithoutAReason) { GTEST_SKIP(); }
