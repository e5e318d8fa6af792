// Two copies of the game program meet on 127.0.0.1 over the real network layer, each in a
// folder of its own with the sample Data and played by a script (--script) under the offscreen
// video driver. The scripts wait on each other through what their screens show: the host
// creates a session; the client finds it at the typed address, listed with its players, mode
// and mission, and joins; the host leaves and the client's closed-server box, once OK'd,
// returns it to server select. Then they meet again: both lobbies show both players in their
// slots and the chat with its notices, long lines wrapped; the host's start turns usable only
// when both are ready and takes both into the network battle. The client leaves pictures of
// its server list and of the lobby under build/shots/.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/RuntimeFolderTest.h"

namespace fs = std::filesystem;

namespace {

// Title, multiplayer top, then its band that opens the screen; the bands are 70 pixels apart.
std::string ToBand(int band, int screen) {
    return "wait screen = 1\nclick 229 394\nwait screen = 11\nclick 400 " + std::to_string(35 + 70 * band) +
           "\nwait screen = " + std::to_string(screen) + "\n";
}

// The host. "作成" hosts; "戻る" at 700,100 leaves the lobby; slot Fox 1 at 100,150; "準備完了"
// at 348,100; "作戦開始" at 476,100.
constexpr const char* kHostScript = R"(
click 602 100
wait screen = 15
wait players = 2
wait log = 　in the lobby
click 700 100
wait screen = 13
click 602 100
wait screen = 15
wait players = 2
click 100 150
wait seat = F1 New Player
wait seat = H1 New Player
type welcome
key enter
wait log = 　hello from the client
click 348 100
wait ready = F1
expect start = disabled
wait ready = H1
wait start = usable
wait log = 　pictures taken
click 476 100
wait screen = battle
quit
)";

// The client's search at 127.0.0.1: "アドレス指定" opens the address panel, whose four boxes
// are focused by a click (at 283, 347, 414 and 482 by 307) and hold "0" to start with; Enter
// closes it and searches. The session is listed with its players, mode and mission.
constexpr const char* kFindSession = R"(click 102 100
wait panel = open
key backspace
type 127
click 347 307
click 414 307
click 482 307
key backspace
type 1
key enter
wait panel = closed
wait row = 　　　　New Server | 1 / 2 | 0 | 対戦 | 対戦01 市街地戦)";

// The client. "参加" at 602,100 joins; slot Hound 1 at 100,370; the closed-server box's OK at
// 527,341.
constexpr const char* kClientScript = R"(
@FIND@
shot @SHOTS@/server-select-loopback.bmp
click 602 100
wait screen = 15
type in the lobby
key enter
wait box = open
click 527 341
wait screen = 14
@FIND@
click 602 100
wait screen = 15
click 100 370
wait seat = H1 New Player
expect start = hidden
type hello from the client
key enter
wait log = ＜＜ New Playerさんが入室しました。 ＞＞
wait log = 　welcome
wait ready = F1
click 348 100
wait ready = H1
type @LONG@
key enter
@WRAPPED@
shot @SHOTS@/lobby-two-players-loopback.bmp
type pictures taken
key enter
wait screen = battle
quit
)";

// A chat line too long for the log's width, and the rows it must be wrapped into.
constexpr const char* kLongLine = "a chat line long enough to need a second row of the message log, and a third one too";
constexpr std::array kWrappedRows = {"　a chat line long enough to need a second row of the message log, and",
                                     "　 a third one too"};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A UDP port that nothing on this machine uses now.
int FreePort() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof address;
    const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    close(s);
    return bound ? ntohs(address.sin_port) : -1;
}

