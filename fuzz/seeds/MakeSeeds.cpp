// fuzz_seeds OUTDIR [CORPORA]: writes the seed inputs of every fuzz target into OUTDIR/<target>/,
// made with the project's own writers (packs, LZSS, bitmaps, data lists) from the sample data.
// CORPORA, when given, is a folder of public image test files (tga/, dds/, jpeg/, png/ below
// it) whose small files are added to the image targets' seeds.
#include "engine/core/Lzss.h"
#include "engine/core/PackWriter.h"
#include "fuzz/support/ListCheck.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/SessionAppData.h"
#include "game/net/VoicePackets.h"
#include "game/shell/Config.h"
#include "game/shell/InputRecorder.h"
#include "game/shell/PlayerData.h"
#include "platform/d3dx/BmpWriter.h"
#include "platform/d3dx/Dxt.h"
#include "platform/d3dx/Image.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/net/ControlMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Image files above this size make slow seeds; the fuzzer shrinks what it needs anyway.
constexpr uintmax_t kMaxCopiedSeed = 64 * 1024;

// List sample texts, in WithList order, then the map-object list.
const char* const kListNames[] = {"ユニットリスト", "武器リスト", "ミッションリスト", "ＡＩリスト",
                                  "弾リスト", "薬莢リスト", "エフェクトリスト", "効果音リスト",
                                  "ＢＧＭリスト", "スモークリスト", "ＡＭＳリスト", "マップオブジェクトリスト"};

// Writes seeds below one output folder and remembers whether a write failed. A failure does not
// stop the run: the flag is set once, never cleared, and main turns it into the exit status.
class CSeedWriter {
public:
    explicit CSeedWriter(fs::path out) : m_out(std::move(out)) {}

    // Stores bytes as OUTDIR/target/name. Only the target's folder is created, so a name must not
    // hold a slash that would call for a deeper one.
    void Add(const std::string& target, const std::string& name, std::string_view bytes) {
        std::error_code ec;
        fs::create_directories(m_out / target, ec);
        // A folder that already exists is no error here, so repeated calls for one target pass. If
        // creating it fails, the write is not tried.
        if (ec || !platform::WriteFileReplacing(m_out / target / name, bytes)) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", target.c_str(), name.c_str());
            m_failed = true;
        }
    }
    bool Failed() const { return m_failed; }

private:
    fs::path m_out;
    bool m_failed = false;
};

// Reads the sample list at index, which must lie in 0 to 11, the range of kListNames. The sample
// is UTF-8 on disk and is returned as CP932, the encoding the text targets take. The read result
// is not tested, so a missing sample shows up as seeds without text rather than as an error.
std::string SampleText(int index) {
    std::string utf8;
    platform::ReadWholeFile(fs::path(GM_SAMPLE_DATA_DIR) / "lists" / (std::string(kListNames[index]) + ".txt"),
                            1u << 20, utf8);
    return platform::Utf8ToCp932(utf8);
}

// Appends the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped.
void AppendU16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Low half first, which makes the whole value little-endian: 0x00021007 becomes 07 10 02 00.
void AppendU32(std::string& out, uint32_t v) {
    AppendU16(out, v & 0xFFFF);
    AppendU16(out, v >> 16);
}

// A small picture with edges, flat areas and a gradient, as blue, green, red triplets.
std::vector<uint8_t> Picture(uint32_t width, uint32_t height) {
    // Rows follow each other without padding, so the result is exactly width * height * 3 bytes;
    // writers that need aligned rows must add the padding themselves.
    std::vector<uint8_t> bgr;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Blue grows to the right and red downwards, while green alternates in squares of 4 by
            // 4 pixels. With a width of 16 the last column has blue 15 * 255 / 16 = 239, so a ramp
            // stops short of 255.
            bgr.push_back(static_cast<uint8_t>(x * 255 / width));
            bgr.push_back(static_cast<uint8_t>((x / 4 + y / 4) % 2 ? 0xC0 : 0x20));
            bgr.push_back(static_cast<uint8_t>(y * 255 / height));
        }
    }
    return bgr;
}

