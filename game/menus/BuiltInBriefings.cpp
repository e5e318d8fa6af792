/*
 * Turns two tables into a finished briefing: the shape of each mission, written out here, and the
 * wording, parsed once from the embedded text. BuildBuiltInBriefing walks the shape page by page
 * and takes each line's wording from BuiltInBriefingText, so the shape alone decides how many
 * pages and lines there are. Every line becomes one event on a fixed frame step, and the track
 * start and the picture changes ride on those line events.
 */
#include "game/menus/BuiltInBriefings.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "game/menus/BriefingScript.h"
#include "platform/encoding/Encoding.h"

namespace {

// BriefingText.txt as CP932 bytes.
constexpr unsigned char kBriefingTextBytes[] = {
#include "BriefingText.inc"
};

// A picture change: at the event of the frame, hide one cell, then show another (-1: none).
struct PictureChange {
    // The frame must equal the frame of one of the page's lines, a multiple of 75; a change that
    // matches no line's frame is never carried out.
    int32_t page, frame, hide, show;
};

struct MissionShape {
    const char* title;
    int32_t cells;
    std::vector<int32_t> lines;  // per page; the last two are the objectives and conditions
    // Narrative page p plays firstTrack + p, so a mission uses as many consecutive tracks as it
    // has narrative pages: mission 0 has 11 pages, nine of them narrative, on tracks 9 to 17, and
    // mission 1 starts at 18.
    int32_t firstTrack;
    std::vector<PictureChange> changes;
};

const std::array<MissionShape, CBriefingScript::kMissions>& Shapes() {
    static const std::array<MissionShape, CBriefingScript::kMissions> shapes = {{
        {"Bonus Track", 7, {6, 2, 3, 5, 6, 6, 6, 4, 5, 4, 2}, 9,
         {{2, 0, -1, 0}, {3, 0, 0, 1}, {4, 0, 1, 2}, {5, 0, 2, 3}, {5, 225, 3, 4}, {6, 0, 4, 5}, {6, 150, 5, 6},
          {8, 0, 6, -1}}},
        {"I've Been Working on The Railroad", 8, {4, 3, 4, 4, 5, 6, 5, 5, 5, 3, 6, 2}, 18,
         {{1, 75, -1, 0}, {2, 0, 0, 1}, {4, 0, 1, -1}, {4, 75, -1, 2}, {5, 0, 2, 3}, {5, 225, 3, 4}, {6, 0, 4, 5},
          {7, 0, 5, 6}, {7, 150, 6, 7}, {9, 0, 7, -1}}},
        {"Side B", 8, {4, 6, 6, 4, 6, 6, 6, 3, 6, 6, 4, 6, 6, 5, 6, 6, 4, 2}, 28,
         {{2, 0, -1, 0}, {7, 0, 0, -1}, {8, 150, -1, 1}, {9, 0, 1, 2}, {10, 0, 2, 3}, {12, 0, 3, -1}, {12, 150, -1, 4},
          {12, 375, 4, 5}, {13, 0, 5, 6}, {14, 0, 6, 7}, {15, 0, 7, -1}}},
        {"Native Dancer", 8, {6, 3, 5, 3, 6, 6, 6, 6, 5, 2}, 44,
         {{0, 150, -1, 0}, {2, 0, 0, 1}, {4, 0, 1, -1}, {4, 150, -1, 2}, {4, 300, 2, 3}, {5, 0, 3, 4}, {5, 150, 4, 5},
          {5, 375, 5, 6}, {6, 0, 6, 7}, {7, 0, 7, -1}}},
        {"Counter Plot", 8, {5, 6, 5, 4, 6, 4, 6, 4, 5, 5, 5, 5, 5, 6, 6, 5, 2}, 52,
         {{1, 0, -1, 0}, {2, 75, 0, 1}, {4, 375, 1, -1}, {6, 0, -1, 2}, {9, 0, 2, -1}, {9, 225, -1, 3}, {10, 0, 3, 4},
          {10, 150, 4, 5}, {11, 0, 5, 6}, {13, 0, 6, 7}, {14, 0, 7, -1}}},
        {"Counter Plot", 10, {5, 4, 6, 6, 6, 6, 6, 6, 6, 4, 5, 6, 6, 4, 6, 2}, 67,
         {{2, 225, -1, 0}, {3, 225, 0, 1}, {4, 75, 1, 2}, {5, 75, 2, 3}, {8, 0, 3, -1}, {8, 300, -1, 4}, {9, 0, 4, 5},
          {9, 150, 5, 6}, {10, 75, 6, 7}, {11, 375, 7, 8}, {12, 150, 8, 9}, {13, 0, 9, -1}}},
        {"Counter Plot", 8, {6, 3, 6, 4, 5, 6, 4, 6, 6, 5, 3, 5, 2}, 81,
         {{0, 150, -1, 0}, {2, 225, 0, 1}, {4, 0, 1, 2}, {4, 225, 2, -1}, {5, 75, -1, 3}, {6, 0, 3, 4}, {7, 0, 4, 5},
          {7, 150, 5, 6}, {8, 75, 6, 7}, {10, 0, 7, -1}}},
        {"Counter Plot", 8, {6, 6, 6, 4, 5, 3, 6, 4, 4, 3, 5, 4, 6, 5, 6, 5, 5, 2}, 92,
         {{3, 0, -1, 0}, {6, 0, 0, 1}, {9, 0, 1, -1}, {10, 75, -1, 2}, {10, 225, 2, 3}, {11, 0, 3, 4}, {12, 0, 4, 5},
          {14, 0, 5, 6}, {15, 0, 6, -1}}},
        {"Counter Plot", 10, {5, 5, 6, 4, 6, 6, 5, 6, 4, 5, 5, 5, 6, 6, 5, 6, 2}, 108,
         {{2, 375, -1, 0}, {4, 0, 0, 1}, {5, 150, 1, 2}, {7, 0, 2, -1}, {7, 225, -1, 3}, {8, 0, 3, 4}, {8, 150, 4, 5},
          {9, 225, 5, 6}, {10, 0, 6, 7}, {12, 0, 7, 8}, {13, 0, 8, 9}, {14, 0, 9, -1}}},
        {"Counter Plot", 8, {5, 6, 6, 5, 6, 5, 3, 6, 6, 6, 6, 2, 5, 6, 2}, 123,
         {{1, 0, -1, 0}, {1, 375, 0, 1}, {2, 150, 1, 2}, {3, 0, 2, 3}, {6, 0, 3, -1}, {7, 75, -1, 4}, {8, 0, 4, 5},
          {8, 300, 5, 6}, {10, 0, 6, 7}, {12, 0, 7, -1}}},
        {"My Sacrifice", 4, {3, 5, 3, 5, 6, 3, 4, 2}, 3,
         {{1, 0, -1, 0}, {3, 0, 0, -1}, {3, 75, -1, 1}, {3, 225, 1, 2}, {4, 225, 2, 3}, {5, 0, 3, -1}}},
    }};
    return shapes;
}

// A full line of 25 characters at 3 frames each takes exactly the 75 frames to the next line, so
// these three values have to change together.
constexpr int32_t kFramesPerLine = 75;
constexpr int32_t kFramesPerChar = 3;
constexpr int32_t kLineChars = 25;

using Pages = std::vector<std::vector<std::string>>;

// The text file: "@mission N" starts a mission, "@page" a page; every other line that is not
// blank and does not start with '#' is a line of the current page.
std::array<Pages, CBriefingScript::kMissions> ParseText(std::string_view text) {
    std::array<Pages, CBriefingScript::kMissions> missions;
    // Lines before the first mission mark, or under a number outside the range, find no current
    // mission and are dropped.
    Pages* current = nullptr;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Accepts files with CRLF line ends; with the CR left on, a page mark would not compare
        // equal to "@page".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.starts_with("@mission ")) {
            const int mission = std::atoi(std::string(line.substr(9)).c_str());
            current = mission >= 0 && mission < CBriefingScript::kMissions ? &missions[size_t(mission)] : nullptr;
        } else if (line == "@page") {
            if (current) current->emplace_back();
        } else if (current && !current->empty()) {
            current->back().emplace_back(line);
        }
    }
    return missions;
}

