// The campaign check: every row of campaign-runs.txt runs one campaign mission in battlerun
// headless with its kept input and orders, until the battle ends, and must end as the row
// says, in the step it says, with the state checksum it keeps. A changed row prints which
// mission changed and by how many steps its end moved; GM_CAMPAIGN_TABLE_OUT=FILE writes
// the table as measured, to replace the kept one when the change explains it.
// Every unit of every run starts whole, and every kept win is a fight: both sides fire, the
// enemy loses units and the squad a machine (in the first mission and where the win is a scan or
// a recovery, the enemy's fire at least finds the squad). No computer-driven unit's rifle rounds hit a squad mate. Each
// row keeps the rounds the enemy fired, so that the last mission's win is checked to be fought
// at least as hard as the median of the others; mission 09's leader still stands above three
// quarters of his durability at step 600, before its helicopter's missiles can reach him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ToolRun.h"

namespace {

struct CampaignRun {
    int index = 0;
    std::string outcome;  // "win" or "loss"
    int budget = 0;       // steps at most
    std::string endStep;  // the step the end state was set in, "-" for none
    std::string checksum;
    uint64_t enemyRounds = 0;  // rounds the enemy fired, all weapon kinds
    std::string arguments;     // battlerun's further arguments: input, kill orders
};

std::vector<CampaignRun> ReadTable(const std::string& path, std::vector<std::string>& comments) {
    std::vector<CampaignRun> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            comments.push_back(line);
            continue;
        }
        std::istringstream fields(line);
        CampaignRun row;
        fields >> row.index >> row.outcome >> row.budget >> row.endStep >> row.checksum >> row.enemyRounds;
        std::getline(fields, row.arguments);
        rows.push_back(row);
    }
    return rows;
}

std::string Value(const std::string& output, const std::string& key) {
    const size_t at = output.find("\n" + key + " ");
    if (at == std::string::npos) return {};
    const size_t start = at + key.size() + 2;
    return output.substr(start, output.find('\n', start) - start);
}

// One "unit ..." line of battlerun's output.
struct UnitLine {
    int side = -1, kind = -1;
    int durability = 0, max = 0, start = 0;
    uint64_t shots = 0;  // rounds fired, all weapon kinds
    int scored = 0;      // hits its rounds scored on the other side
};

constexpr int kPowerLoader = 0;
constexpr int kMapObject = 24;

std::vector<UnitLine> Units(const std::string& output) {
    std::vector<UnitLine> units;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("unit ", 0) != 0) continue;
        std::istringstream words(line);
        UnitLine unit;
        for (std::string word; words >> word;) {
            std::string value;
            if (word == "side") words >> unit.side;
            else if (word == "kind") words >> unit.kind;
            else if (word == "start") words >> unit.start;
            else if (word == "scored") words >> unit.scored;
            else if (word == "durability" && words >> value) std::sscanf(value.c_str(), "%d/%d", &unit.durability, &unit.max);
            else if (word == "shots" && words >> value) {
                std::istringstream kinds(value);
                for (std::string pair; std::getline(kinds, pair, ',');) {
                    const size_t colon = pair.find(':');
                    if (colon != std::string::npos) unit.shots += std::strtoull(pair.c_str() + colon + 1, nullptr, 10);
                }
            }
        }
        units.push_back(unit);
    }
    return units;
}

// "own-side hit ..." lines of battlerun's output: a computer-driven unit's rifle rounds hitting a
// mate of its own squad.
std::vector<std::string> ComputerRifleOwnSideHits(const std::string& output) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("own-side hit ", 0) == 0 && line.find(" computer squad-mate ") != std::string::npos &&
            line.find(" rifle ") != std::string::npos)
            found.push_back(line);
    }
    return found;
}

// What a kept win must show of each side.
struct SideTally {
    uint64_t shots = 0;
    int scored = 0;
    int lost = 0;           // units destroyed (the squad: its machines)
    int startedWorn = 0;    // units that began below their durability
};

