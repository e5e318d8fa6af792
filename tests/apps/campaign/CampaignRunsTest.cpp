// The campaign check: every row of campaign-runs.txt runs one campaign mission in battlerun
// headless with its kept input and orders, until the battle ends, and must end as the row
// says, in the step it says, with the state checksum it keeps. A changed row prints which
// missions changed and by how many steps their end moved; GM_CAMPAIGN_TABLE_OUT=FILE writes
// the table as measured, to replace the kept one when the change explains it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ToolRun.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
// The sanitized builds run ten times slower: there the long battles run only in the plain build.
constexpr int kSanitizedStepLimit = 5000;

struct CampaignRun {
    int index = 0;
    std::string outcome;  // "win" or "loss"
    int budget = 0;       // steps at most
    std::string endStep;  // the step the end state was set in, "-" for none
    std::string checksum;
    std::string arguments;  // battlerun's further arguments: input, kill orders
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
        fields >> row.index >> row.outcome >> row.budget >> row.endStep >> row.checksum;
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

std::string MissionName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "mission%02d", index == 10 ? 0 : index + 1);
    return name;
}

// The row as this run measured it.
CampaignRun Measure(const CampaignRun& row, std::string& output) {
    const std::string command = "cd '" CAMPAIGN_DIR "' && ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" GM_SAMPLE_GAME_DIR
                                "' --mission 0:" + std::to_string(row.index) + " --steps " + std::to_string(row.budget) +
                                " --after-end 0" + row.arguments;
    const ToolRun run = RunToolCommand(command);
    output = run.output;
    CampaignRun measured = row;
    const std::string end = Value(run.output, "end state");
    // A mission whose script never sends success is won by withdrawing with every primary
    // objective achieved.
    const std::string primary = Value(run.output, "script primary");
    const bool achieved = !primary.empty() && primary.find_first_not_of("3 ") == std::string::npos;
    const bool withdrawnWon = Value(run.output, "withdrawn") == "yes" && achieved;
    measured.outcome = end == "1 (success)" || withdrawnWon ? "win" : end == "2 (failure)" ? "loss" : "running";
    measured.endStep = Value(run.output, "end step");
    measured.checksum = Value(run.output, "checksum");
    return measured;
}

std::string Format(const CampaignRun& row) {
    char head[96];
    std::snprintf(head, sizeof head, "%-2d %-4s %6d %6s %s", row.index, row.outcome.c_str(), row.budget, row.endStep.c_str(),
                  row.checksum.c_str());
    return head + row.arguments;
}

TEST(CampaignRuns, EveryMissionEndsByItsRuleAsKept) {
    std::vector<std::string> comments;
    const std::vector<CampaignRun> rows = ReadTable(CAMPAIGN_DIR "/campaign-runs.txt", comments);
    ASSERT_FALSE(rows.empty());
    std::vector<CampaignRun> measured;
    std::string changes;
    for (const CampaignRun& row : rows) {
        if (kSanitized && std::atoi(row.endStep.c_str()) > kSanitizedStepLimit) {
            std::printf("%s %s: %s steps, run in the plain build only\n", MissionName(row.index).c_str(), row.outcome.c_str(),
                        row.endStep.c_str());
            measured.push_back(row);
            continue;
        }
        std::string output;
        const CampaignRun now = Measure(row, output);
        measured.push_back(now);
        const std::string name = MissionName(row.index) + " " + row.outcome;
        EXPECT_EQ(now.outcome, row.outcome) << name << "\n" << output;
        if (now.endStep != row.endStep || now.checksum != row.checksum) {
            const bool bothEnded = now.endStep != "-" && row.endStep != "-";
            changes += "  " + name + ": checksum " + row.checksum + " -> " + now.checksum + ", end " +
                       (bothEnded ? "moved by " + std::to_string(std::atoi(now.endStep.c_str()) - std::atoi(row.endStep.c_str())) + " steps"
                                  : "step " + row.endStep + " -> " + now.endStep) +
                       "\n";
        }
    }
    if (const char* out = std::getenv("GM_CAMPAIGN_TABLE_OUT")) {
        std::ofstream table(out);
        for (const std::string& comment : comments) table << comment << "\n";
        for (const CampaignRun& row : measured) table << Format(row) << "\n";
    }
    EXPECT_TRUE(changes.empty()) << "missions whose end changed:\n" << changes
                                 << "(GM_CAMPAIGN_TABLE_OUT=FILE writes the measured table)";
}

}  // namespace
