#pragma once
// How much a host's senders and addresses have asked for handshakes of late. Each request weighs
// one, a weight that halves every kDemandHalfLife. The keys are weighed one by one in a table
// while it has room, the others together in a sketch of fixed size; a request already weighed
// (ENet sends a connection request again until it is answered) is told by its sender and
// connectID in fixed space too, wherever its key is kept.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace platform::net {

using DemandClock = std::chrono::steady_clock;

constexpr std::chrono::seconds kDemandHalfLife{10};
// The keys weighed at most one by one; the lightest are let go of in a sweep. Those the table
// has no room for are weighed together in a sketch of fixed size (1 MiB each, made when the
// table first fills).
constexpr size_t kDemandEntries = 4096;
constexpr double kDemandForgotten = 0.05;
constexpr size_t kSketchRows = 4;
constexpr size_t kSketchColumns = 32768;
// The requests remembered as weighed: each has a cell in every row and is known while one of
// them holds it (1 MiB, made at the first request).
constexpr size_t kWeighedRows = 4;
constexpr size_t kWeighedColumns = 65536;

// The weights of many keys in a fixed space (a count-min sketch): each key adds to one cell of
// each row, and weighs what the lightest of its cells holds. That is never less than its own
// requests, and more only where every one of its cells is shared with heavier keys. The cells
// are placed by a keyed hash, so that nobody picks whom they share them with; they are made at
// the first weight, and fade as the tables' weights do: a cell holds its weight as it was at the
// last fade, so that a request weighs from the moment it came.
class DemandSketch {
public:
    double WeightOf(uint64_t key, DemandClock::time_point now) const;
    // Adds requests and gives the key's weight; only the cells below it rise to it.
    double Add(uint64_t key, DemandClock::time_point now, double added);
    // The weights fade for the time since the last call; those below kDemandForgotten go.
    void Fade(DemandClock::time_point now);

private:
    std::array<size_t, kSketchRows> Cells(uint64_t key) const;

    std::array<uint8_t, 16> m_hashKey{};
    std::vector<double> m_cells;
    DemandClock::time_point m_faded;
    bool m_holds = false;  // a cell above zero
};

// Requests by key: each key in the table while it has room, the others in the sketch.
class DemandWeights {
public:
    double WeightOf(uint64_t key, DemandClock::time_point now) const;
    // Adds to a weight (never below zero) and gives it. A key the full table has no room for is
    // weighed in the sketch. A key that finds room starts from what the sketch weighs it.
    double Add(uint64_t key, DemandClock::time_point now, double added);
    // Takes requests off a weight (to zero at most). The sketch takes nothing off: a key weighed
    // there gets room in the table first, the lightest key there going to the sketch.
    void TakeOff(uint64_t key, DemandClock::time_point now, double requests);
    // Lets go of the table's keys that weigh next to nothing there and in the sketch, and fades
    // the sketch.
    void Sweep(DemandClock::time_point now);
    // Whether the key is weighed one by one.
    bool InTable(uint64_t key) const { return m_table.contains(key); }
    size_t TableSize() const { return m_table.size(); }

private:
    struct Demand {
        double weight = 0;
        DemandClock::time_point at;  // when it was that weight
    };
    static double WeightAt(const Demand& demand, DemandClock::time_point now);

    std::map<uint64_t, Demand> m_table;
    DemandSketch m_sketch;
};

// The connection requests already weighed, by sender and connectID: each is written into one
// cell of every row, placed by a keyed hash, and known while one of its cells still holds it.
// Under a flood newer requests take the cells over; one that a flood of 5,000 requests a
// second took every cell of within ENet's few seconds of sending it again is weighed again.
class WeighedRequests {
public:
    // Whether the request was weighed before; from now on it is.
    bool Weighed(uint64_t sender, uint32_t request);

private:
    std::array<uint8_t, 32> m_hashKey{};
    std::vector<uint32_t> m_cells;  // a request's mark, 0 for none
};

}  // namespace platform::net
