// The console and map parts the battle feeds: the message log, the order and objective
// lines, and the map's routes.
#include <gtest/gtest.h>

#include <string>

#include "game/interface/MapModeRoutes.h"
#include "game/interface/MessageLog.h"
#include "game/interface/ObjectivePanel.h"
#include "platform/encoding/Encoding.h"

// Ten lines go into a log that keeps nine, so "0" falls out and index 0 is now "1". An index past
// the last line gives null, and an empty string still takes a line of its own.
TEST(MessageLog, NineLinesNewestLast) {
    CMessageLog log;
    for (int i = 0; i < 10; ++i) {
        log.AddLine(std::to_string(i).c_str());
    }
    ASSERT_EQ(log.GetLineCount(), 9);
    EXPECT_STREQ(log.GetLine(0), "1");
    EXPECT_STREQ(log.GetLine(8), "9");
    EXPECT_EQ(log.GetLine(9), nullptr);
    log.AddLine("");
    EXPECT_STREQ(log.GetLine(8), "");
}

// The leading one-byte "x" puts the character boundaries at odd lengths, so a plain cut at an even
// byte count would leave half a character at the end.
TEST(MessageLog, LongLinesAreCutWithoutSplittingACharacter) {
    CMessageLog log;
    const std::string wide = SJIS("あ");
    std::string text = "x";
    for (int i = 0; i < 50; ++i) {
        text += wide;
    }
    log.AddLine(text.c_str());
    EXPECT_EQ(std::string(log.GetLine(0)), text.substr(0, 85));  // 1 + 42 characters of 2 bytes
}

// Indexes past the end or below zero and a null text are refused by a false return. Index 3 is the
// last order line, and index 2 is accepted for the primaries where 3 is not.
TEST(ObjectivePanel, LinesAndTheirStates) {
    CObjectivePanel panel;
    EXPECT_FALSE(panel.SetOrderLine(4, "x"));
    EXPECT_FALSE(panel.SetOrderLine(0, nullptr));
    EXPECT_FALSE(panel.AchievePrimary(3));
    EXPECT_FALSE(panel.HideSecondary(-1));

    EXPECT_TRUE(panel.SetOrderLine(3, std::string(60, 'a').c_str()));
    // Text that is too long is cut, not refused: 60 characters go in and 51 stay.
    EXPECT_EQ(std::string(panel.GetOrderLine(3)->Text), std::string(51, 'a'));
    EXPECT_TRUE(panel.AchieveOrderLine(3));
    EXPECT_EQ(panel.GetOrderLine(3)->State, kLineDone);
    // Clearing resets the state and the text together.
    EXPECT_TRUE(panel.ClearOrderLine(3));
    EXPECT_EQ(panel.GetOrderLine(3)->State, kLineEmpty);
    EXPECT_STREQ(panel.GetOrderLine(3)->Text, "");

    EXPECT_TRUE(panel.AchievePrimary(2));
    EXPECT_TRUE(panel.HidePrimary(2));
    EXPECT_EQ(panel.GetPrimary(2)->State, kLineHidden);
    EXPECT_TRUE(panel.ShowSecondary(0));
    EXPECT_EQ(panel.GetSecondary(0)->State, kLineShown);
}

TEST(MapModeRoutes, SetPopAndClear) {
    CMapModeRoutes routes;
    RoutePoint points[kRoutePoints];
    for (int i = 0; i < kRoutePoints; ++i) {
        // Each x is the point's own index, so the values show which points are left after a pop.
        points[i] = {1, CVector3(static_cast<float>(i), 0.0f, 0.0f)};
    }
    EXPECT_FALSE(routes.SetRoute(4, 3, points));
    EXPECT_TRUE(routes.SetRoute(2, 3, points));
    // The pop takes the point at the front: 0, 1, 2 becomes 1, 2.
    EXPECT_TRUE(routes.PopPoint(2));
    ASSERT_EQ(routes.GetCount(2), 2);
    EXPECT_EQ(routes.GetPoints(2)[0].Position.x, 1.0f);
    EXPECT_EQ(routes.GetPoints(2)[1].Position.x, 2.0f);
    EXPECT_TRUE(routes.ClearRoute(2));
    // Popping an empty route succeeds and leaves the count at 0.
    EXPECT_TRUE(routes.PopPoint(2));
    EXPECT_EQ(routes.GetCount(2), 0);
    // A count larger than a route can hold is cut to kRoutePoints.
    routes.SetRoute(0, 9, points);
    EXPECT_EQ(routes.GetCount(0), kRoutePoints);
}
