#pragma once
// What a line of sight between two cells passes over, kept by the one who asks so that the
// next line between the same cells needs no look at the map's cells wherever it stays above
// them. The cells a line visits follow from its end cells alone: for each of its two passes
// (see CBattleMap::HasLineOfSight) the path keeps where each run of steps ends and the highest
// cell on the grid among that run's cells. The map fills it and checks that it still describes
// its cells; a path that does not fit is left empty and the map walks as without one.
// The path also keeps the last answer with the exact end points it was given for: while
// neither end point moved (bit for bit) and the cells are the same, the answer stands.
#include <cstdint>

struct alignas(64) SightPath {
    static constexpr int32_t kMaxRuns = 64;  // of both passes together
    enum : uint8_t { kNoAnswer = 0, kClear = 1, kBlocked = 2 };

    struct Run {
        int32_t Top;   // the highest cell of the run on the grid; INT32_MIN with none
        int32_t Last;  // the run's last step
    };

    // What a question reads first lies in the first 64 bytes.
    uint64_t CellsStamp = 0;  // the map cells it was built from; 0 for none
    int32_t Col1 = 0, Row1 = 0, Col2 = 0, Row2 = 0;
    int16_t RunsOfPass[2] = {0, 0};  // the first pass's runs come first in Runs
    int32_t TopOfPass[2] = {0, 0};   // the highest Top of each pass's runs
    uint32_t AnswerEnds[6] = {};     // the end points' coordinates, as bits
    uint8_t Answer = kNoAnswer;      // for those end points, while the path is kept
    Run Runs[kMaxRuns] = {};
};
