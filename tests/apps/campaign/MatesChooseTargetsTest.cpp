// Mission 03 played by battlerun's autopilot as a new player plays it
// (mates-choose-targets-mission03.plan): the leader advances on the nearest enemy and his mates,
// in formation, choose their own targets. A transport helicopter lands the reinforcements on a
// hilltop, hidden from the mates behind the hill's brow; the mates fight the enemies they can see
// instead of emptying their rifles into the hill: each of them scores on the riflemen, its rounds
// find the enemy (riflemen, carriers, trucks or helicopters) at least once in 20, and the mission
// is won.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/ToolRun.h"

namespace {

constexpr int kPowerLoader = 0;  // the enemy's riflemen walk in power loaders
constexpr int kRifle = 0;        // weapon kind of the assault rifle

struct UnitLine {
    int side = -1, kind = -1;
    int rifleRounds = 0;
};

std::map<int, UnitLine> Units(const std::string& output) {
    std::map<int, UnitLine> units;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("unit ", 0) != 0) continue;
        std::istringstream words(line);
        std::string word;
        int index = -1;
        words >> word >> index;
        UnitLine& unit = units[index];
        while (words >> word) {
            if (word == "side") words >> unit.side;
            else if (word == "kind") words >> unit.kind;
            else if (word == "shots" && words >> word) {
                std::istringstream kinds(word);
                for (std::string pair; std::getline(kinds, pair, ',');) {
                    if (pair.rfind(std::to_string(kRifle) + ":", 0) == 0) unit.rifleRounds = std::stoi(pair.substr(2));
                }
            }
        }
    }
    return units;
}

// "scored by unit J on unit I hits N": firer -> target -> hits.
std::map<int, std::map<int, int>> Scored(const std::string& output) {
    std::map<int, std::map<int, int>> scored;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        int firer = -1, target = -1, hits = 0;
        if (std::sscanf(line.c_str(), "scored by unit %d on unit %d hits %d", &firer, &target, &hits) == 3) {
            scored[firer][target] += hits;
        }
    }
    return scored;
}

TEST(MatesChooseTargets, Mission03sMatesScoreOnTheRiflemen) {
    const std::string command = "cd '" CAMPAIGN_DIR "' && ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" GM_SAMPLE_GAME_DIR
                                "' --mission 0:2 --steps 20000 --after-end 0 --autopilot mates-choose-targets-mission03.plan";
    const ToolRun run = RunToolCommand(command);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\nend state 1 (success)\n"), std::string::npos) << run.output;
    const std::map<int, UnitLine> units = Units(run.output);
    const std::map<int, std::map<int, int>> scored = Scored(run.output);
    int mates = 0;
    for (const auto& [index, unit] : units) {
        if (unit.side != 0 || index == 0) continue;  // unit 0 is the player's
        ++mates;
        int onRiflemen = 0, onEnemy = 0;
        const auto hits = scored.find(index);
        if (hits != scored.end()) {
            for (const auto& [target, count] : hits->second) {
                const auto hit = units.find(target);
                if (hit == units.end() || hit->second.side != 1) continue;
                onEnemy += count;
                if (hit->second.kind == kPowerLoader) onRiflemen += count;
            }
        }
        EXPECT_GT(onRiflemen, 0) << "mate " << index << " never hit a rifleman\n" << run.output;
        EXPECT_GE(onEnemy * 20, unit.rifleRounds)
            << "mate " << index << " hit the enemy " << onEnemy << " times with " << unit.rifleRounds << " rifle rounds\n"
            << run.output;
    }
    EXPECT_EQ(mates, 3) << run.output;
}

}  // namespace