std::string Bmp(uint32_t width, uint32_t height) {
    // The temporary picture lives until the end of the full expression, so its data pointer holds
    // for the whole call.
    return d3dx::EncodeBmp24(width, height, Picture(width, height).data());
}

// An uncompressed true-colour Targa, bottom-up.
std::string Tga(uint32_t width, uint32_t height, bool topOrigin) {
    std::string out;
    // The length is given because the literal starts with a NUL and would otherwise make an empty
    // string. The third byte, 2, is the type for uncompressed true colour.
    out += std::string("\0\0\x02", 3);
    // The empty colour map description (5 bytes) and the x and y origin (4 bytes). With the size,
    // depth and descriptor that follow, the header comes to 18 bytes.
    out += std::string(9, '\0');
    AppendU16(out, width);
    AppendU16(out, height);
    out.push_back(24);
    // Bit 0x20 of the descriptor puts the first row at the top. The pixel bytes are the same
    // either way, so the flag alone decides which way up the picture is read.
    out.push_back(topOrigin ? 0x20 : 0);
    out.append(reinterpret_cast<const char*>(Picture(width, height).data()), width * height * 3);
    return out;
}

// A DXT1 surface with its full mip chain, from the project's block encoder.
std::string DdsDxt1(uint32_t side) {
    std::string out = "DDS ";
    // The header size, which does not count the four magic bytes; the fields and zero runs below
    // must add up to 124.
    AppendU32(out, 124);
    AppendU32(out, 0x1007 | 0x20000);  // caps, height, width, pixel format, mip count
    AppendU32(out, side);
    AppendU32(out, side);
    AppendU32(out, 0);
    AppendU32(out, 0);
    // Levels down to 1 by 1: a side of 8 gives 8, 4, 2 and 1, so four.
    const uint32_t mips = d3dx::FullMipCount(side, side);
    AppendU32(out, mips);
    // The reserved words between the mip count and the pixel format, whose own size of 32 comes
    // next.
    out.append(44, '\0');
    AppendU32(out, 32);
    AppendU32(out, 0x4);  // four-character code
    AppendU32(out, gfx::D3DFMT_DXT1);
    // Bit count and colour masks, which stay zero because the four-character code names the
    // format.
    out.append(20, '\0');
    AppendU32(out, 0x1000);
    out.append(16, '\0');
    // The side halves for each level and stays at 1 once there. DXT1 stores 8 bytes for each block
    // of 4 by 4, and a smaller level still takes a whole block, so a side of 8 gives 32 + 8 + 8 +
    // 8 = 56 bytes after the header.
    for (uint32_t level = 0, s = side; level < mips; ++level, s = s > 1 ? s / 2 : 1) {
        std::vector<uint32_t> pixels(size_t(s) * s);
        for (uint32_t i = 0; i < pixels.size(); ++i) {
            // Opaque pixels that differ from one to the next: pixel 1 is 0xFF010305. The mask
            // keeps a large product out of the alpha byte.
            pixels[i] = 0xFF000000u | (i * 0x010305u & 0xFFFFFF);
        }
        std::string blocks(d3dx::DxtLevelBytes(gfx::D3DFMT_DXT1, s, s), '\0');
        d3dx::EncodeDxtLevel(gfx::D3DFMT_DXT1, pixels.data(), s, s, reinterpret_cast<uint8_t*>(blocks.data()));
        out += blocks;
    }
    return out;
}

