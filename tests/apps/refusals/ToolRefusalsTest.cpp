// The tools given bad input name it in one line that begins with the tool's name and end with a
// failure status: unittool, listtool and sounddemo each bad argument (without a sound device
// too), renderdemo an unknown scene and the game a bad value of its own option; a good unittool
// run reports no list as unopenable; mkdata refuses an output folder it cannot write in before
// it runs any step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/apps/refusals/ToolInFolder.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A second of 16-bit mono silence at 8000 Hz as a WAV file.
std::string SilentWav() {
    const uint32_t samples = 8000, bytes = samples * 2;
    std::string wav = "RIFF";
    auto put = [&wav](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) wav += char((value >> (8 * i)) & 0xFF);
    };
    put(36 + bytes, 4);
    wav += "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
    wav += "data";
    put(bytes, 4);
    wav.append(bytes, '\0');
    return wav;
}

// Inputs in IN: a unit description, a text file, random bytes named .mp3, a damaged list, a
// silent WAV.
void WriteInputs(const fs::path& in) {
    std::ofstream(in / "units.txt") << "unit Eye x=500 z=500 sensor=300 squad=1\nunit Far x=500 z=600 squad=2\n";
    std::ofstream(in / "notes.txt") << "these are notes, not a sound\n";
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += char((i * 7919 + 13) * 31 % 251);
    std::ofstream(in / "noise.mp3", std::ios::binary) << noise;
    std::ofstream(in / "damaged.dat", std::ios::binary) << "\x05\x00\x00\x00 too short";
    std::ofstream(in / "bullet.txt") << "# nothing\n";
    std::ofstream(in / "silence.wav", std::ios::binary) << SilentWav();
}

TEST(ToolRefusals, EachBadInputIsNamedInOneLineWithAFailureStatus) {
    // IN: the inputs; GAME: the sample game; the whole output is said.
    const ToolRefusal cases[] = {
        {UNITTOOL_EXE, "/nonexistent-game Data/Map/Field01 IN/units.txt", 1,
         "unittool: the game folder /nonexistent-game does not exist\n"},
        {UNITTOOL_EXE, "GAME Data/Map/Field01 IN/units.txt abc", 2, "unittool: not a frame count: abc\n"},
        {UNITTOOL_EXE, "GAME Data/Map/Field01 IN/units.txt 3x", 2, "unittool: not a frame count: 3x\n"},
        {UNITTOOL_EXE, "GAME Data/Map/Field01 IN/none.txt", 1, "unittool: cannot read IN/none.txt: there is no such file\n"},
        {LISTTOOL_EXE, "dump unit /missing.dat", 1, "listtool: cannot read /missing.dat: there is no such file\n"},
        {LISTTOOL_EXE, "dump unit IN", 1, "listtool: IN is a folder, not a list file\n"},
        {LISTTOOL_EXE, "compile bullet IN OUT/bullet.dat", 1, "listtool: IN is a folder, not a list file\n"},
        {LISTTOOL_EXE, "compile bullet IN/bullet.txt OUT/missing/bullet.dat", 1,
         "listtool: cannot write OUT/missing/bullet.dat: the folder OUT/missing does not exist\n"},
        {LISTTOOL_EXE, "compile bullet IN/bullet.txt OUT", 1, "listtool: cannot write OUT: it is a folder\n"},
        {SOUNDDEMO_EXE, "IN/notes.txt", 1,
         "sounddemo: IN/notes.txt is not a sound file it can play (WAV, MP3 or Ogg Vorbis)\n"},
        {SOUNDDEMO_EXE, "IN/noise.mp3", 1,
         "sounddemo: IN/noise.mp3 is not a sound file it can play (WAV, MP3 or Ogg Vorbis)\n"},
        {SOUNDDEMO_EXE, "IN/silence.wav", 1, "sounddemo: no sound device could be opened; IN/silence.wav was not played\n"},
    };
    CTempFolder inputs;
    WriteInputs(inputs.Path());
    for (const ToolRefusal& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        CTempFolder temp;
        const std::string out = temp.Path().string();
        auto expand = [&](const std::string& text) {
            return Replaced(Replaced(text, "IN", inputs.Path().string()), "GAME", GM_SAMPLE_GAME_DIR);
        };
        // No sound device: OpenAL is left no backend to open.
        const ToolRun run = RunToolIn(out, c.tool, expand(c.arguments), "ALSOFT_DRIVERS=no-such-backend");
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(run.output, WithOut(expand(c.said), out));
        EXPECT_TRUE(fs::is_empty(temp.Path())) << "wrote something";
    }
}

