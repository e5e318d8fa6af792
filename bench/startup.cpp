// The game's start against a bare window's, side by side in one run: each round starts
// bare_window (SDL video, audio and joystick, an 800x600 OpenGL window cleared and presented
// once, then quit) and then the game in a folder of its own beside the sample Data, with a
// script that quits at its first frame (the title, fading in). Both are timed from their start
// until they have ended, so the game's figure also holds its shutdown.
// "game_s" and "bare_s" are the medians of the rounds, "ratio" their quotient (the game's start
// should stay within 1.5 times the bare window's). Run it under a display (xvfb-run -a -s
// "-screen 0 1024x768x24"); the figures of one run share the machine's load of that minute.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Seconds from the program's start until it ended with status 0; negative when it failed.
double TimeRun(const std::string& program, const std::vector<std::string>& args, const fs::path& folder) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The game folder: a copy of the program (it finds Data beside its own file) and the sample
// game's Data; what the game writes (settings, saves) stays there.
struct GameFolder {
    fs::path path;
    std::string program;

    bool Make(std::string& error) {
        std::error_code ec;
        path = fs::temp_directory_path() / ("bench-startup-" + std::to_string(getpid()));
        fs::remove_all(path, ec);
        fs::create_directories(path, ec);
        program = (path / "glenmarrow").string();
        fs::copy_file(GM_GAME_EXE, program, ec);
        if (!ec) fs::create_directory_symlink(fs::path(GM_SAMPLE_GAME_DIR) / "Data", path / "Data", ec);
        std::ofstream(path / "quit.txt") << "quit\n";
        if (ec) error = "cannot make the game folder " + path.string() + ": " + ec.message();
        return !ec;
    }
    ~GameFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

void BM_StartUp(benchmark::State& state) {
    GameFolder game;
    std::string error;
    if (!game.Make(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<std::string> gameArgs{"--script", "quit.txt", "--port", "2440"};
    // One round unmeasured: both programs and their libraries in the file cache.
    if (TimeRun(GM_BARE_WINDOW_EXE, {}, game.path) < 0 || TimeRun(game.program, gameArgs, game.path) < 0) {
        state.SkipWithError("a program failed (is there a display?)");
        return;
    }
    std::vector<double> bare, started;
    for (auto _ : state) {
        const double b = TimeRun(GM_BARE_WINDOW_EXE, {}, game.path);
        const double g = TimeRun(game.program, gameArgs, game.path);
        if (b < 0 || g < 0) {
            state.SkipWithError("a program failed");
            return;
        }
        bare.push_back(b);
        started.push_back(g);
        state.SetIterationTime(g);
    }
    state.counters["bare_s"] = Median(bare);
    state.counters["game_s"] = Median(started);
    state.counters["ratio"] = Median(started) / Median(bare);
}

}  // namespace

BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
