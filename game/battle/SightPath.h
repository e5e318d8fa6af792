#pragma once
// What a line of sight between two cells passes over, kept by the one who asks so that the
// next line between the same cells needs no look at the map's cells wherever it stays above
// them. The cells a line visits follow from its end cells alone: for each of its two passes
// (see CBattleMap::HasLineOfSight) the path keeps where each run of steps ends and a height no
// cell on the grid among that run's cells exceeds: first read from the map's height table, then
// the highest of those cells once a line has had to look at each of them. The map fills it and
// checks that it still describes its cells; a path that does not fit is left empty and the map
// walks as without one.
// It also keeps the last answer worked out over it, with the end heights it was asked for and
// how far the line could move up or down before that answer might change: the next line
// between the same cells whose ends lie that close to the last ones gets it at once.
#include <array>
#include <cstdint>
#include <memory>

// An end of a line of sight with its cell worked out (CBattleMap::SightEndAt), for asking about
// many lines from it.
struct SightEnd {
    float x, y, z;
    int32_t col, row;
};

struct SightPath {
    static constexpr int32_t kMaxRuns = 64;  // of both passes together

    struct Run {
        int32_t Top;   // no cell of the run on the grid is higher; INT32_MIN with none
        int32_t Last;  // the run's last step
    };
    using RunList = std::array<Run, kMaxRuns>;

    // A kept answer needs only these few bytes, so that the paths of many pairs share a cache
    // line; the runs lie apart, made with the first fill.
    uint64_t CellsStamp = 0;  // the map cells it was built from; 0 for none
    int32_t Col1 = 0, Row1 = 0, Col2 = 0, Row2 = 0;
    float LastY1 = 0.0f, LastY2 = 0.0f;  // the end heights of the last answer
    double Leeway = -1.0;                // no shortcut unless above 0
    uint8_t RunsOfPass[2] = {0, 0};      // the first pass's runs come first in Runs
    bool LastClear = false;
    std::unique_ptr<RunList> Runs;
};
