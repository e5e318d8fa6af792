// listtool, sounddemo and mkdata at the edges of their inputs and outputs: an output that is no
// plain file or lies on a full file system, a list of random bytes, a name too long or not
// UTF-8, no argument, a source without its lists. Each ends in a line or two that name the
// input and leaves nothing behind; a message box of the data loaders is said on standard
// error only, at a desktop too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/encoding/Encoding.h"
#include "tests/apps/refusals/ToolInFolder.h"
#include "tests/support/OutputTargets.h"

namespace {

namespace fs = std::filesystem;

#define SOUNDDEMO_USAGE "usage: sounddemo FILE\n  plays a WAV, MP3 or Ogg Vorbis file on the default sound device\n"

// The repository's unit list, in the game's code page.
std::string UnitListText() {
    std::ifstream in(GM_SOURCE_DIR "/data/lists/ユニットリスト.txt", std::ios::binary);
    return platform::Utf8ToCp932(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(ToolOutputs, ListtoolAndMkdataRefuseWhatIsNoPlainFileAndLeaveNothingOnAFullDisk) {
    COutputTargets targets;
    CTempFolder in;
    in.Write("units.txt", UnitListText());
    for (const COutputTargets::Target& target : targets.Targets()) {
        if (!target.made) {
            std::printf("skipped (needs root): %s\n", target.kind);
            continue;
        }
        SCOPED_TRACE(target.kind);
        const std::string path = target.path.string();
        const ToolRun run = RunToolIn(in.Path().string(), LISTTOOL_EXE, "compile unit units.txt '" + path + "'");
        EXPECT_EQ(run.status, 1);
        const std::string said = "listtool: cannot write " + path + (target.why ? std::string(": ") + target.why : "");
        EXPECT_NE(run.output.find(said + "\n"), std::string::npos) << run.output;
        EXPECT_TRUE(targets.Untouched());
    }
    // The nearest ordinary case: a plain file is replaced.
    const ToolRun run = RunToolIn(in.Path().string(), LISTTOOL_EXE, "compile unit units.txt units.dat");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_GT(fs::file_size(in.Path() / "units.dat"), 0u);

    // mkdata on a full file system: nothing of the build is left, in a line or two.
    const COutputTargets::Target full = targets.Targets()[2];
    if (!full.made) return;
    const ToolRun built = RunToolIn(in.Path().string(), MKDATA_EXE, "'" + full.path.string() + "'");
    EXPECT_EQ(built.status, 1);
    EXPECT_LE(LineCount(built.output), 3u) << built.output;
    EXPECT_NE(built.output.find("(the file system is full); " + full.path.string() + "/Data is left as it was\n"),
              std::string::npos) << built.output;
    EXPECT_TRUE(targets.Untouched());
}

TEST(ToolOutputs, EachBadNameOrListIsSaidInALineOrTwo) {
    CTempFolder in;
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += char((i * 7919 + 13) * 31 % 251);
    in.Write("noise.txt", noise);
    in.Write("objects.txt", platform::Utf8ToCp932("＜フリーオブジェクト＞\n総数 : 0\n"));
    const std::string longName(5000, 'n');
    // The end of the output (listtool's loaders' lines come first); the status.
    const ToolRefusal cases[] = {
        {LISTTOOL_EXE, "dump mapobject noise.txt", 1,
         "listtool: noise.txt is not a map object list: it holds none of its category headers\n"},
        {SOUNDDEMO_EXE, "", 2, "sounddemo: no FILE given\n" SOUNDDEMO_USAGE},
        {SOUNDDEMO_EXE, "a.wav b.wav", 2, "sounddemo: unexpected argument b.wav\n" SOUNDDEMO_USAGE},
        {SOUNDDEMO_EXE, "'\xff\x1b[31m.wav'", 1, "sounddemo: cannot read \\xFF\\x1B[31m.wav: there is no such file\n"},
    };
    for (const ToolRefusal& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        const ToolRun run = RunToolIn(in.Path().string(), c.tool, c.arguments);
        EXPECT_EQ(run.status, c.status);
        const std::string said = c.said;
        ASSERT_GE(run.output.size(), said.size()) << run.output;
        EXPECT_EQ(run.output.substr(run.output.size() - said.size()), said) << run.output;
        EXPECT_LE(LineCount(run.output), c.tool == std::string(SOUNDDEMO_EXE) ? 3u : 8u) << run.output;
    }
    // A name of 5,000 characters is too long, not missing; one of 255 is an ordinary name.
    ToolRun run = RunToolIn(in.Path().string(), SOUNDDEMO_EXE, longName + ".wav");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "sounddemo: cannot read " + longName + ".wav: the name is too long\n");
    run = RunToolIn(in.Path().string(), SOUNDDEMO_EXE, std::string(251, 'n') + ".wav");
    EXPECT_EQ(run.output, "sounddemo: cannot read " + std::string(251, 'n') + ".wav: there is no such file\n");
    // The nearest ordinary list: one header, no object.
    run = RunToolIn(in.Path().string(), LISTTOOL_EXE, "dump mapobject objects.txt");
    EXPECT_EQ(run.status, 0) << run.output;
    // A source folder without its lists: one line.
    fs::create_directories(in.Path() / "source" / "lists");
    run = RunToolIn(in.Path().string(), MKDATA_EXE, "out source");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(LineCount(run.output), 1u) << run.output;
    EXPECT_EQ(run.output.rfind("mkdata: the source folder lacks source/lists/", 0), 0u) << run.output;
    EXPECT_FALSE(fs::exists(in.Path() / "out"));
}

// A 44.1 kHz 16-bit stereo WAV header whose "data" chunk gives `seconds` of sound, or the size
// dataSize when one is given.
std::string WavHeader(uint32_t seconds, std::optional<uint32_t> dataSize = std::nullopt) {
    const uint32_t dataBytes = dataSize.value_or(seconds * 44100 * 4);
    std::string header;
    const auto put = [&header](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) header += char(value >> (8 * i));
    };
    header += "RIFF";
    put(dataBytes > 0xFFFFFFFFu - 36 ? 0xFFFFFFFFu : 36 + dataBytes, 4);
    header += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(2, 2);
    put(44100, 4);
    put(44100 * 4, 4);
    put(4, 2);
    put(16, 2);
    header += "data";
    put(dataBytes, 4);
    return header;
}

// sounddemo takes music of any length the game plays, read from its file as the game streams it:
// the files below pass its checks and reach the sound device (which no driver gives here); a file
// holding half the sound its header gives is still cut short. The silent sound is sparse on disk.
TEST(ToolOutputs, SounddemoTakesMusicOfAnyLength) {
    CTempFolder in;
    struct Row {
        const char* file;
        uint32_t seconds;     // the header's length
        uint64_t heldBytes;   // the sound data the file holds
        const char* said;
    } rows[] = {
        {"second.wav", 1, 44100 * 4, "sounddemo: no sound device could be opened; second.wav was not played\n"},
        {"thirty-minutes.wav", 1800, 1800ull * 44100 * 4,
         "sounddemo: no sound device could be opened; thirty-minutes.wav was not played\n"},
        {"hour.wav", 3600, 3600ull * 44100 * 4, "sounddemo: no sound device could be opened; hour.wav was not played\n"},
        {"half-hour.wav", 3600, 1800ull * 44100 * 4,
         "sounddemo: half-hour.wav is cut short: its sound data ends before the size it gives\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        in.Write(row.file, WavHeader(row.seconds));
        fs::resize_file(in.Path() / row.file, 44 + row.heldBytes);
        const ToolRun run = RunToolIn(in.Path().string(), SOUNDDEMO_EXE, row.file, "ALSOFT_DRIVERS=GmNoSuchDriver");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, row.said);
    }
}

// A WAV written while its length was unknown gives a placeholder size for its sound data, and
// the game plays what the file holds: sounddemo takes it too. A size a frame off a placeholder
// is a real size, and a file holding less than it is still cut short.
TEST(ToolOutputs, SounddemoTakesWavsOfUnknownLength) {
    CTempFolder in;
    struct Row {
        const char* file;
        uint32_t dataSize;  // the "data" chunk's size field; the file holds one second
        const char* said;
    } rows[] = {
        {"unknown.wav", 0xFFFFFFFFu, "sounddemo: no sound device could be opened; unknown.wav was not played\n"},
        {"piped.wav", 0x7FFFF000u, "sounddemo: no sound device could be opened; piped.wav was not played\n"},
        {"below.wav", 0x7FFFF000u - 4,
         "sounddemo: below.wav is cut short: its sound data ends before the size it gives\n"},
        {"above.wav", 0x7FFFF000u + 4,
         "sounddemo: above.wav is cut short: its sound data ends before the size it gives\n"},
        {"whole.wav", 44100 * 4, "sounddemo: no sound device could be opened; whole.wav was not played\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        in.Write(row.file, WavHeader(1, row.dataSize));
        fs::resize_file(in.Path() / row.file, 44 + 44100 * 4);
        const ToolRun run = RunToolIn(in.Path().string(), SOUNDDEMO_EXE, row.file, "ALSOFT_DRIVERS=GmNoSuchDriver");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, row.said);
    }
}

// At a desktop (DISPLAY set, a driver that shows windows) listtool's loaders' box is said on
// standard error and the tool ends: it opens no box to wait for a click. (Without a display the
// box is never drawn, and the case holds either way.)
TEST(ToolOutputs, ListtoolOpensNoMessageBoxAtADesktop) {
    CTempFolder in;
    in.Write("units.txt", UnitListText());
    ASSERT_EQ(RunToolIn(in.Path().string(), LISTTOOL_EXE, "compile unit units.txt units.dat").status, 0);
    const std::string list = CTempFolder::Read(in.Path() / "units.dat");
    in.Write("cut.dat", list.substr(0, list.size() / 2));
    const char* display = std::getenv("DISPLAY");
    const std::string desktop = std::string("GM_HEADLESS=0 SDL_VIDEODRIVER=x11 DISPLAY=") +
                                (display && display[0] ? display : ":0");
    for (const char* arguments : {"dump unit cut.dat", "dump weapon units.dat"}) {
        SCOPED_TRACE(arguments);
        const ToolRun run = RunToolIn(in.Path().string(), "timeout", std::string("20 '" LISTTOOL_EXE "' ") + arguments,
                                      desktop);
        EXPECT_EQ(run.status, 1) << "124: waited for a click\n" << run.output;
        EXPECT_NE(run.output.find("listtool: the list "), std::string::npos) << run.output;
    }
}

}  // namespace