SideTally Tally(const std::vector<UnitLine>& units, int side) {
    SideTally tally;
    for (const UnitLine& unit : units) {
        if (unit.side != side) continue;
        tally.shots += unit.shots;
        tally.scored += unit.scored;
        const bool counts = side == 0 ? unit.kind == kPowerLoader : unit.kind != kMapObject;
        if (counts && unit.durability == 0) ++tally.lost;
        if (unit.start != unit.max) ++tally.startedWorn;
    }
    return tally;
}

// Missions whose kept wins may keep every machine of the squad, though the enemy hits it: the first
// (01), the gentlest of the campaign, and those whose win is a scan or a recovery (02: the train
// scanned and its cargo recovered; 04: the trailers recovered; 06: the harbour scanned unseen).
bool MayKeepEveryMachine(int index) { return index == 0 || index == 1 || index == 3 || index == 5; }

constexpr int kLastMission = 9;     // mission 10, the launch site
constexpr int kFortressMission = 8;  // mission 09

std::string MissionName(int index) {
    char name[24];
    std::snprintf(name, sizeof name, "mission%02d", index == 10 ? 0 : index + 1);
    return name;
}

// battlerun's output of the row's mission and arguments run for `steps` steps.
std::string RunRow(const CampaignRun& row, int steps) {
    const std::string command = "cd '" CAMPAIGN_DIR "' && ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" GM_SAMPLE_GAME_DIR
                                "' --mission 0:" + std::to_string(row.index) + " --steps " + std::to_string(steps) +
                                " --after-end 0" + row.arguments;
    return RunToolCommand(command).output;
}

// The row as this run measured it.
CampaignRun Measure(const CampaignRun& row, std::string& output) {
    const std::string run{RunRow(row, row.budget)};
    output = run;
    CampaignRun measured = row;
    const std::string end = Value(run, "end state");
    // A mission whose script never sends success is won by withdrawing with every primary
    // objective achieved.
    const std::string primary = Value(run, "script primary");
    const bool achieved = !primary.empty() && primary.find_first_not_of("3 ") == std::string::npos;
    const bool withdrawnWon = Value(run, "withdrawn") == "yes" && achieved;
    measured.outcome = end == "1 (success)" || withdrawnWon ? "win" : end == "2 (failure)" ? "loss" : "running";
    measured.endStep = Value(run, "end step");
    measured.checksum = Value(run, "checksum");
    measured.enemyRounds = Tally(Units(run), 1).shots;
    return measured;
}

std::string Format(const CampaignRun& row) {
    char head[128];
    std::snprintf(head, sizeof head, "%-2d %-4s %6d %6s %s %5llu", row.index, row.outcome.c_str(), row.budget,
                  row.endStep.c_str(), row.checksum.c_str(), static_cast<unsigned long long>(row.enemyRounds));
    return head + row.arguments;
}

// The kept table, read once; each row is a test of its own, so that rows run side by side.
struct KeptTable {
    std::vector<std::string> comments;
    std::vector<CampaignRun> rows;
    std::vector<CampaignRun> measured;  // as kept until the row's test measures it
};

KeptTable& Table() {
    static KeptTable table = [] {
        KeptTable read;
        read.rows = ReadTable(CAMPAIGN_DIR "/campaign-runs.txt", read.comments);
        read.measured = read.rows;
        return read;
    }();
    return table;
}

class CampaignRuns : public testing::TestWithParam<size_t> {
protected:
    // GM_CAMPAIGN_TABLE_OUT=FILE: the table as measured (rows this run left out as kept).
    static void TearDownTestSuite() {
        const char* out = std::getenv("GM_CAMPAIGN_TABLE_OUT");
        if (out == nullptr) return;
        std::ofstream table(out);
        for (const std::string& comment : Table().comments) table << comment << "\n";
        for (const CampaignRun& row : Table().measured) table << Format(row) << "\n";
    }
};

TEST(CampaignTable, HasRows) { EXPECT_FALSE(Table().rows.empty()); }

