#pragma once
// The eleven built-in briefings of the single-play campaign (missions 0-9 and the new game's
// mission 10): their shape (pages, lines per page, tracks, picture changes) and their text,
// which is kept in BriefingText.txt and converted to CP932 when the program is built.
#include <cstdint>
#include <string>
#include <vector>

class CBriefingScript;

// The text lines of a mission's pages as written (CP932, not padded); no pages outside 0-10.
const std::vector<std::vector<std::string>>& BuiltInBriefingText(int32_t mission);

// Fills an empty script with the mission's briefing; false for a number outside 0-10.
bool BuildBuiltInBriefing(int32_t mission, CBriefingScript& script);

// A text line filled up to 25 full-width characters with ideographic spaces and cut to fit
// the 84-byte record between two characters.
std::string PadBriefingLine(const std::string& cp932);