// A 16-bit PCM WAV of a tone.
std::string Wav(int rate, int channels, int frames) {
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8 byte chunk header: 4 for WAVE, 24 for the format chunk, 8
    // for the data chunk header, then the samples. For 2000 mono frames that is 36 + 4000 = 4036.
    AppendU32(out, 36 + frames * channels * 2);
    out += "WAVEfmt ";
    AppendU32(out, 16);
    AppendU16(out, 1);
    AppendU16(out, channels);
    AppendU32(out, rate);
    // Bytes per second, then bytes per frame; both follow from two bytes per sample and must agree
    // with the rate and channel count above.
    AppendU32(out, rate * channels * 2);
    AppendU16(out, channels * 2);
    AppendU16(out, 16);
    out += "data";
    AppendU32(out, frames * channels * 2);
    for (int i = 0; i < frames; ++i) {
        // The phase advances by a fixed 0.0626 radians per frame, so the pitch follows the rate:
        // about 220 Hz at 22050 and 439 Hz at 44100. The peak of 12000 fits in 16 bits.
        const auto sample = static_cast<int16_t>(std::lround(12000.0 * std::sin(i * 0.0626)));
        for (int c = 0; c < channels; ++c) {
            AppendU16(out, static_cast<uint16_t>(sample));
        }
    }
    return out;
}

// The WAV through the ffmpeg tool into another container; empty without the tool.
std::string Encoded(const std::string& wav, const std::string& extension) {
    // The tool works on files, so the WAV and its converted form both pass through the scratch
    // folder.
    const fs::path folder = FuzzFolder().Path();
    if (!platform::WriteFileReplacing(folder / "tone.wav", wav)) {
        return {};
    }
    // The quotes keep paths with spaces whole in the shell, -y replaces the output of an earlier
    // run without asking, and the redirect stops the tool from reading this program's input.
    const std::string command = "ffmpeg -loglevel quiet -y -i '" + (folder / "tone.wav").string() + "' '" +
                                (folder / ("tone." + extension)).string() + "' < /dev/null";
    std::string bytes;
    // A missing tool or a failed conversion gives a non-zero status and leaves bytes empty, which
    // the caller takes as no seed.
    if (std::system(command.c_str()) == 0) {
        platform::ReadWholeFile(folder / ("tone." + extension), 1u << 20, bytes);
    }
    return bytes;
}

// Builds an input in the form the lzss target reads: a u16 output length, then the code. Gives an
// empty string when the data does not encode.
std::string LzssCode(const std::string& data) {
    CLzss lzss;
    char* code = nullptr;
    unsigned size = 0;
    if (lzss.Encode(data.data(), &code, static_cast<unsigned>(data.size()), &size, true) != CLzss::kOk) {
        return {};
    }
    std::string out;
    // The length field has 16 bits, so longer data is given as 0xFFFF. For 4000 bytes of text the
    // field is A0 0F.
    AppendU16(out, static_cast<uint32_t>(std::min<size_t>(data.size(), 0xFFFF)));
    out.append(code, size);
    // Encode allocated the code because its last argument was true, so it is released here once
    // copied.
    delete[] code;
    return out;
}

