#pragma once
// The result of a battle, filled by the battle scene and read by the game flow and the result
// screen: every objective with its text and whether it was achieved, the points of the
// achieved ones, the player's squad with its members' crews, kills and damage, and the
// battle's length.
#include <cstdint>
#include <vector>

struct ObjectiveResult {
    char text[128];  // CP932, terminated
    uint8_t achieved;
};

struct MemberResult {
    int32_t kills;
    int32_t damagePercent;
    int32_t reserved;
    int32_t crew = -1;  // the crew number that rode in the member's machine; -1 for none
};

constexpr int kMemberResults = 8;  // the first four are the player's squad by slot

struct MissionResult {
    std::vector<ObjectiveResult> primary;
    std::vector<ObjectiveResult> secondary;
    int32_t points = 0;
    MemberResult members[kMemberResults] = {};
    char squadName[64] = {};  // the player's squad as the battle named it ("Fox", "Hound")
    int32_t elapsedSeconds = 0;
    // False when the battle could not be built: it ended before it began.
    bool complete = true;
};
