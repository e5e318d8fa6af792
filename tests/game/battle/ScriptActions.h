/*
 * Describes timed battle events as plain lists that helpers build and + joins; joining only
 * appends, so entries stay in the order written and are not sorted by step.
 */
#pragma once
// What the mission-script runs do to a battle at given steps.
#include <cstdint>
#include <initializer_list>
#include <vector>

enum ActionKind { kKill, kKillSquad, kScan, kScanSquad, kMove, kTargetPlayer, kDestroyMapObjects };

struct Action {
    uint32_t step;
    ActionKind kind;
    int32_t squad = 0;
    int32_t member = 0;
    float x = 0.0f, z = 0.0f;
};

inline std::vector<Action> KillSquads(uint32_t step, std::initializer_list<int32_t> squads) {
    std::vector<Action> actions;
    // Member and position keep their zero defaults.
    for (int32_t squad : squads) actions.push_back({step, kKillSquad, squad});
    return actions;
}

inline std::vector<Action> operator+(std::vector<Action> a, const std::vector<Action>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
