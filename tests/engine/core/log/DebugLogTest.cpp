/*
 * Sets a sink on the global log, writes to it in several ways and checks the lines the sink
 * collected, in order.
 */
#include "engine/core/DebugLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DebugLog, SinkReceivesFormattedLinesAndCanBeRemoved) {
    std::vector<std::string> lines;
    DebugLog.SetSink([&](const std::string& line) { lines.push_back(line); });
    DebugPrint("ID [0x%08X] %s", 0x1234u, "○");
    DebugLog.Write(42);
    DebugLog.Print("  ＣＰＵ名        ：%s (%d, %d, %d)", "unknown", 15, 1, 2);
    DebugLog.Write(std::string("text"));
    DebugLog.Nop();
    // The sink holds a reference to the local vector, so it must be removed before the test ends.
    DebugLog.SetSink(nullptr);
    DebugPrint("not seen");
    DebugLog.Print("not seen");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "ID [0x00001234] ○");
    EXPECT_EQ(lines[1], "42");
    EXPECT_EQ(lines[2], "  ＣＰＵ名        ：unknown (15, 1, 2)");
    EXPECT_EQ(lines[3], "text");
}
