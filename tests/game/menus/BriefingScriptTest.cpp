// The built-in briefings: the shape of every mission's script against the campaign's table
// (pages, cells, image, tracks, lines, picture changes, the objectives and conditions pages),
// the text table's page sizes, and the script's accessors and rebuilds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/menus/BriefingScript.h"
#include "game/menus/BuiltInBriefings.h"
#include "platform/encoding/Encoding.h"

namespace {

// One mission's expected shape. linesPerPage has one entry for each page and adds up to lines:
// mission 0 has 11 entries with the sum 49.
struct MissionRow {
    int32_t mission;
    const char* image;
    int32_t cells, pages, firstTrack, lines;
    std::vector<int32_t> linesPerPage;
};

// The rows depend on each other through firstTrack: each page but a mission's last two takes one
// track, and the next mission carries on from there. Mission 0 starts at 9 and has nine such
// pages, so mission 1 starts at 18. Mission 10 comes before them all, with tracks 3 to 8. Adding a
// page to one row shifts the tracks of the rows after it.
const std::vector<MissionRow>& Table() {
    static const std::vector<MissionRow> rows = {
        {0, "ブリーフィング01.bmp", 7, 11, 9, 49, {6, 2, 3, 5, 6, 6, 6, 4, 5, 4, 2}},
        {1, "ブリーフィング02.bmp", 8, 12, 18, 52, {4, 3, 4, 4, 5, 6, 5, 5, 5, 3, 6, 2}},
        {2, "ブリーフィング03.bmp", 8, 18, 28, 92, {4, 6, 6, 4, 6, 6, 6, 3, 6, 6, 4, 6, 6, 5, 6, 6, 4, 2}},
        {3, "ブリーフィング04.bmp", 8, 10, 44, 48, {6, 3, 5, 3, 6, 6, 6, 6, 5, 2}},
        {4, "ブリーフィング05.bmp", 8, 17, 52, 84, {5, 6, 5, 4, 6, 4, 6, 4, 5, 5, 5, 5, 5, 6, 6, 5, 2}},
        {5, "ブリーフィング06.bmp", 10, 16, 67, 84, {5, 4, 6, 6, 6, 6, 6, 6, 6, 4, 5, 6, 6, 4, 6, 2}},
        {6, "ブリーフィング07.bmp", 8, 13, 81, 61, {6, 3, 6, 4, 5, 6, 4, 6, 6, 5, 3, 5, 2}},
        {7, "ブリーフィング08.bmp", 8, 18, 92, 85, {6, 6, 6, 4, 5, 3, 6, 4, 4, 3, 5, 4, 6, 5, 6, 5, 5, 2}},
        {8, "ブリーフィング09.bmp", 10, 17, 108, 87, {5, 5, 6, 4, 6, 6, 5, 6, 4, 5, 5, 5, 6, 6, 5, 6, 2}},
        {9, "ブリーフィング10.bmp", 8, 15, 123, 75, {5, 6, 6, 5, 6, 5, 3, 6, 6, 6, 6, 2, 5, 6, 2}},
        {10, "ブリーフィング00.bmp", 4, 8, 3, 31, {3, 5, 3, 5, 6, 3, 4, 2}},
    };
    return rows;
}

std::string Utf8(const char* cp932) { return platform::Cp932ToUtf8(cp932); }

// Full-width characters of a CP932 line (every built-in line is all double-byte).
int32_t Chars(const char* cp932) {
    // Counts UTF-16 units, which equals characters here because CP932 text converts to one unit
    // per character.
    const std::u16string wide = platform::Cp932ToUtf16(cp932);
    return int32_t(wide.size());
}

// Strips the full-width spaces that pad a line, each three bytes in UTF-8. A line made of padding
// alone comes back empty, which the checks below use to recognise a blank line.
std::string Trimmed(const char* cp932) {
    std::string text = Utf8(cp932);
    while (text.size() >= 3 && text.compare(text.size() - 3, 3, "　") == 0) text.resize(text.size() - 3);
    return text;
}

// Walks each script once from front to back and carries the picture state across pages, since a
// picture may be shown on one page and hidden on a later one.
TEST(BriefingScriptTest, EveryMissionHasTheCampaignShape) {
    int32_t allLines = 0;
    for (const MissionRow& row : Table()) {
        SCOPED_TRACE("mission " + std::to_string(row.mission));
        CBriefingScript script;
        ASSERT_TRUE(script.BuildBriefing(row.mission));
        ASSERT_EQ(script.GetImageCount(), 1);
        EXPECT_EQ(Utf8(script.GetImage(0)->file), row.image);
        EXPECT_EQ(script.GetImage(0)->cellCount, row.cells);
        ASSERT_EQ(script.GetCellCount(), row.cells);
        for (int32_t c = 0; c < row.cells; ++c) {
            const BriefCell* cell = script.GetCell(c);
            EXPECT_EQ(cell->image, 0);
            // Cells fill the image column by column, four to a column. Cell 5 is in column 1, row
            // 1, so its left is 328 and its top 255.
            EXPECT_EQ(cell->left, 328 * (c / 4));
            EXPECT_EQ(cell->top, 255 * (c % 4));
            EXPECT_EQ(cell->right - cell->left, 327);
            EXPECT_EQ(cell->bottom - cell->top, 254);
        }
        ASSERT_EQ(script.GetPageCount(), row.pages);
        // The last two pages are the objectives and the conditions. They have neither tracks nor
        // pictures, so the rules differ from this index on.
        const int32_t narrative = row.pages - 2;
        // shown is the cell now visible, or -1 for none. lastShown keeps its value when a picture
        // is hidden, so the order can still be checked afterwards.
        int32_t lines = 0, shown = -1, lastShown = -1;
        for (int32_t p = 0; p < row.pages; ++p) {
            const BriefPage* page = script.GetPage(p);
            ASSERT_EQ(int32_t(page->events.size()), row.linesPerPage[size_t(p)]) << "page " << p;
            for (size_t k = 0; k < page->events.size(); ++k) {
                const BriefEvent& event = page->events[k];
                // A line of 25 characters at 3 frames each takes 75 frames, so each line starts
                // just as the one before it is complete.
                EXPECT_EQ(event.frame, int32_t(75 * k));
                ASSERT_GE(event.actions.size(), 1u);
                ASSERT_EQ(event.actions[0].type, kBriefTextLine);
                const auto& line = std::get<BriefTextLine>(event.actions[0].data);
                EXPECT_EQ(line.framesPerChar, 3);
                EXPECT_EQ(Chars(line.text), 25) << "page " << p << " line " << k << " " << Utf8(line.text);
                // Blank lines are allowed only on the last two pages, where the objectives use
                // them as spacers.
                if (p < narrative) { EXPECT_FALSE(Trimmed(line.text).empty()) << "page " << p << " line " << k; }
                ++lines;
                for (size_t a = 1; a < event.actions.size(); ++a) {
                    const BriefAction& action = event.actions[a];
                    if (action.type == kBriefPlayTrack) {
                        // A track may only be the second action of a page's first event, right
                        // after the text line. With the check after this loop, that gives every
                        // narrative page exactly one track.
                        EXPECT_TRUE(k == 0 && a == 1 && p < narrative) << "page " << p;
                        EXPECT_EQ(std::get<BriefTrack>(action.data).track, row.firstTrack + p);
                        continue;
                    }
                    ASSERT_EQ(action.type, kBriefShowCell) << "page " << p;
                    EXPECT_LT(p, narrative) << "no pictures on the last two pages";
                    const BriefShow& show = std::get<BriefShow>(action.data);
                    if (show.visible) {
                        // Within one event the old picture has to be hidden before the new one is
                        // shown. The reverse order would find shown still set and fail here.
                        EXPECT_EQ(shown, -1) << "one picture at a time";
                        // Starting from -1, the first picture must be cell 0 and no cell may be
                        // skipped or repeated.
                        EXPECT_EQ(show.cell, lastShown + 1) << "pictures in order";
                        shown = lastShown = show.cell;
                    } else {
                        EXPECT_EQ(show.cell, shown);
                        shown = -1;
                        // A picture still up when the last narrative page opens has to go at once,
                        // not at a later line.
                        if (p == narrative - 1) { EXPECT_EQ(event.frame, 0); }
                    }
                }
                if (p < narrative && k == 0) {
                    ASSERT_GE(event.actions.size(), 2u);
                    EXPECT_EQ(event.actions[1].type, kBriefPlayTrack);
                }
            }
        }
        EXPECT_EQ(shown, -1) << "the last picture is hidden by the last narrative page";
        EXPECT_EQ(lines, row.lines);
        allLines += lines;

        const BriefPage* objectives = script.GetPage(row.pages - 2);
        const BriefPage* conditions = script.GetPage(row.pages - 1);
        const auto text = [](const BriefPage* page, size_t k) {
            return Trimmed(std::get<BriefTextLine>(page->events[k].actions[0].data).text);
        };
        EXPECT_EQ(text(objectives, 0), "プライマリターゲット：");
        // Counted from the end because the number of primary targets varies: the secondary heading
        // is the last line but one, followed by its single entry.
        EXPECT_EQ(text(objectives, objectives->events.size() - 2), "セカンダリターゲット：");
        // rfind with position 0 is a prefix test. Missions 2 and 3 indent their targets by three
        // full-width spaces, the others by at least two.
        const std::string indent = row.mission == 2 || row.mission == 3 ? "　　　" : "　　";
        EXPECT_EQ(text(objectives, 1).rfind(indent, 0), 0u);
        // These missions have a blank line between the primary targets and the secondary heading.
        if (row.mission >= 4 && row.mission <= 9) { EXPECT_EQ(text(objectives, objectives->events.size() - 3), ""); }
        ASSERT_EQ(conditions->events.size(), 2u);
        EXPECT_EQ(text(conditions, 0), "付帯条件：");
        EXPECT_EQ(text(conditions, 1), "　　ミッション開始より１時間経過でミッション失敗");
    }
    // The sum of the table's lines column, which guards against a slip in a row as well as in a
    // script.
    EXPECT_EQ(allLines, 748);
}

// Checks the raw text before it becomes a script. Lines here may be shorter than 25 characters,
// while the built script has exactly 25, so the padding is added in between.
TEST(BriefingScriptTest, TheTextTableFillsEveryPageExactly) {
    for (const MissionRow& row : Table()) {
        const auto& pages = BuiltInBriefingText(row.mission);
        ASSERT_EQ(int32_t(pages.size()), row.pages) << "mission " << row.mission;
        for (size_t p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(int32_t(pages[p].size()), row.linesPerPage[p]) << "mission " << row.mission << " page " << p;
            for (const std::string& line : pages[p]) EXPECT_LE(Chars(line.c_str()), 25) << Utf8(line.c_str());
        }
    }
    // Missions run from 0 to 10, and a number outside that range gives an empty table instead of
    // failing.
    EXPECT_TRUE(BuiltInBriefingText(11).empty());
    EXPECT_TRUE(BuiltInBriefingText(-1).empty());
}

// The shape test checks the order of the pictures but not when they change; this one pins sample
// changes to their page and frame.
TEST(BriefingScriptTest, PictureChangesFallOnTheirFrames) {
    struct Change {
        int32_t mission, page, frame;
        std::vector<std::pair<int32_t, int>> shows;  // cell, visible
    };
    const Change changes[] = {
        {0, 5, 225, {{3, 0}, {4, 1}}},
        {1, 1, 75, {{0, 1}}},
        {1, 4, 0, {{1, 0}}},
        {2, 12, 375, {{4, 0}, {5, 1}}},
        {5, 11, 375, {{7, 0}, {8, 1}}},
        {10, 3, 225, {{1, 0}, {2, 1}}},
    };
    for (const Change& c : changes) {
        CBriefingScript script;
        ASSERT_TRUE(script.BuildBriefing(c.mission));
        // Events are 75 frames apart, so the frame gives the index: frame 225 is event 3.
        const BriefEvent& event = script.GetPage(c.page)->events[size_t(c.frame / 75)];
        std::vector<std::pair<int32_t, int>> shows;
        for (const BriefAction& action : event.actions)
            if (action.type == kBriefShowCell) {
                const BriefShow& s = std::get<BriefShow>(action.data);
                shows.emplace_back(s.cell, s.visible);
            }
        // The whole list is compared in order, so an extra change or a show placed before its hide
        // fails too.
        EXPECT_EQ(shows, c.shows) << "mission " << c.mission << " page " << c.page << " frame " << c.frame;
    }
    // Page 1 of mission 1: three events, the first with the line and track 19 only.
    CBriefingScript script;
    ASSERT_TRUE(script.BuildBriefing(1));
    ASSERT_EQ(script.GetPage(1)->events.size(), 3u);
    ASSERT_EQ(script.GetPage(1)->events[0].actions.size(), 2u);
    EXPECT_EQ(std::get<BriefTrack>(script.GetPage(1)->events[0].actions[1].data).track, 19);
    // Mission 7 makes cell 7 and never shows it.
    ASSERT_TRUE(script.BuildBriefing(7));
    // The cells are numbered 0 to 7, so the unused one is the last. That is why the shape test
    // does not ask for every cell to be shown.
    EXPECT_EQ(script.GetCellCount(), 8);
    for (int32_t p = 0; p < script.GetPageCount(); ++p)
        for (const BriefEvent& event : script.GetPage(p)->events)
            for (const BriefAction& action : event.actions)
                if (action.type == kBriefShowCell) { EXPECT_NE(std::get<BriefShow>(action.data).cell, 7); }
}

TEST(BriefingScriptTest, AccessorsStopAtTheirBoundsAndRebuildsReplaceEverything) {
    CBriefingScript script;
    EXPECT_EQ(script.GetImageCount(), 0);
    EXPECT_EQ(script.GetCellCount(), 0);
    EXPECT_EQ(script.GetPageCount(), 0);
    EXPECT_EQ(script.GetPage(0), nullptr);

    ASSERT_TRUE(script.BuildBriefing(0));
    // The unary plus turns each lambda into a plain function pointer. Without it the three pairs
    // would have different types and could not share one list.
    for (auto [count, get] : {std::pair{script.GetImageCount(), +[](CBriefingScript& s, int32_t i) -> const void* { return s.GetImage(i); }},
                              std::pair{script.GetCellCount(), +[](CBriefingScript& s, int32_t i) -> const void* { return s.GetCell(i); }},
                              std::pair{script.GetPageCount(), +[](CBriefingScript& s, int32_t i) -> const void* { return s.GetPage(i); }}}) {
        EXPECT_EQ(get(script, -1), nullptr);
        EXPECT_NE(get(script, count - 1), nullptr);
        EXPECT_EQ(get(script, count), nullptr);
    }
    // Cell 9 lies in the third column, which only the missions with ten cells reach: 9 / 4 = 2
    // gives left 656, and 9 % 4 = 1 gives top 255.
    const BriefCell five = CBriefingScript::GridCell(0, 5), nine = CBriefingScript::GridCell(0, 9);
    EXPECT_EQ((std::vector<int32_t>{five.left, five.top, five.right, five.bottom}), (std::vector<int32_t>{328, 255, 655, 509}));
    EXPECT_EQ((std::vector<int32_t>{nine.left, nine.top, nine.right, nine.bottom}), (std::vector<int32_t>{656, 255, 983, 509}));
    EXPECT_STREQ(script.GetTitle(), "Bonus Track");

    // Built over mission 0 without clearing anything. If the build appended, there would be 11 + 8
    // = 19 pages and 7 + 4 = 11 cells.
    ASSERT_TRUE(script.BuildBriefing(10));
    EXPECT_EQ(script.GetPageCount(), 8);
    EXPECT_EQ(script.GetCellCount(), 4);
    EXPECT_STREQ(script.GetTitle(), "My Sacrifice");
    // A failed build leaves the script empty. Mission 11 comes straight after a successful build,
    // so remains of mission 10 would be noticed.
    for (int32_t mission : {11, -1}) {
        EXPECT_FALSE(script.BuildBriefing(mission));
        EXPECT_EQ(script.GetPageCount(), 0);
        EXPECT_EQ(script.GetImageCount(), 0);
        EXPECT_EQ(script.GetCellCount(), 0);
        EXPECT_EQ(script.GetPage(0), nullptr);
        EXPECT_STREQ(script.GetTitle(), "");
    }
}

TEST(BriefingScriptTest, LinesArePaddedAndCutBetweenCharacters) {
    const std::string two = platform::Utf8ToCp932("作戦");
    EXPECT_EQ(Chars(PadBriefingLine(two).c_str()), 25);
    // The two characters fill bytes 0 to 3, so the padding starts at byte 4. 0x81 0x40 is the
    // full-width space in CP932.
    EXPECT_EQ(PadBriefingLine(two).substr(4, 2), "\x81\x40");
    // 45 double-byte characters do not fit 83 bytes: the cut keeps whole characters.
    std::string long_line;
    // Takes only the first character, two bytes, so the line grows to 90 bytes.
    for (int i = 0; i < 45; ++i) long_line += two.substr(0, 2);
    const std::string cut = PadBriefingLine(long_line);
    // 83 is odd, so 41 characters take 82 bytes and the last byte stays unused. Filling it would
    // leave a lead byte without its second half. The limit is in bytes: a line longer than 25
    // characters is not cut back to 25.
    EXPECT_EQ(cut.size(), 82u);
    EXPECT_EQ(Chars(cut.c_str()), 41);
}

}  // namespace