void CoreSeeds(CSeedWriter& seeds) {
    // Index 7 is the sound effect list, the same one the first pack entry below is named after.
    const std::string text = SampleText(7);
    const std::string bmp = Bmp(16, 8);
    seeds.Add("lzss", "text", LzssCode(text.substr(0, 4000)));
    seeds.Add("lzss", "bitmap", LzssCode(bmp));
    // Left unencoded on purpose: the target also encodes its whole input and decodes it again, and
    // plain text feeds that half.
    seeds.Add("lzss", "plain", text.substr(0, 300));

    CPackWriter writer;
    writer.AddEntry(platform::Utf8ToCp932("効果音リスト.txt"), text);
    writer.AddEntry("Sprite\\Title.bmp", bmp);
    writer.AddEntry("a", "x");
    seeds.Add("pack", "pack", writer.Build());
    // The other reading of the pack target's input: a length byte, the name, a u16 data length and
    // the data. Each Title.bmp entry takes 1 + 9 + 2 + 40 = 52 bytes. Two names differ only in
    // case, which leads into the rule that a read finds the first match.
    std::string entries;
    for (const std::string& name : {std::string("Title.bmp"), std::string("TITLE.BMP"), std::string("b")}) {
        entries.push_back(static_cast<char>(name.size()));
        entries += name;
        AppendU16(entries, 40);
        entries += text.substr(0, 40);
    }
    seeds.Add("pack", "entries", entries);

    // The text is cut by bytes, so a seed may end in the middle of a two-byte character. For cp932
    // the leading byte is the cut length: 40, 42 and 51.
    for (int i : {0, 2, 11}) {
        seeds.Add("tokenizer", std::to_string(i), std::string(1, static_cast<char>(i * 37)) + SampleText(i).substr(0, 3000));
        seeds.Add("cp932", std::to_string(i), std::string(1, static_cast<char>(40 + i)) + SampleText(i).substr(0, 2000));
    }
    int paths = 0;
    // The first byte of each path chooses reading (0) or writing (1). It stands in a literal of
    // its own because a hex escape would otherwise swallow the letters after it that are also hex
    // digits, such as the D and a of Data.
    for (const char* path : {"\x00" "Data\\Unit\\ユニットリスト.dat", "\x00" "data/unit/unit.txt", "\x00" "ＡＢＣ.TXT",
                             "\x01" "Save\\Config.dat", "\x00" "Data\\Map\\Field01\\MapObject\\マップオブジェクトリスト.txt",
                             "\x00" "Data\\.\\BGM\\title.OGG", "\x01" "Data\\..\\x"}) {
        // The length is measured from the second byte, since a leading 0 would end the string at
        // once; the 1 added counts that byte back in.
        const std::string utf8(path, 1 + std::strlen(path + 1));
        seeds.Add("gamepath", std::to_string(++paths), platform::Utf8ToCp932(utf8));
    }
}

// Makes the text seeds straight from the samples, and the .dat seeds by loading each sample into
// its list class and saving it again.
void ListSeeds(CSeedWriter& seeds) {
    // Runs up to and including kListKinds, because list_text takes its first byte modulo
    // kListKinds + 1 and the last value means the map-object list.
    for (int kind = 0; kind <= kListKinds; ++kind) {
        const std::string text = SampleText(kind);
        seeds.Add("list_text", std::to_string(kind), std::string(1, static_cast<char>(kind)) + text);
        // The map-object list is not among the classes WithList knows, so it has a text seed only.
        if (kind == kListKinds) {
            break;
        }
        FuzzFolder().Write("seed.txt", text);
        WithList(kind, [&]<class List>() {
            List list;
            // A list that fails to load or save adds no seed and does not count as a failed run.
            if (list.Load("seed.txt") && list.Save("seed.dat")) {
                seeds.Add("list_dat", std::to_string(kind),
                          std::string(1, static_cast<char>(kind)) + FuzzFolder().Read("seed.dat"));
            }
        });
    }
}