// Counts a double-byte character as one; a lead byte with nothing after it still counts as one, so
// the index never steps past the end.
int32_t CharCount(std::string_view cp932) {
    int32_t chars = 0;
    for (size_t i = 0; i < cp932.size(); ++i, ++chars) {
        if (platform::IsSjisLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) ++i;
    }
    return chars;
}

BriefAction TextAction(const std::string& line) {
    BriefTextLine record{};
    const std::string padded = PadBriefingLine(line);
    // No terminator is copied: the padded line is at most 83 bytes and the record starts zeroed,
    // so the last byte stays zero.
    std::memcpy(record.text, padded.data(), padded.size());
    record.framesPerChar = kFramesPerChar;
    return BriefAction{kBriefTextLine, record};
}

BriefAction ShowAction(int32_t cell, bool visible) {
    return BriefAction{kBriefShowCell, BriefShow{cell, uint8_t(visible ? 1 : 0)}};
}

}  // namespace

std::string PadBriefingLine(const std::string& cp932) {
    static const std::string_view space = "\x81\x40";  // U+3000
    // Cut first to 83 bytes, then pad: ten full-width characters (20 bytes) gain 15 spaces and end
    // at 50 bytes. The size test in the loop keeps one byte free for the terminator even when the
    // line is long.
    std::string line(platform::CutAtCharBoundary(cp932, sizeof(BriefTextLine::text) - 1));
    for (int32_t chars = CharCount(line); chars < kLineChars && line.size() + space.size() < sizeof(BriefTextLine::text);
         ++chars)
        line += space;
    return line;
}

