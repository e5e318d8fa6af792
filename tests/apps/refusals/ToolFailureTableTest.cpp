// The tools given a bad input end with one line that names it and a failure status, and write
// nothing: a folder where a file belongs, a file that holds no model, list or whole pack, text
// that is not CP932, a stray word, an output folder that does not exist, no display for a
// window. The README's table of tool failures holds each row as the tools answer it. The
// ordinary inputs nearest each refusal still work.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/encoding/Encoding.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// A shell command line run in the inputs folder (its first word that is no VAR=VALUE names the
// tool), the exit status and the line it must print (standard error and output together).
struct BadInput {
    const char* command;
    int status;
    const char* line;
};

const BadInput kBadInputs[] = {
    {"battlerun --input folder", 1, "battlerun: folder is a folder, not an input script"},
    {"battlerun --autopilot folder", 1, "battlerun: folder is a folder, not a plan"},
    {"battlerun foo", 2, "battlerun: unexpected argument foo"},
    {"battlerun --shot missing/a.bmp", 1, "battlerun: cannot write missing/a.bmp: the folder missing does not exist"},
    {"battlerun --record missing/r.dat", 1, "battlerun: cannot write missing/r.dat: the folder missing does not exist"},
    {"DISPLAY= SDL_VIDEODRIVER= battlerun --window", 1,
     "battlerun: no screen to show the window on (DISPLAY is not set); start it at a desktop, or set "
     "SDL_VIDEODRIVER=offscreen to run it without a visible window"},
    {"modelview junk.yxf --shot a.bmp", 1, "modelview: junk.yxf could not be loaded"},
    {"modelview empty.yxf --shot a.bmp", 1, "modelview: empty.yxf could not be loaded"},
    {"modelview empty.x --shot a.bmp", 1, "modelview: empty.x could not be loaded"},
    {"modelview picture.tga --shot a.bmp", 1, "modelview: picture.tga is not a model file (.yxf or .x)"},
    {"modelview folder --shot a.bmp", 1, "modelview: folder is a folder, not a model file"},
    {"modelview junk.yxf --shot a.bmp --time abc", 2, "modelview: not a time (seconds, 0 or more): abc"},
    {"modelview junk.yxf --shot a.bmp --time -5", 2, "modelview: not a time (seconds, 0 or more): -5"},
    {"listtool compile unit junk.txt unit.dat", 1,
     "listtool: no entry could be read from junk.txt: nothing in it reads as an entry"},
    {"listtool compile unit data/lists/ユニットリスト.txt unit.dat", 1,
     "listtool: no entry could be read from data/lists/ユニットリスト.txt: it is UTF-8 text, not CP932"},
    {"listtool compile unit broken.txt unit.dat", 1,
     "listtool: no entry could be read from broken.txt: it is not CP932 text"},
    {"listtool compile unit $PWD/junk.txt unit.dat", 1, "○ユニットリストロード開始($PWD/junk.txt)"},
    {"listtool compile unit", 2, "listtool: compile takes KIND TEXT OUT.dat"},
    {"glenmarrow --script folder", 2, "glenmarrow: folder is a folder, not a script"},
    {"glenmarrow --port", 2, "glenmarrow: --port needs a value"},
    {"battlerun --replay cut.replay", 1,
     "battlerun: the replay cut.replay is missing, damaged or cut short; nothing is played"},
    {"packtool list cut.dat", 1, "packtool: the pack cut.dat is cut short: 2 of its 3 entries lie past its end"},
    {"packtool frob x", 2, "packtool: unknown command frob"},
    {"mkdata blocked", 1, "mkdata: blocked/Data is a file, not a folder for the data"},
    {"mkdata out junk.txt", 1, "mkdata: the source folder junk.txt is not a folder"},
    {"maptool -1", 2, "maptool: not a mission index: -1"},
    {"maptool -f folder -m -1", 1, "maptool: there is no map data file -1 in folder"},
    {"maptool -f junk.txt 0", 1, "maptool: the game folder junk.txt is not a folder"},
    {"maptool -f", 2, "maptool: -f needs a value"},
    {"maptool -x 0", 2, "maptool: unknown option -x"},
    {"mkdata -1", 2, "mkdata: unknown option -1"},
    {"unittool folder Data/Map/Field01 units.txt", 1, "unittool: the game folder folder has no Data folder"},
    {"unittool folder Data/Map/Field01 units.txt -1", 2, "unittool: not a frame count: -1"},
};