// Unknown words (commands, kinds, scenes, stray arguments) and a damaged list: the line that
// names it comes first (the usage, or the list loader's own lines, may follow).
TEST(ToolRefusals, UnknownWordsAndWhatDoesNotLoadAreNamed) {
    const ToolRefusal cases[] = {
        {LISTTOOL_EXE, "frobnicate unit x", 2, "listtool: unknown command frobnicate\nusage: listtool"},
        {LISTTOOL_EXE, "dump nothing x", 2, "listtool: unknown kind nothing\nusage: listtool"},
        {LISTTOOL_EXE, "compile mapobject IN/bullet.txt OUT/x.dat", 2,
         "listtool: the kind mapobject is dumped only\nusage: listtool"},
        {LISTTOOL_EXE, "dump unit IN/damaged.dat", 1, "listtool: the list IN/damaged.dat does not load\n"},
        {RENDERDEMO_EXE, "--scene bogus --shot OUT/x.bmp", 2, "renderdemo: unknown scene bogus\nusage: renderdemo"},
        {RENDERDEMO_EXE, "--scene quads", 2, "renderdemo: no --shot FILE.bmp given\nusage: renderdemo"},
        {GAME_EXE, "--port abc", 2, "glenmarrow: not a port: abc\n"},
    };
    CTempFolder inputs;
    WriteInputs(inputs.Path());
    for (const ToolRefusal& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        CTempFolder temp;
        const std::string out = temp.Path().string();
        const ToolRun run = RunToolIn(out, c.tool, Replaced(c.arguments, "IN", inputs.Path().string()));
        EXPECT_EQ(run.status, c.status) << run.output;
        const std::string said = WithOut(Replaced(c.said, "IN", inputs.Path().string()), out);
        if (c.status == 2) EXPECT_EQ(run.output.rfind(said, 0), 0u) << run.output;
        else EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
        EXPECT_TRUE(fs::is_empty(temp.Path())) << "wrote something";
    }
}

// Every list the map and the units read is there: no open-error box on a run that succeeds.
TEST(ToolRefusals, AGoodUnittoolRunReportsNoListAsUnopenable) {
    CTempFolder inputs;
    WriteInputs(inputs.Path());
    const ToolRun run = RunToolIn(inputs.Path().string(), UNITTOOL_EXE,
                                  std::string("'" GM_SAMPLE_GAME_DIR "' Data/Map/Field01 units.txt 3"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("frames: 3, units: 2\n", 0), 0u) << run.output;
    EXPECT_EQ(run.output.find("エラー"), std::string::npos) << run.output;
}

// An output folder that exists but cannot be written in is refused in one line before any
// step: as root, through a read-only bind mount of its own (root may write anywhere else).
TEST(ToolRefusals, MkdataRefusesAFolderItCannotWriteInBeforeAnyStep) {
    CTempFolder temp;
    const std::string out = temp.Path().string();
    std::string command = "'" MKDATA_EXE "' OUT";
    const char* reason = "Permission denied";
    if (geteuid() == 0) {
        command = "unshare -m sh -c \"mount --bind OUT OUT && mount -o remount,bind,ro OUT || exit 99; exec " +
                  command + "\"";
        reason = "Read-only file system";
    } else {
        fs::permissions(temp.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    const ToolRun run = RunToolCommand(WithOut("{ ASAN_OPTIONS=detect_leaks=0 " + command + " 2>&1; }", out));
    fs::permissions(temp.Path(), fs::perms::owner_all);
    if (run.status == 99) GTEST_SKIP() << "no mount namespace here: " << run.output;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "mkdata: cannot write in " + out + ": " + reason + "\n");
    EXPECT_TRUE(fs::is_empty(temp.Path()));
}

}  // namespace
