/*
 * Estimates how much each key has asked for lately and recognises requests that were counted
 * before. DemandWeights gives each new key a table entry until the table is full and then hands
 * new ones to its DemandSketch; a key in the table is weighed from there alone. Weights are kept
 * as of a stored time and scaled by Kept when read, while Sweep clears out the light ones.
 * WeighedRequests stands apart and shares no state with the other two.
 */
#include "platform/net/DemandWeights.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::net {
namespace {

// The arrays for the two hash keys are 16 and 32 bytes, and Weighed takes 12 bytes out of its
// hash.
static_assert(crypto_shorthash_KEYBYTES == 16 && crypto_generichash_KEYBYTES == 32 && crypto_generichash_BYTES_MIN >= 12);

// What is left of a weight after `elapsed`.
double Kept(DemandClock::duration elapsed) {
    // Dividing two durations gives a plain number: 10 s give 0.5, 20 s give 0.25.
    return std::exp2(-std::chrono::duration<double>(elapsed) / kDemandHalfLife);
}

}  // namespace

double DemandSketch::WeightOf(uint64_t key, DemandClock::time_point now) const {
    if (m_cells.empty()) return 0.0;
    double least = std::numeric_limits<double>::infinity();
    for (const size_t cell : Cells(key)) least = std::min(least, m_cells[cell]);
    return least * Kept(now - m_faded);
}

double DemandSketch::Add(uint64_t key, DemandClock::time_point now, double added) {
    if (m_cells.empty()) {
        m_cells.resize(kSketchRows * kSketchColumns);
        randombytes_buf(m_hashKey.data(), m_hashKey.size());
        m_faded = now;
    }
    if (now - m_faded > kDemandHalfLife) Fade(now);  // after a pause in the sweeps
    m_holds = true;
    const double weight = WeightOf(key, now) + added;
    // Cells hold weights as of m_faded, so a new one is scaled up to that time: 10 s after the
    // fade a weight of 1 is stored as 2, and WeightOf halves it again.
    const double held = weight / Kept(now - m_faded);
    // Just after a fade, cells of 5, 3, 4 and 8 weigh 3; adding 1 makes them 5, 4, 4 and 8.
    for (const size_t cell : Cells(key)) m_cells[cell] = std::max(m_cells[cell], held);
    return weight;
}

void DemandSketch::Fade(DemandClock::time_point now) {
    const double kept = Kept(now - m_faded);
    m_faded = now;
    // With no cell above zero the pass over 131,072 cells is left out.
    if (!m_holds) return;
    m_holds = false;
    for (double& cell : m_cells) {
        cell = cell * kept < kDemandForgotten ? 0.0 : cell * kept;
        m_holds = m_holds || cell != 0.0;
    }
}

std::array<size_t, kSketchRows> DemandSketch::Cells(uint64_t key) const {
    uint8_t hash[crypto_shorthash_BYTES];
    crypto_shorthash(hash, reinterpret_cast<const uint8_t*>(&key), sizeof key, m_hashKey.data());
    uint64_t bits = 0;
    std::memcpy(&bits, hash, sizeof bits);
    std::array<size_t, kSketchRows> cells{};
    // Each row takes the next 16 bits of the hash and has its own stretch of m_cells: row 2 starts
    // at 65536.
    for (size_t row = 0; row < kSketchRows; ++row, bits >>= 16) cells[row] = row * kSketchColumns + bits % kSketchColumns;
    return cells;
}

double DemandWeights::WeightAt(const Demand& demand, DemandClock::time_point now) {
    return demand.weight * Kept(now - demand.at);
}

double DemandWeights::WeightOf(uint64_t key, DemandClock::time_point now) const {
    const auto found = m_table.find(key);
    return found == m_table.end() ? m_sketch.WeightOf(key, now) : WeightAt(found->second, now);
}

double DemandWeights::Add(uint64_t key, DemandClock::time_point now, double added) {
    auto found = m_table.find(key);
    if (found == m_table.end()) {
        // A key outside the table gets no entry when nothing is added.
        if (added <= 0) return m_sketch.WeightOf(key, now);
        if (m_table.size() >= kDemandEntries) return m_sketch.Add(key, now, added);
        found = m_table.emplace(key, Demand{m_sketch.WeightOf(key, now), now}).first;
    }
    Demand& demand = found->second;
    demand.weight = std::max(WeightAt(demand, now) + added, 0.0);
    demand.at = now;
    return demand.weight;
}

void DemandWeights::TakeOff(uint64_t key, DemandClock::time_point now, double requests) {
    if (!m_table.contains(key) && m_sketch.WeightOf(key, now) > 0) {
        if (m_table.size() >= kDemandEntries) {
            const auto lightest = std::min_element(m_table.begin(), m_table.end(), [&](const auto& a, const auto& b) {
                return WeightAt(a.second, now) < WeightAt(b.second, now);
            });
            // Has to come before the erase, after which lightest is no longer valid.
            m_sketch.Add(lightest->first, now, WeightAt(lightest->second, now));
            m_table.erase(lightest);
        }
        m_table.emplace(key, Demand{m_sketch.WeightOf(key, now), now});
    }
    // A key that neither the table nor the sketch weighs comes straight here, and Add makes no
    // entry for it.
    Add(key, now, -requests);
}

void DemandWeights::Sweep(DemandClock::time_point now) {
    m_sketch.Fade(now);
    // A key that had requests taken off keeps its place while the sketch weighs it more.
    std::erase_if(m_table, [&](const auto& entry) {
        return WeightAt(entry.second, now) < kDemandForgotten && m_sketch.WeightOf(entry.first, now) < kDemandForgotten;
    });
}

bool WeighedRequests::Weighed(uint64_t sender, uint32_t request) {
    if (m_cells.empty()) {
        m_cells.resize(kWeighedRows * kWeighedColumns);
        randombytes_buf(m_hashKey.data(), m_hashKey.size());
    }
    uint8_t message[12];
    std::memcpy(message, &sender, sizeof sender);
    std::memcpy(message + sizeof sender, &request, sizeof request);
    // The mark and the cells from one hash: 32 bits of mark, 16 for the column of each row.
    uint8_t hash[crypto_generichash_BYTES_MIN];
    crypto_generichash(hash, sizeof hash, message, sizeof message, m_hashKey.data(), m_hashKey.size());
    uint32_t mark = 0;
    std::memcpy(&mark, hash, sizeof mark);
    mark |= 1;  // never the empty cell's 0
    uint64_t bits = 0;
    std::memcpy(&bits, hash + sizeof mark, sizeof bits);
    static_assert(kWeighedColumns == 1u << 16 && kWeighedRows * 16 <= 64);
    bool weighed = false;
    // The loop goes through every row even after a match, so a request seen again takes back the
    // cells others took from it.
    for (size_t row = 0; row < kWeighedRows; ++row, bits >>= 16) {
        uint32_t& cell = m_cells[row * kWeighedColumns + (bits & 0xFFFF)];
        weighed = weighed || cell == mark;
        cell = mark;
    }
    return weighed;
}

}  // namespace platform::net