const std::map<std::string, std::string> kTools = {
    {"battlerun", BATTLERUN_EXE}, {"modelview", MODELVIEW_EXE}, {"listtool", LISTTOOL_EXE},
    {"glenmarrow", GAME_EXE},     {"packtool", PACKTOOL_EXE},   {"mkdata", MKDATA_EXE},
    {"maptool", MAPTOOL_EXE},     {"unittool", UNITTOOL_EXE},
};

std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

uint32_t U32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The inputs: an empty folder, files that hold nothing of their kind, the repository's UTF-8
// unit list and the same list in CP932, a pack of three entries whole and cut inside its second
// entry, and a folder whose Data is a file.
void WriteInputs(const CTempFolder& in) {
    fs::create_directories(in.Path() / "folder");
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk += char((i * 7919 + 13) * 31 % 251);
    in.Write("junk.yxf", junk);
    in.Write("picture.tga", junk);
    in.Write("empty.yxf", "");
    in.Write("empty.x", "");
    in.Write("junk.txt", "these are notes, not a list\n");
    in.Write("broken.txt", "\x81\x20 not a character of the code page\n");
    in.Write("units.txt", "unit Eye x=500 z=500 sensor=300 squad=1\n");
    in.Write("blocked/Data", "a file where the data folder goes\n");
    const std::string units = CTempFolder::Read(fs::path(GM_SOURCE_DIR) / "data/lists/ユニットリスト.txt");
    ASSERT_FALSE(units.empty());
    in.Write("data/lists/ユニットリスト.txt", units);
    in.Write("unit-cp932.txt", platform::Utf8ToCp932(units));
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) in.Write(name, std::string(300, name[0]) + "\n");
    const ToolRun made =
        RunToolCommand("cd '" + in.Path().string() + "' && '" PACKTOOL_EXE "' create whole.dat a.txt b.txt c.txt");
    ASSERT_EQ(made.status, 0);
    const std::string pack = CTempFolder::Read(in.Path() / "whole.dat");
    ASSERT_GT(pack.size(), 8u + 3 * 268);
    ASSERT_EQ(U32At(pack, 4), 3u);
    const uint32_t second = U32At(pack, 8 + 268 + 256);  // the second entry's offset
    in.Write("cut.dat", pack.substr(0, second + 1));
    in.Write("cut.replay", std::string("\x01\0\0\0", 4));  // one frame announced, none held
}

// Every file below the folder with its size.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files.insert(fs::relative(entry.path(), folder).string() + " " +
                     (entry.is_regular_file() ? std::to_string(entry.file_size()) : "/"));
    }
    return files;
}

// The tool a command line runs: its first word that is no VAR=VALUE.
std::string ToolOf(const std::string& command) {
    std::istringstream words(command);
    std::string word;
    while (words >> word && word.find('=') != std::string::npos) {}
    return word;
}

