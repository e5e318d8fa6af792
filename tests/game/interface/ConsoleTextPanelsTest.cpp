// The console frame and its text panels over a hand-built battle: the glyph font's table, the
// clock's digits, the durability readout's rows, the message log's ageing and overflow, the
// objective lines' states and marks, the warning lamps' hold times, and a console without its
// image pack.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/TextSurface.h"
#include "game/interface/ConsoleGlyphFont.h"
#include "game/interface/DigitReadout.h"
#include "game/interface/MessageLog.h"
#include "game/interface/MissionClock.h"
#include "game/interface/ObjectivePanel.h"
#include "game/interface/WarningLamps.h"
#include "tests/game/interface/ConsoleFixture.h"

namespace {

// Counts the non-zero pixels of a text surface. A missing surface gives -1 rather than 0, so a
// check for 0 passes only when a surface exists and is blank.
int32_t TextPixels(const CTextSurface* text) {
    if (!text) return -1;
    const CTextBitmap& bitmap = text->GetBitmap();
    int32_t n = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) n += bitmap.Pixel(x, y) != 0;
    return n;
}

// The expected values follow one rule: characters 33 to 127 map to glyph c - 33, so '0' (48) is
// glyph 15, and the rest of the cases, the space among them, fall back to glyph 95. Glyph 50
// starts the second row, 9 pixels down, with its left edge back at 0.
TEST(ConsoleGlyphFont, GlyphsOfCharactersAndTheirPlaces) {
    namespace font = ConsoleGlyphFont;
    const struct {
        uint8_t c;
        int32_t glyph, left, width, top;
    } cases[] = {
        {'!', 0, 0, 2, 0},     {'%', 4, 18, 7, 0},    {'/', 14, 57, 4, 0},   {'0', 15, 61, 6, 0},
        {'9', 24, 115, 6, 0},  {'R', 49, 249, 6, 0},  {'S', 50, 0, 6, 9},    {'W', 54, 24, 10, 9},
        {127, 94, 240, 4, 9},  {' ', 95, 244, 6, 9},  {0x80, 95, 244, 6, 9}, {0, 95, 244, 6, 9},
        {0x82, 95, 244, 6, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.c));
        const int32_t g = font::GlyphOf(c.c);
        EXPECT_EQ(g, c.glyph);
        EXPECT_EQ(font::Left(g), c.left);
        EXPECT_EQ(font::Width(g), c.width);
        EXPECT_EQ(font::RowTop(g), c.top);
    }
    EXPECT_EQ(font::Left(49) + font::Width(49), 255);  // row 0 ends at x 255
    EXPECT_EQ(font::Left(95) + font::Width(95), 250);  // row 1 at x 250
    // Digits are 6 pixels apart, from 61 for '0' to 115 for '9' (61 + 9 * 6). DigitLeft has to
    // agree with the table for all ten, or text and digits drawn through it would be cut from
    // different places.
    for (int d = 0; d < 10; ++d) EXPECT_EQ(font::Left(font::GlyphOf(uint8_t('0' + d))), font::DigitLeft(d));
}

class ConsoleTest : public ConsoleFixture {};