std::string FileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class NetPlayTest : public RuntimeFolderTest {
protected:
    struct Game {
        const char* name;
        fs::path folder;
        pid_t pid = -1;
        int status = -1;  // exit code; -1 while it runs or when it was killed
    };

    void SetUp() override {
        RuntimeFolderTest::SetUp();
        ASSERT_TRUE(fs::exists(fs::path(GM_SAMPLE_GAME_DIR) / "Data" / "Sprite.dat")) << "no sample Data";
        for (Game* game : {&host_, &client_}) {
            game->folder = temp_.Path() / game->name;
            fs::create_directories(game->folder);
            fs::copy(fs::path(GM_SAMPLE_GAME_DIR) / "Data", game->folder / "Data", fs::copy_options::recursive);
            fs::copy_file(GAME_EXE, game->folder / "glenmarrow");
        }
    }
    void TearDown() override {
        for (Game* game : {&host_, &client_}) End(*game, SIGKILL);
    }

    // The game in its folder, playing the script; its output goes to output.txt there.
    void Start(Game& game, const std::string& script, int port) {
        std::ofstream(game.folder / "script.txt") << script;
        const std::string exe = (game.folder / "glenmarrow").string();
        const std::string portText = std::to_string(port);
        game.pid = fork();
        if (game.pid == 0) {
            const int out = open((game.folder / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (chdir(game.folder.c_str()) != 0 || out < 0) _exit(126);
            dup2(out, 1);
            dup2(out, 2);
            // The graphics driver's own leftovers are no finding of the game's.
            const char* asan = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
            execl(exe.c_str(), exe.c_str(), "--script", "script.txt", "--port", portText.c_str(), nullptr);
            _exit(127);
        }
    }
    // Waits for both games to end; one that fails ends the other, and a hang ends both.
    void WaitForBoth(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (host_.pid > 0 || client_.pid > 0) {
            for (Game* game : {&host_, &client_}) {
                int status = 0;
                if (game->pid <= 0 || waitpid(game->pid, &status, WNOHANG) != game->pid) continue;
                game->pid = -1;
                game->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                if (game->status != 0)
                    for (Game* other : {&host_, &client_}) End(*other, SIGTERM);
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the games did not end in " << limit.count() << " s";
                for (Game* game : {&host_, &client_}) End(*game, SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // SIGTERM closes the game's window; the game then ends with its script unfinished.
    static void End(Game& game, int signal) {
        if (game.pid <= 0) return;
        kill(game.pid, signal);
        if (signal == SIGKILL) {
            waitpid(game.pid, nullptr, 0);
            game.pid = -1;
        }
    }
    std::string Output(const Game& game) const { return FileText(game.folder / "output.txt"); }

    Game host_{"host", {}}, client_{"client", {}};
};

TEST_F(NetPlayTest, TwoGamesMeetInTheLobbyChatStartAndSeeTheHostLeave) {
    const fs::path shots = fs::path(GM_PICTURE_DIR) / "shots";
    std::string wrapped;
    for (const char* row : kWrappedRows) wrapped += std::string("wait log = ") + row + "\n";
    std::string client = Replace(kClientScript, "@WRAPPED@", wrapped);
    client = Replace(Replace(client, "@LONG@", kLongLine), "@SHOTS@", shots.string());
    client = Replace(client, "@FIND@", kFindSession);
    for (const char* name : {"server-select-loopback.bmp", "lobby-two-players-loopback.bmp"}) fs::remove(shots / name);

    const int port = FreePort();
    ASSERT_GT(port, 0);
    Start(host_, ToBand(1, 13) + kHostScript, port);
    Start(client_, ToBand(2, 14) + client, port);
    ASSERT_GT(host_.pid, 0);
    ASSERT_GT(client_.pid, 0);
    WaitForBoth(std::chrono::seconds(240));

    EXPECT_EQ(host_.status, 0) << "the host's output:\n" << Output(host_);
    EXPECT_EQ(client_.status, 0) << "the client's output:\n" << Output(client_);
    for (const char* name : {"server-select-loopback.bmp", "lobby-two-players-loopback.bmp"})
        EXPECT_GT(fs::exists(shots / name) ? fs::file_size(shots / name) : 0, 800u * 600u * 3u) << name;
}

}  // namespace