// The command with its tool's path, run in the folder with standard error joined to output.
ToolRun RunIn(const fs::path& folder, const std::string& command) {
    std::istringstream words(command);
    std::string word, line;
    bool named = false;
    while (words >> word) {
        if (!named && word == ToolOf(command)) {
            const auto tool = kTools.find(word);
            EXPECT_NE(tool, kTools.end()) << word;
            if (tool != kTools.end()) word = "'" + tool->second + "'";
            named = true;
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return RunToolCommand("cd '" + folder.string() +
                          "' && { SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null WAYLAND_DISPLAY= "
                          "ASAN_OPTIONS=detect_leaks=0 " + line + " 2>&1; }");
}

size_t LinesStartingWith(const std::string& text, const std::string& start) {
    size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) count += line.rfind(start, 0) == 0 ? 1 : 0;
    return count;
}

TEST(ToolFailureTable, EachIsNamedInOneLineWithAFailureStatusAndNothingIsWritten) {
    CTempFolder in;
    WriteInputs(in);
    const std::set<std::string> before = Listing(in.Path());
    for (const BadInput& c : kBadInputs) {
        SCOPED_TRACE(c.command);
        const ToolRun run = RunIn(in.Path(), c.command);
        EXPECT_EQ(run.status, c.status) << run.output;
        const std::string line = Replaced(c.line, "$PWD", in.Path().string()) + "\n";
        const std::string prefix = ToolOf(c.command) + ": ";
        // A refused command line says why first (a usage may follow); a refused file may come
        // after the data loaders' own lines.
        if (c.status == 2) EXPECT_EQ(run.output.rfind(line, 0), 0u) << run.output;
        else EXPECT_TRUE(run.output.rfind(line, 0) == 0 || run.output.find("\n" + line) != std::string::npos)
            << run.output;
        EXPECT_EQ(LinesStartingWith(run.output, prefix), 1u) << run.output;
        EXPECT_EQ(Listing(in.Path()), before) << "wrote something";
    }
}

// The nearest ordinary inputs: the same unit list in CP932 compiles, a whole pack lists, a
// mission index of 0 is read (and the folder without Data then named), and the game folder's
// own Data check lets a folder with Data through to the map.
TEST(ToolFailureTable, TheNearestOrdinaryInputsStillWork) {
    CTempFolder in;
    WriteInputs(in);
    ToolRun run = RunIn(in.Path(), "listtool compile unit unit-cp932.txt unit.dat");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_GT(fs::file_size(in.Path() / "unit.dat"), 304u) << "more than an empty list";
    run = RunIn(in.Path(), "listtool dump unit unit.dat");
    EXPECT_EQ(run.status, 0);
    run = RunIn(in.Path(), "packtool list whole.dat");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(LinesStartingWith(run.output, "a.txt\t301\t"), 1u) << run.output;
    EXPECT_EQ(LinesStartingWith(run.output, "c.txt\t301\t"), 1u) << run.output;
    // A pack that ends exactly where its last entry ends lists whole.
    const std::string pack = CTempFolder::Read(in.Path() / "whole.dat");
    const uint32_t lastEnd = U32At(pack, 8 + 2 * 268 + 256) + U32At(pack, 8 + 2 * 268 + 264);
    ASSERT_LE(lastEnd, pack.size());
    in.Write("exact.dat", pack.substr(0, lastEnd));
    EXPECT_EQ(RunIn(in.Path(), "packtool list exact.dat").status, 0);
    in.Write("short.dat", pack.substr(0, lastEnd - 1));
    run = RunIn(in.Path(), "packtool list short.dat");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "packtool: the pack short.dat is cut short: 1 of its 3 entries lie past its end\n");
    run = RunIn(in.Path(), "maptool -f folder 0");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("maptool: the mission list Data/Mission/ミッションリスト.dat in folder does not load"),
              std::string::npos)
        << run.output;
}

// The README's recipe for the table's inputs, run as written with the tools on the path, makes
// every input the table names: each row answers there as it does on the inputs above.
TEST(ToolFailureTable, TheReadmeRecipeMakesTheInputsOfEveryRow) {
    const std::string readme = CTempFolder::Read(fs::path(GM_SOURCE_DIR) / "README.md");
    const size_t start = readme.find("tools on the path:\n", readme.find("- Tool failures, as the tools answer them"));
    ASSERT_NE(start, std::string::npos);
    const size_t end = readme.find("| command |", start);
    ASSERT_NE(end, std::string::npos);
    std::istringstream lines(readme.substr(start, end - start));
    std::string recipe;
    std::getline(lines, recipe);
    recipe.clear();
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("      ", 0) == 0) recipe += Replaced(line.substr(6), "REPOSITORY", GM_SOURCE_DIR) + "\n";
    }
    ASSERT_FALSE(recipe.empty());
    std::string path;
    for (const auto& [tool, exe] : kTools) path += fs::path(exe).parent_path().string() + ":";
    CTempFolder in;
    in.Write("recipe.sh", "set -e\n" + recipe);
    const ToolRun made = RunToolCommand("cd '" + in.Path().string() + "' && PATH='" + path +
                                        "'\"$PATH\" ASAN_OPTIONS=detect_leaks=0 sh recipe.sh 2>&1");
    ASSERT_EQ(made.status, 0) << recipe << made.output;
    for (const BadInput& c : kBadInputs) {
        SCOPED_TRACE(c.command);
        const ToolRun run = RunIn(in.Path(), c.command);
        EXPECT_EQ(run.status, c.status) << run.output;
        const std::string line = Replaced(c.line, "$PWD", in.Path().string()) + "\n";
        EXPECT_TRUE(run.output.rfind(line, 0) == 0 || run.output.find("\n" + line) != std::string::npos)
            << run.output;
    }
}

// Every row of the table above stands in the README's table of tool failures as it is run.
TEST(ToolFailureTable, TheReadmeTableSaysWhatTheToolsDo) {
    const std::string readme = CTempFolder::Read(fs::path(GM_SOURCE_DIR) / "README.md");
    ASSERT_FALSE(readme.empty());
    for (const BadInput& c : kBadInputs) {
        const std::string row =
            "| `" + std::string(c.command) + "` | " + std::to_string(c.status) + " | `" + c.line + "` |\n";
        EXPECT_NE(readme.find(row), std::string::npos) << "not in the README: " << row;
    }
}

}  // namespace