void ImageSeeds(CSeedWriter& seeds, const fs::path& corpora) {
    // The two sizes cover both row layouts: 16 pixels fill 48 bytes, already a multiple of 4,
    // while 3 pixels fill 9 and need 3 bytes of padding.
    seeds.Add("bmp", "16x8", Bmp(16, 8));
    seeds.Add("bmp", "3x5", Bmp(3, 5));
    seeds.Add("tga", "bottom", Tga(5, 3, false));
    seeds.Add("tga", "top", Tga(4, 4, true));
    seeds.Add("dds", "dxt1", DdsDxt1(8));
    seeds.Add("jpeg", "colour.jpg", [] {
        std::string bytes;
        platform::ReadWholeFile(fs::path(GM_SOURCE_DIR) / "tests/platform/d3dx/colour.jpg", 1u << 20, bytes);
        return bytes;
    }());
    if (corpora.empty()) {
        return;
    }
    std::error_code ec;
    for (const char* kind : {"tga", "dds", "jpeg", "png"}) {
        // With an error code in place of exceptions, a missing folder just ends its loop and the
        // next kind starts afresh. Errors from the file queries in the body do not end the walk,
        // because increment sets the code anew.
        for (fs::recursive_directory_iterator it(corpora / kind, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string extension = it->path().extension().string();
            const bool image = extension == ".tga" || extension == ".dds" || extension == ".jpg" ||
                               extension == ".jpeg" || extension == ".png";
            // A failed size query returns the largest value, so such a file counts as too big and
            // is skipped. Paths containing /ref are left out.
            if (image && it->is_regular_file(ec) && it->file_size(ec) <= kMaxCopiedSeed &&
                it->path().string().find("/ref") == std::string::npos) {
                std::string bytes;
                // Flattens the path below the kind's folder into one file name, sub/a.tga becoming
                // sub_a.tga, so files of the same name in different subfolders do not replace each
                // other.
                std::string name = it->path().lexically_relative(corpora / kind).generic_string();
                std::replace(name.begin(), name.end(), '/', '_');
                if (platform::ReadWholeFile(it->path(), kMaxCopiedSeed, bytes)) {
                    seeds.Add(kind, name, bytes);
                }
            }
        }
    }
}

// Config.dat, a replay, a save file, a map and a mission from their own encoders; the .X test
// models.
void GameFileSeeds(CSeedWriter& seeds, const fs::path& corpora) {
    seeds.Add("config", "defaults", CConfig::Encode(CConfig::Defaults()));
    std::vector<InputFrame> frames(3);
    for (int i = 0; i < 3; ++i) {
        // Frame numbers 0, 2 and 4 leave gaps, so playback meets frames the file has no record
        // for. Each record holds down a different key.
        frames[i].frame = i * 2;
        frames[i].keyboard.keys[0x11 + i] = 0x80;
    }
    seeds.Add("replay", "three", CInputRecorder::EncodeReplay(frames));
    PlayerState state;
    // One record of each kind, so that no list in the save is empty; the selected profile 0 is the
    // single one added here.
    state.units.push_back({0, 1, 0, 1, 2});
    state.weapons[3].push_back({0, 3, 1, 2, 2});
    state.crew.push_back({"crew", {0, 1}, 0});
    state.profiles.push_back({"player", {1, 2, 3, 4}});
    state.selectedProfile = 0;
    state.progress = {10, 3600};
    seeds.Add("save", "one", CPlayerData::EncodeSave(state));
    CMapData map;
    map.SetDefaults();
    map.Placements().resize(2);
    // The leading byte picks the decoder in the battle_files target, even for a map and odd for a
    // mission. It is built by count because a literal holding only a NUL would give an empty
    // string.
    seeds.Add("battle_files", "map", std::string(1, '\0') + map.Encode());
    seeds.Add("battle_files", "mission", std::string(1, '\1') + CMissionData().Encode());
    std::vector<fs::path> folders{fs::path(GM_SOURCE_DIR) / "tests/platform/d3dx/xfiles"};
    if (!corpora.empty()) {
        folders.push_back(corpora / "x");
    }
    std::error_code ec;
    for (const fs::path& folder : folders) {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::string bytes;
            const std::string extension = it->path().extension().string();
            // Files without an extension are taken as models too, except those whose name begins
            // with LICENSE; rfind with position 0 tests just the start of the name.
            const bool model = extension == ".x" || extension == ".X" ||
                               (extension.empty() && it->path().filename().string().rfind("LICENSE", 0) != 0);
            if (model && it->is_regular_file(ec) && platform::ReadWholeFile(it->path(), kMaxCopiedSeed, bytes)) {
                seeds.Add("xfile", it->path().filename().string(), bytes);
                seeds.Add("model_x", it->path().filename().string(), bytes);
            }
        }
    }
}