// Covers the split into digits, the cells those digits are cut from, then a running battle. In the
// cases, 36000 + 7 * 3600 + 754 seconds is 17 hours, 12 minutes and 34 seconds. At 200 hours the
// tens digit stops at 9 while the units digit is still 0, so the clock reads 90 and not 99.
TEST_F(ConsoleTest, TheClockShowsHoursMinutesAndSecondsOfTheBattle) {
    const struct {
        uint32_t seconds;
        std::array<int32_t, 6> digits;
    } cases[] = {
        {0, {0, 0, 0, 0, 0, 0}},         {59, {0, 0, 0, 0, 5, 9}},         {3599, {0, 0, 5, 9, 5, 9}},
        {3600, {0, 1, 0, 0, 0, 0}},      {36000 + 7 * 3600 + 754, {1, 7, 1, 2, 3, 4}},
        {99 * 3600 + 3599, {9, 9, 5, 9, 5, 9}}, {200 * 3600, {9, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(CMissionClock::Digits(c.seconds), c.digits) << c.seconds;
    // Cells are 12 by 21 pixels in two columns of five: digit 4 starts at 72 + 4 * 21 = 156, and
    // digit 5 goes back to the top, one column to the right.
    EXPECT_EQ(CMissionClock::DigitCell(0), (SpriteRect{230, 72, 242, 93}));
    EXPECT_EQ(CMissionClock::DigitCell(4), (SpriteRect{230, 156, 242, 177}));
    EXPECT_EQ(CMissionClock::DigitCell(5), (SpriteRect{242, 72, 254, 93}));
    EXPECT_EQ(CMissionClock::DigitCell(9), (SpriteRect{242, 156, 254, 177}));

    // 61 seconds of battle: 00 01 01 in the six digit sprites, at their places.
    Build();
    // The battle runs at 60 updates a second, so 3660 updates make 61 seconds. Only the world is
    // stepped here; the console update that follows brings the sprites up to date.
    for (int i = 0; i < 61 * 60; ++i) world->Update();
    Updates(1);
    const CMissionClock& clock = *console->GetMissionClock();
    const int32_t expected[6] = {0, 0, 0, 1, 0, 1};
    const int32_t xs[6] = {32, 47, 69, 84, 105, 120};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(clock.GetBatch().GetRect(clock.GetDigitSprite(i)), CMissionClock::DigitCell(expected[i])) << i;
        EXPECT_EQ(clock.GetBatch().GetPosition(clock.GetDigitSprite(i)), (std::array<int32_t, 2>{xs[i], 12}));
    }
    // The world's pause shows the indicator and its end hides it.
    EXPECT_FALSE(clock.GetBatch().IsShown(clock.GetIndicatorSprite()));
    // No console update comes between the pause and the check, so the indicator has to change
    // inside SetPause itself.
    world->SetPause(true);
    EXPECT_TRUE(clock.GetBatch().IsShown(clock.GetIndicatorSprite()));
    world->SetPause(false);
    EXPECT_FALSE(clock.GetBatch().IsShown(clock.GetIndicatorSprite()));
}

// With a maximum of 1000, the percentage is durability / 10 rounded down: 295 shows 29 and a bar
// 29 pixels wide, from x 128 to 157. The bar's source row changes at 30 and at 60 percent, which
// is why the cases sit on both sides of each limit. A leading zero in the hundreds is blank, but
// the tens keep theirs, so 0 shows as 00 with a bar of no width.
TEST_F(ConsoleTest, TheReadoutShowsDurabilityInThreeColourRows) {
    Build();
    player->SetMaxDurability(1000);
    const CDigitReadout& readout = *console->GetDigitReadout();
    const SpriteRect blank = CDigitReadout::kBlankCell;
    const struct {
        int32_t durability;
        SpriteRect hundreds, tens, units, bar;
    } cases[] = {
        {295, blank, CDigitReadout::DigitCell(2), CDigitReadout::DigitCell(9), {128, 140, 157, 144}},
        {300, blank, CDigitReadout::DigitCell(3), CDigitReadout::DigitCell(0), {128, 136, 158, 140}},
        {599, blank, CDigitReadout::DigitCell(5), CDigitReadout::DigitCell(9), {128, 136, 187, 140}},
        {600, blank, CDigitReadout::DigitCell(6), CDigitReadout::DigitCell(0), {128, 132, 188, 136}},
        {1000, CDigitReadout::DigitCell(1), CDigitReadout::DigitCell(0), CDigitReadout::DigitCell(0), {128, 132, 228, 136}},
        {0, blank, CDigitReadout::DigitCell(0), CDigitReadout::DigitCell(0), {128, 140, 128, 144}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.durability);
        player->SetDurability(c.durability);
        Updates(1);
        EXPECT_EQ(readout.GetBatch().GetRect(readout.GetSprite(CDigitReadout::kHundreds)), c.hundreds);
        EXPECT_EQ(readout.GetBatch().GetRect(readout.GetSprite(CDigitReadout::kTens)), c.tens);
        EXPECT_EQ(readout.GetBatch().GetRect(readout.GetSprite(CDigitReadout::kUnits)), c.units);
        EXPECT_EQ(readout.GetBatch().GetRect(readout.GetSprite(CDigitReadout::kBar)), c.bar);
    }
    EXPECT_EQ(CDigitReadout::DigitCell(7), (SpriteRect{199, 92, 211, 102}));
    // Layout 1 moves the design by (80, 120).
    EXPECT_EQ(readout.GetBatch().GetPosition(readout.GetSprite(CDigitReadout::kPercent)), (std::array<int32_t, 2>{501, 562}));
}

// The wait belongs to the whole log, not to each line: when it runs out only the oldest line goes,
// and the wait starts again for the rest.
TEST_F(ConsoleTest, LogLinesAgeOutOneBy3601QuietFrames) {
    Build();
    CMessageLog& log = *console->GetMessageLog();
    world->ShowMessage("one");
    world->ShowMessage("two");
    world->ShowMessage("three");
    Updates(1);
    const int32_t threeLines = TextPixels(log.GetText());
    EXPECT_GT(threeLines, 0);
    // With the update above this makes 3601 since the last message, and all three lines are still
    // there; the next update drops "one".
    Updates(3600);
    EXPECT_EQ(log.GetLineCount(), 3);
    Updates(1);
    ASSERT_EQ(log.GetLineCount(), 2);
    EXPECT_STREQ(log.GetLine(0), "two");
    // The text surface must be redrawn when a line goes, so fewer pixels are left than with three
    // lines.
    EXPECT_LT(TextPixels(log.GetText()), threeLines);
    // A line just before the next would go restarts the wait for all.
    Updates(3600);
    // The new line restarts the wait one update before "two" would have gone, so "two", "three"
    // and "four" all last another 3601 updates.
    log.AddLine("four");
    Updates(3601);
    EXPECT_EQ(log.GetLineCount(), 3);
    Updates(1);
    EXPECT_EQ(log.GetLineCount(), 2);
    // Two lines are left, and each takes at most 3601 further updates to go.
    Updates(2 * 3601);
    EXPECT_EQ(log.GetLineCount(), 0);
    EXPECT_EQ(TextPixels(log.GetText()), 0);
    // The count keeps running in map mode.
    log.AddLine("five");
    // The argument true means map mode. The line still goes on the 3602nd update after it was
    // added.
    for (int i = 0; i < 3602; ++i) console->Update(true);
    EXPECT_EQ(log.GetLineCount(), 0);
}

// Runs the log by itself, without a console, and adds lines even before Init.
TEST(MessageLog, NineLinesNewestLastCutAtACharacter) {
    CMessageLog log;
    // The tenth line pushes out the oldest, "0", leaving "1" to "9" at indexes 0 to 8.
    for (int i = 0; i < 10; ++i) log.AddLine(std::to_string(i).c_str());
    ASSERT_EQ(log.GetLineCount(), 9);
    EXPECT_STREQ(log.GetLine(0), "1");
    EXPECT_STREQ(log.GetLine(8), "9");
    // A null text is stored as an empty line. It takes a place like any other, so "1" is pushed
    // out.
    log.AddLine(nullptr);
    EXPECT_STREQ(log.GetLine(8), "");
    EXPECT_STREQ(log.GetLine(0), "2");
    // Without images the log still keeps and ages its lines.
    log.Init(1);
    for (int i = 0; i < 3602; ++i) log.Update();
    EXPECT_EQ(log.GetLineCount(), 8);
    // Reset empties the texts but leaves the line count alone, so the eight lines remain as
    // blanks.
    log.Reset();
    EXPECT_EQ(log.GetLineCount(), 8);
    EXPECT_STREQ(log.GetLine(0), "");
}

// The steps share one panel, and each starts from the state the one before left, so their order
// matters. Hiding a line keeps its text: primary 1 is hidden, achieved and shown again without a
// second SetPrimary and still reads "PT:Base". Clearing an order line erases the text as well.
TEST_F(ConsoleTest, ObjectiveLinesMoveThroughTheirStates) {
    Build();
    CObjectivePanel& panel = *console->GetObjectivePanel();
    const ConsoleBatch& marks = panel.GetMarks();
    struct Step {
        const char* name;
        bool (*act)(CObjectivePanel&);
        int32_t row, state;
        bool bullet, done, drawn;
    };
    const Step steps[] = {
        {"primary set", [](CObjectivePanel& p) { return p.SetPrimary(1, "PT:Base"); }, 5, kLineShown, true, false, true},
        {"primary done", [](CObjectivePanel& p) { return p.AchievePrimary(1); }, 5, kLineDone, true, true, true},
        {"done hidden", [](CObjectivePanel& p) { return p.HidePrimary(1); }, 5, kLineHidden, false, false, false},
        {"hidden done", [](CObjectivePanel& p) { return p.AchievePrimary(1); }, 5, kLineDone, true, true, true},
        {"done shown", [](CObjectivePanel& p) { return p.ShowPrimary(1); }, 5, kLineShown, true, false, true},
        {"secondary set", [](CObjectivePanel& p) { return p.SetSecondary(2, "ST:Bridge"); }, 9, kLineShown, true, false, true},
        {"secondary hidden", [](CObjectivePanel& p) { return p.HideSecondary(2); }, 9, kLineHidden, false, false, false},
        {"order set", [](CObjectivePanel& p) { return p.SetOrderLine(2, "Move"); }, 2, kLineShown, true, false, true},
        {"order done", [](CObjectivePanel& p) { return p.AchieveOrderLine(2); }, 2, kLineDone, true, true, true},
        {"order cleared", [](CObjectivePanel& p) { return p.ClearOrderLine(2); }, 2, kLineEmpty, false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // A refused step stops the test here, since the later steps build on its result.
        ASSERT_TRUE(s.act(panel));
        Updates(1);
        // Rows run through all three groups: 0 to 3 are order lines, 4 to 6 primary targets, and
        // secondary targets start at 7. Secondary 2 is therefore row 9.
        const ObjectiveLine* line = s.row < 4 ? panel.GetOrderLine(s.row) : s.row < 7 ? panel.GetPrimary(s.row - 4)
                                                                                      : panel.GetSecondary(s.row - 7);
        EXPECT_EQ(line->State, s.state);
        EXPECT_EQ(marks.IsShown(panel.GetBullet(s.row)), s.bullet);
        EXPECT_EQ(marks.IsShown(panel.GetDoneMark(s.row)), s.done);
        EXPECT_EQ(std::string(panel.GetDrawnText(s.row)).empty(), !s.drawn);
    }
    EXPECT_STREQ(panel.GetDrawnText(5), "PT:Base");
    EXPECT_EQ(panel.GetOrderLine(2)->Text[0], '\0');
    // Rows 12 pixels apart from (8, 349) under layout 1.
    EXPECT_EQ(marks.GetPosition(panel.GetBullet(5)), (std::array<int32_t, 2>{8, 409}));

    // Refusals change nothing.
    EXPECT_FALSE(panel.SetPrimary(3, "x"));
    // There are four order lines, so index 4 is the first one refused, just as 3 is for the three
    // primary targets.
    EXPECT_FALSE(panel.SetOrderLine(4, "x"));
    EXPECT_FALSE(panel.SetOrderLine(0, nullptr));
    EXPECT_FALSE(panel.HideSecondary(-1));
    EXPECT_EQ(panel.GetOrderLine(0)->State, kLineEmpty);
    // A never-set target line shows nothing; a long text keeps 51 bytes.
    EXPECT_TRUE(panel.AchieveSecondary(0));
    EXPECT_TRUE(panel.SetOrderLine(3, std::string(60, 'a').c_str()));
    EXPECT_EQ(std::string(panel.GetOrderLine(3)->Text), std::string(51, 'a'));
}

// A lamp's hold restarts in each update that sees its flag, and the flag's number is not the
// lamp's: flag 2 lights lamp 1, flag 5 lights lamp 3.
TEST_F(ConsoleTest, LampsHoldFor31UpdatesAfterTheirFlagWasLastSeen) {
    Build();
    const CWarningLamps& lamps = *console->GetWarningLamps();
    // Lit means that both the lamp's state and its sprite are on. A false result does not tell
    // which of them is off, so the sprite is also checked alone below.
    auto lit = [&](int32_t lamp) { return lamps.IsLit(lamp) && lamps.GetBatch().IsShown(lamps.GetSprite(lamp)); };

    // A flag of one frame: lit in updates 1 to 31, out in the 32nd.
    player->SetFlag(2, true);
    Updates(1);
    player->SetFlag(2, false);
    Updates(30);
    EXPECT_TRUE(lit(1));
    Updates(1);
    EXPECT_FALSE(lit(1));
    EXPECT_FALSE(lamps.GetBatch().IsShown(lamps.GetSprite(1)));

    // Damage in two frames 20 apart: lit from the first until 31 updates after the second;
    // the panel takes the damage flag from the unit.
    player->SetFlag(kAttackedLamp, true);
    Updates(1);
    // The test clears flag 2 itself, but the damage flag is cleared by the panel as it reads it,
    // so each hit counts once.
    EXPECT_EQ(player->Flag(kAttackedLamp), 0);
    Updates(19);
    player->SetFlag(kAttackedLamp, true);
    // The second hit is seen in update 21, the first of these 31, so the lamp is still lit in
    // update 51 and goes out in update 52.
    Updates(31);
    EXPECT_TRUE(lit(4));
    Updates(1);
    EXPECT_FALSE(lit(4));

    // A flag that stays set keeps its lamp; both area flags light lamp 0; flag 4 lights none.
    player->SetFlag(0, true);
    player->SetFlag(1, true);
    player->SetFlag(4, true);
    player->SetFlag(5, true);
    // This is far longer than the 31-update hold, so a lamp still lit is kept on by its flag.
    Updates(100);
    EXPECT_TRUE(lit(0));
    EXPECT_TRUE(lit(3));
    for (int32_t lamp : {1, 2, 4}) EXPECT_FALSE(lit(lamp)) << lamp;
    // Lamps 3 and 4 share one place on the console.
    EXPECT_EQ(lamps.GetBatch().GetPosition(lamps.GetSprite(3)), lamps.GetBatch().GetPosition(lamps.GetSprite(4)));
    EXPECT_EQ(lamps.GetBatch().GetPosition(lamps.GetSprite(0)), (std::array<int32_t, 2>{715, 389}));
}

// The second argument of Build leaves out the image pack. Panels must still consume flags, store
// lines and track states with no batch behind them, and Draw must still report success.
TEST_F(ConsoleTest, WithoutItsPackTheConsoleKeepsItsStateAndDrawsNothing) {
    Build(true, true);
    EXPECT_EQ(console->GetImagePack(), nullptr);
    EXPECT_EQ(console->GetMissionClock()->GetBatch().Get(), nullptr);
    player->SetFlag(kAttackedLamp, true);
    world->ShowMessage("radio");
    console->GetObjectivePanel()->SetPrimary(0, "PT:x");
    Updates(2);
    EXPECT_TRUE(console->GetWarningLamps()->IsLit(4));
    EXPECT_EQ(player->Flag(kAttackedLamp), 0);
    EXPECT_EQ(console->GetMessageLog()->GetLineCount(), 1);
    EXPECT_STREQ(console->GetObjectivePanel()->GetDrawnText(4), "PT:x");
    EXPECT_TRUE(console->Draw(false));
    EXPECT_TRUE(console->Draw(true));
}

// Build(false) skips Init. The panels already exist and accept text, and the world's pause still
// reaches the clock.
TEST_F(ConsoleTest, AConsoleWithoutInitIsReachableAndGoesQuietly) {
    Build(false);
    EXPECT_TRUE(console->GetMessageLog()->AddLine("x"));
    EXPECT_TRUE(console->GetObjectivePanel()->SetOrderLine(2, "order"));
    world->SetPause(true);
    EXPECT_TRUE(console->GetMissionClock()->IsIndicatorShown());
    // Destroys the console while the world is still there and paused, which has to work without
    // Init having run.
    console.reset();
}

}  // namespace