// The last mission is the campaign's hardest fight: its kept win shows the enemy firing at least
// as many rounds as the median of the other kept wins (each row's rounds are measured by its run).
TEST(CampaignTable, LastMissionFightsBackHardest) {
    std::vector<uint64_t> others;
    uint64_t last = 0;
    bool lastFound = false;
    for (const CampaignRun& row : Table().rows) {
        if (row.outcome != "win") continue;
        if (row.index == kLastMission) last = row.enemyRounds, lastFound = true;
        else others.push_back(row.enemyRounds);
    }
    ASSERT_TRUE(lastFound);
    ASSERT_FALSE(others.empty());
    std::sort(others.begin(), others.end());
    const size_t n = others.size();
    const double median = n % 2 ? double(others[n / 2]) : (double(others[n / 2 - 1]) + double(others[n / 2])) / 2.0;
    EXPECT_GE(double(last), median) << "mission 10's enemy fired " << last << " rounds";
}

// Mission 09's helicopter leaves the leader time to see it coming: in every kept run of the
// mission he stands above three quarters of his durability at step 600.
TEST(CampaignTable, FortressLeaderWholeAtStep600) {
    int runs = 0;
    for (const CampaignRun& row : Table().rows) {
        if (row.index != kFortressMission) continue;
        ++runs;
        const std::string output = RunRow(row, 600);
        const std::vector<UnitLine> units = Units(output);
        ASSERT_FALSE(units.empty()) << output;
        const UnitLine& leader = units.front();
        EXPECT_GT(leader.durability * 4, leader.max * 3)
            << "mission09 " << row.outcome << ": the leader at " << leader.durability << "/" << leader.max << "\n" << output;
    }
    EXPECT_EQ(runs, 2);
}

TEST_P(CampaignRuns, EndsByItsRuleAsKept) {
    const CampaignRun& row = Table().rows[GetParam()];
    const std::string name = MissionName(row.index) + " " + row.outcome;
    std::string output;
    const CampaignRun now = Measure(row, output);
    Table().measured[GetParam()] = now;
    EXPECT_EQ(now.outcome, row.outcome) << name << "\n" << output;
    const std::vector<UnitLine> units = Units(output);
    ASSERT_FALSE(units.empty()) << name << "\n" << output;
    const SideTally squad = Tally(units, 0), enemy = Tally(units, 1);
    EXPECT_EQ(squad.startedWorn + enemy.startedWorn, 0) << name << ": every unit starts whole\n" << output;
    for (const std::string& hit : ComputerRifleOwnSideHits(output)) ADD_FAILURE() << name << ": " << hit;
    if (row.outcome == "win") {
        EXPECT_GT(squad.shots, 0u) << name << ": the squad fires\n" << output;
        EXPECT_GT(enemy.shots, 0u) << name << ": the enemy fires back\n" << output;
        if (MayKeepEveryMachine(row.index)) {
            EXPECT_GT(enemy.scored, 0) << name << ": the enemy's fire finds the squad\n" << output;
        } else {
            EXPECT_GE(squad.lost, 1) << name << ": the enemy destroys a machine of the squad\n" << output;
        }
        EXPECT_GE(enemy.lost, 1) << name << ": the squad destroys enemy units\n" << output;
    }
    EXPECT_EQ(now.enemyRounds, row.enemyRounds) << name << ": the enemy's rounds as kept";
    if (now.endStep != row.endStep || now.checksum != row.checksum) {
        const bool bothEnded = now.endStep != "-" && row.endStep != "-";
        ADD_FAILURE() << name << " changed: checksum " << row.checksum << " -> " << now.checksum << ", end "
                      << (bothEnded ? "moved by " + std::to_string(std::atoi(now.endStep.c_str()) - std::atoi(row.endStep.c_str())) + " steps"
                                    : "step " + row.endStep + " -> " + now.endStep)
                      << "\n(GM_CAMPAIGN_TABLE_OUT=FILE writes the measured table)";
    }
}

// Named by mission and outcome ("mission03_win"), with the row's place when that is not unique.
std::string RowName(const testing::TestParamInfo<size_t>& info) {
    const std::vector<CampaignRun>& rows = Table().rows;
    const CampaignRun& row = rows[info.param];
    const std::string name = MissionName(row.index) + "_" + row.outcome;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i != info.param && rows[i].index == row.index && rows[i].outcome == row.outcome) {
            return name + "_" + std::to_string(info.param);
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, CampaignRuns, testing::Range<size_t>(0, Table().rows.size()), RowName);

}  // namespace
