#include "engine/core/DebugLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DebugLog, SinkReceivesFormattedLinesAndCanBeRemoved) {
    std::vector<std::string> lines;
    DebugLog.SetSink([&](const std::string& line) { lines.push_back(line); });
    DebugPrint("ID [0x%08X] %s", 0x1234u, "○");
    DebugLog.Write(42);
    DebugLog.SetSink(nullptr);
    DebugPrint("not seen");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ID [0x00001234] ○");
    EXPECT_EQ(lines[1], "42");
}