void SoundSeeds(CSeedWriter& seeds) {
    // Kept in a variable because it is both a seed and the source for the converted files below.
    const std::string mono = Wav(22050, 1, 2000);
    seeds.Add("sound", "mono.wav", std::string(1, '\x10') + mono);
    seeds.Add("sound", "stereo.wav", std::string(1, '\x21') + Wav(44100, 2, 1500));
    for (const char* extension : {"mp3", "ogg"}) {
        const std::string bytes = Encoded(mono, extension);
        // Without the ffmpeg tool these seeds are left out quietly, so the set can differ between
        // machines.
        if (!bytes.empty()) {
            seeds.Add("sound", std::string("mono.") + extension, std::string(1, '\x30') + bytes);
        }
    }
}

// The session layer's packets and engine messages.
void NetSessionSeeds(CSeedWriter& seeds) {
    using namespace platform::net;
    // The encoders return byte vectors, while the seed writer takes characters.
    const auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    SearchAnswer answer;
    answer.name = "Glen Room";
    answer.appData.assign(272, 1);
    seeds.Add("net_session", "search", text(EncodeSearchRequest({{}, 7})));
    seeds.Add("net_session", "answer", text(EncodeSearchAnswer(answer)));
    seeds.Add("net_session", "hello", text(EncodeHello({{}, {}, "Fox"})));
    seeds.Add("net_session", "welcome", text(EncodeWelcome({2, 1})));
    seeds.Add("net_session", "challenge", text(EncodeChallenge({})));
    seeds.Add("net_session", "refusal", text(EncodeRefusal(JoinResult::Full)));
    seeds.Add("net_session", "create", text(EncodeCreatePlayerMsg(3, "Hound")));
    seeds.Add("net_session", "destroy", text(EncodeDestroyPlayerMsg(3)));
    seeds.Add("net_session", "chat-request", text(EncodeChatRequestMsg(0, 0, "hello")));
    seeds.Add("net_session", "chat", text(EncodeChatMsg(3, "hello")));
    VoicePacket voice;
    voice.targets = {0, 4};
    voice.coded.assign(40, 0x5A);
    seeds.Add("net_voice", "from-talker", text(EncodeVoicePacket(voice)));
    // The same packet is turned into its forwarded form: it now names the talker, and the targets
    // set above are cleared.
    voice.kind = VoicePacketKind::Forwarded;
    voice.talker = 4;
    voice.targets.clear();
    seeds.Add("net_voice", "forwarded", text(EncodeVoicePacket(voice)));
    // Every id gets the same status and filled record lists, whichever of them its message uses;
    // only 2001 has three unit states in place of one.
    for (uint16_t id : {1001, 1003, 1004, 1005, 1006, 1007, 1011, 2000, 2001, 2004, 2006, 2007, 2008, 3001, 3002, 9999}) {
        GameMessage message;
        message.id = id;
        message.status = 15;
        message.states.resize(id == 2001 ? 3 : 1);
        message.aiInputs.resize(2);
        message.aiTargets.resize(2);
        seeds.Add("net_protocol", "message-" + std::to_string(id), text(EncodeGameMessage(message)));
    }
    SessionAppData appData;
    appData.mode = 2;
    std::strcpy(appData.missionName, "Ridge");
    // This goes to the same target as the messages, without a selector byte, since that target
    // gives every input to both of its decoders.
    seeds.Add("net_protocol", "app-data", text(EncodeSessionAppData(appData)));
}

}  // namespace

// Exits with 2 for wrong arguments, 1 when some seed could not be written and 0 otherwise. All the
// stages run even after a failed write, so one run reports each file it could not write.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR [CORPORA]\n");
        return 2;
    }
    CSeedWriter seeds{fs::path(argv[1])};
    CoreSeeds(seeds);
    ListSeeds(seeds);
    // An empty path stands for no corpora; both functions that take it test for that before
    // looking into the folder.
    ImageSeeds(seeds, argc == 3 ? fs::path(argv[2]) : fs::path());
    GameFileSeeds(seeds, argc == 3 ? fs::path(argv[2]) : fs::path());
    SoundSeeds(seeds);
    NetSessionSeeds(seeds);
    return seeds.Failed() ? 1 : 0;
}