const std::vector<std::vector<std::string>>& BuiltInBriefingText(int32_t mission) {
    // Parsed on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The view leaves out the last byte of the array.
    static const std::array<Pages, CBriefingScript::kMissions> missions = ParseText(
        std::string_view(reinterpret_cast<const char*>(kBriefingTextBytes), sizeof kBriefingTextBytes - 1));
    static const Pages none;
    return mission >= 0 && mission < CBriefingScript::kMissions ? missions[size_t(mission)] : none;
}

bool BuildBuiltInBriefing(int32_t mission, CBriefingScript& script) {
    if (mission < 0 || mission >= CBriefingScript::kMissions) return false;
    const MissionShape& shape = Shapes()[size_t(mission)];
    const Pages& text = BuiltInBriefingText(mission);
    script.SetTitle(shape.title);

    BriefImage image{};
    // File numbers run from 01 for mission 0 to 10 for mission 9; mission 10 takes 00.
    const int32_t number = mission == 10 ? 0 : mission + 1;
    const std::string file = platform::Utf8ToCp932("ブリーフィング") + char('0' + number / 10) +
                             char('0' + number % 10) + ".bmp";
    std::memcpy(image.file, file.data(), std::min(file.size(), sizeof image.file - 1));
    image.cellCount = shape.cells;
    script.AddImage(image);
    // The cells name image 0, which is right only because the image just added is the script's
    // first.
    for (int32_t i = 0; i < shape.cells; ++i) script.AddCell(CBriefingScript::GridCell(0, i));

    const int32_t narrative = int32_t(shape.lines.size()) - 2;
    for (int32_t p = 0; p < int32_t(shape.lines.size()); ++p) {
        BriefPage page;
        for (int32_t k = 0; k < shape.lines[size_t(p)]; ++k) {
            BriefEvent event;
            event.frame = kFramesPerLine * k;
            // A line the text does not have becomes a blank row of 25 spaces, and text beyond the
            // shape is ignored, so the timing does not depend on the wording.
            const bool written = size_t(p) < text.size() && size_t(k) < text[size_t(p)].size();
            event.actions.push_back(TextAction(written ? text[size_t(p)][size_t(k)] : std::string()));
            if (k == 0 && p < narrative) event.actions.push_back(BriefAction{kBriefPlayTrack, BriefTrack{shape.firstTrack + p}});
            // Mission 0's {5, 225, 3, 4}, for example, joins the event of the fourth line on page
            // 5, at 3 * 75, and first hides cell 3, then shows cell 4.
            for (const PictureChange& change : shape.changes) {
                if (change.page != p || change.frame != event.frame) continue;
                if (change.hide >= 0) event.actions.push_back(ShowAction(change.hide, false));
                if (change.show >= 0) event.actions.push_back(ShowAction(change.show, true));
            }
            page.events.push_back(std::move(event));
        }
        script.AddPage(std::move(page));
    }
    return true;
}
