// The game program played through single play by a script (--script) under the offscreen video
// driver, as a new player goes: the title, the squad screen where Fox 2 takes another machine
// (its weapons go back to stock), the first mission's battle, map mode where Fox 2 is selected
// and ordered to stop (the prompt asks for members until a pick mode is chosen; the menu stays
// open, with the selection, when the map is opened again), back to the battle, the withdrawal
// with Ctrl+Q straight back to the single-play top (the battle was not won), and a save into a
// file. Pictures of every step are left under build/shots/journey/ (play-*.bmp).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "game/shell/PlayerData.h"
#include "platform/files/GamePath.h"
#include "tests/support/RuntimeFolderTest.h"

namespace fs = std::filesystem;

namespace {

// Title (single play at 40, 260); the single-play top's bands lie 70 pixels apart from y 35.
// The squad screen's member rows start at y 117 and its machine rows at y 227, 16 pixels each;
// the equipment tab is at 495, 100 and back at 720, 100. In map mode Fox 2's portrait is at
// 667, 185; the command menu's "移動" at 30, 200 opens its sub-menu, whose "停止" is at 120, 232.
// The save screen's second file is at 470, 191 and its save button at 600, 390.
constexpr const char* kScript = R"(
wait screen = 1
shot @SHOTS@/play-01-title.bmp
click 40 260
wait screen = 2
click 400 105
wait screen = 4
click 100 141
pause 5
click 100 267
pause 5
shot @SHOTS@/play-02-squad-machine.bmp
click 495 100
pause 90
shot @SHOTS@/play-03-squad-equipment.bmp
click 720 100
wait screen = 2
click 400 175
wait screen = battle
pause 60
shot @SHOTS@/play-04-battle.bmp
key tab
wait view = map
expect prompt = メンバーを選択して下さい
expect menu = closed
click 667 185
wait menu = main
expect prompt = メンバーを選択して下さい
move 30 200
wait menu = move
move 120 232
pause 2
shot @SHOTS@/play-05-map-command.bmp
click 120 232
wait order = F2 stop
expect menu = main
pause 2
shot @SHOTS@/play-06-map-ordered.bmp
key tab
wait view = battle
pause 30
shot @SHOTS@/play-07-battle-again.bmp
key tab
wait view = map
expect menu = main
key tab
wait view = battle
key ctrl+q
wait screen = 2
shot @SHOTS@/play-08-withdrawn.bmp
click 400 245
wait screen = 5
click 470 191
click 600 390
pause 2
shot @SHOTS@/play-09-saved.bmp
click 700 100
wait screen = 2
quit
)";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string FileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class SinglePlayScriptTest : public RuntimeFolderTest {
protected:
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        ASSERT_TRUE(fs::exists(fs::path(GM_SAMPLE_GAME_DIR) / "Data" / "Sprite.dat")) << "no sample Data";
        game_ = temp_.Path() / "game";
        fs::create_directories(game_);
        fs::copy(fs::path(GM_SAMPLE_GAME_DIR) / "Data", game_ / "Data", fs::copy_options::recursive);
        fs::copy_file(GAME_EXE, game_ / "glenmarrow");
    }
    // Runs the game on the script; its exit status, or -1 when it did not end in time.
    int Play(const std::string& script, std::chrono::seconds limit) {
        std::ofstream(game_ / "script.txt") << script;
        const std::string exe = (game_ / "glenmarrow").string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = open((game_ / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (chdir(game_.c_str()) != 0 || out < 0) _exit(126);
            dup2(out, 1);
            dup2(out, 2);
            // The graphics driver's own leftovers are no finding of the game's.
            const char* asan = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
            execl(exe.c_str(), exe.c_str(), "--script", "script.txt", nullptr);
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }

    fs::path game_;
};

TEST_F(SinglePlayScriptTest, SquadChangeMapOrderWithdrawalAndSave) {
    const fs::path shots = fs::path(GM_PICTURE_DIR) / "shots" / "journey";
    fs::create_directories(shots);
    const char* pictures[] = {"play-01-title.bmp",         "play-02-squad-machine.bmp", "play-03-squad-equipment.bmp",
                              "play-04-battle.bmp",        "play-05-map-command.bmp",   "play-06-map-ordered.bmp",
                              "play-07-battle-again.bmp",  "play-08-withdrawn.bmp",     "play-09-saved.bmp"};
    for (const char* name : pictures) fs::remove(shots / name);

    const int status = Play(Replace(kScript, "@SHOTS@", shots.string()), std::chrono::seconds(400));
    ASSERT_EQ(status, 0) << "the game's output:\n" << FileText(game_ / "output.txt");
    for (const char* name : pictures)
        EXPECT_GT(fs::exists(shots / name) ? fs::file_size(shots / name) : 0, 800u * 600u * 3u) << name;

    // The file saved after the withdrawal: still the first mission, and Fox 2 on the machine
    // chosen, with every weapon back in stock.
    platform::SetProgramFolder(game_);
    CPlayerData saved(".");
    const bool loaded = saved.Load(5);
    platform::SetProgramFolder({});
    ASSERT_TRUE(loaded) << "the second file of the save screen";
    EXPECT_EQ(saved.GetProgress()->progress, 10) << "a withdrawal does not move the campaign on";
    const UnitKey* machine = saved.GetMemberUnit(1);
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->Reg, 2);
    for (int32_t slot = 0; slot < 11; ++slot) EXPECT_EQ(saved.GetMemberWeapon(1, slot)->Type, -1) << slot;
}

}  // namespace
