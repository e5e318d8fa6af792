// The player's own files when they end early: a short Config.dat keeps every setting whose
// bytes are all there; a save cut on a field's boundary after its lists loads with the rest
// of the squad empty, while a cut inside a list or a field is refused; and only a whole
// replay is played.
#include <cstring>
#include <string>
#include <vector>

#include "game/shell/Config.h"
#include "game/shell/InputRecorder.h"
#include "platform/input/KeyCodes.h"
#include "tests/game/shell/data/PlayerDataFixture.h"
#include "tests/support/JunkBytes.h"

namespace {

// Serves as the expected defaults for the config and as the key map for the replay. Entry 7 is 57,
// the code of DIK_SPACE, which is why Space shows up as action 7 below.
constexpr int32_t kDefaultKeys[12] = {17, 31, 30, 32, 0x20000, 0x10000, 0x30000, 57, 19, 18, 46, 29};

using ShortConfigTest = ShellDataTest;

TEST_F(ShortConfigTest, EveryFieldWhoseBytesAreAllThereIsKept) {
    ConfigBlock stored{};
    // Each stored value differs from its default, so every field read back tells where it came
    // from; the keys 2 to 13 stay below all the default codes.
    stored.shadows = 0, stored.soundEffects = 0, stored.music = 0, stored.reserved = 0x5A, stored.quality = 1;
    for (int i = 0; i < 12; ++i) stored.keys[i] = 2 + i;
    const std::string image = CConfig::Encode(stored);
    // Four one-byte fields come first, then the quality in 4 bytes, then 12 keys of 4, which makes
    // 56. At 55 bytes, 47 are left for keys: 11 whole ones and 3 bytes of the last, which falls
    // back to its default.
    const struct {
        size_t size;
        bool shadows, soundEffects, music;  // the stored 0, or the default 1
        bool quality;                       // the stored 1, or the default 0
        int keys;                           // stored keys, the rest default
    } cases[] = {
        {0, false, false, false, false, 0},  {1, true, false, false, false, 0},  {4, true, true, true, false, 0},
        {7, true, true, true, false, 0},     {8, true, true, true, true, 0},     {55, true, true, true, true, 11},
        {56, true, true, true, true, 12},    {57, true, true, true, true, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // The extra byte is there for the 57-byte case; substr drops it in the others.
        WriteFile("Config.dat", (image + "x").substr(0, c.size));
        CConfig config(".");
        // Even an empty file loads with success, and gives all defaults.
        ASSERT_TRUE(config.Load());
        const ConfigBlock& read = *config.GetSettings();
        EXPECT_EQ(read.shadows, c.shadows ? 0 : 1);
        EXPECT_EQ(read.soundEffects, c.soundEffects ? 0 : 1);
        EXPECT_EQ(read.music, c.music ? 0 : 1);
        EXPECT_EQ(read.reserved, c.size >= 4 ? 0x5A : 0);
        EXPECT_EQ(read.quality, c.quality ? 1 : 0);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(read.keys[i], i < c.keys ? 2 + i : kDefaultKeys[i]) << "action " << i;
        // The next write keeps what was read.
        ASSERT_TRUE(config.Save());
        EXPECT_EQ(ReadFile("Config.dat"), CConfig::Encode(read));
    }
}

class CutSaveTest : public PlayerDataTest {
protected:
    // The squad part: 4 members of 12 + 11 x 12 + 8 + 4 bytes, then progress and play time.
    static constexpr size_t kSquadBytes = 4 * 156, kTailBytes = kSquadBytes + 8;
};

TEST_F(CutSaveTest, ACutOnAFieldBoundaryAfterTheListsLoadsAndOtherCutsAreRefused) {
    CPlayerData saved(".");
    saved.GetProgress()->progress = 5;
    saved.GetProgress()->playTime = 1234;
    ASSERT_TRUE(saved.Save(5));
    const std::string good = ReadFile("SaveData02.dat");
    const PlayerState whole = State(saved);
    // The squad, progress and play time have a fixed size, so the end of the lists is found from
    // the back, whatever the lists hold.
    const size_t lists = good.size() - kTailBytes;  // where the lists end
    const ListKey noCrew{0, -1};

    // A member has 14 fields: the machine, 11 weapons, the crew and the value. Leaving off the
    // last 12 bytes drops the play time, the progress and member 3's value, so 56 - 1 = 55 fields
    // remain. The cut in member 3's crew falls 4 bytes into an 8-byte key and is refused.
    const struct {
        const char* name;
        size_t size;
        bool loads;
        int fields;  // squad fields read (each key, the crew and the member value one field)
        bool progress, playTime;
    } cases[] = {
        {"whole", good.size(), true, 4 * 14, true, true},
        {"a byte past the end", good.size() + 1, true, 4 * 14, true, true},
        {"without the play time", good.size() - 4, true, 4 * 14, true, false},
        {"without the progress", good.size() - 8, true, 4 * 14, false, false},
        {"without the last member value", good.size() - 12, true, 4 * 14 - 1, false, false},
        {"after member 0's machine", lists + 12, true, 1, false, false},
        {"at the end of the lists", lists, true, 0, false, false},
        {"inside the play time", good.size() - 1, false, 0, false, false},
        {"inside the progress", good.size() - 5, false, 0, false, false},
        {"inside member 0's machine", lists + 4, false, 0, false, false},
        {"inside member 3's crew", lists + 3 * 156 + 12 + 132 + 4, false, 0, false, false},
        {"inside the last profile", lists - 1, false, 0, false, false},
        {"inside the crew", lists - 36 - 4 - 10, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("SaveData02.dat", (good + "x").substr(0, c.size));
        CPlayerData data(".");
        // Progress and play time that the file does not reach keep the values the object had, so
        // these are set to numbers found neither in the save nor in a new campaign. Squad fields
        // not reached become empty instead.
        data.GetProgress()->progress = 9;
        data.GetProgress()->playTime = 777;
        const std::string before = Image(data);
        ASSERT_EQ(data.Load(5), c.loads);
        if (!c.loads) {
            EXPECT_EQ(Image(data), before) << "a refused save changes nothing";
            continue;
        }
        const PlayerState read = State(data);
        EXPECT_EQ(read.crew.size(), whole.crew.size());
        EXPECT_EQ(read.profiles.size(), whole.profiles.size());
        EXPECT_EQ(data.GetProgress()->progress, c.progress ? 5 : 9);
        EXPECT_EQ(data.GetProgress()->playTime, c.playTime ? 1234 : 777);
        int field = 0;
        for (int m = 0; m < 4; ++m) {
            const SquadMember &got = read.squad[size_t(m)], &want = whole.squad[size_t(m)];
            // Counts the fields in file order with each call, so it must be called once per field
            // and in the order machine, weapons, crew, value. A second call for one field would
            // shift all that follow.
            const auto kept = [&] { return field++ < c.fields; };
            const UnitKey unit = kept() ? want.Unit : UnitKey{0, -1, -1};
            EXPECT_EQ(std::memcmp(&got.Unit, &unit, sizeof unit), 0) << "member " << m;
            for (int s = 0; s < 11; ++s) {
                const WeaponKey weapon = kept() ? want.Weapons[s] : WeaponKey{0, -1, -1};
                EXPECT_EQ(std::memcmp(&got.Weapons[s], &weapon, sizeof weapon), 0) << "member " << m << " slot " << s;
            }
            const ListKey crew = kept() ? want.Crew : noCrew;
            EXPECT_EQ(std::memcmp(&got.Crew, &crew, sizeof crew), 0) << "member " << m;
            EXPECT_EQ(got.Value, kept() ? want.Value : -1) << "member " << m;
        }
    }
}

// Frames 0, 2 and 3 of a recording, Space (weapon switch 1) pressed in frame 2.
std::vector<InputFrame> SpaceInFrameTwo() {
    // Frame 1 has no record at all, so playback must go by the stored frame numbers and not by
    // position in the list.
    std::vector<InputFrame> frames(3);
    frames[0].frame = 0, frames[1].frame = 2, frames[2].frame = 3;
    // The press is stored twice, as the key's state and as an event that joins the press flag with
    // the key code.
    frames[1].keyboard.keys[platform::DIK_SPACE] = 0x80;
    frames[1].keyboard.events[0] = kKeyEventPress | platform::DIK_SPACE;
    return frames;
}

using ReplayFileTest = ShellDataTest;

TEST_F(ReplayFileTest, OnlyAWholeReplayIsPlayed) {
    const std::string whole = CInputRecorder::EncodeReplay(SpaceInFrameTwo());
    const std::string junk = JunkBytes(4096, 12345);
    // Unlike a save, a replay cut cleanly between two frames is refused as well: the count at its
    // start promises more frames than follow. Extra bytes after the last frame do no harm.
    const struct {
        const char* name;
        std::string bytes;
        bool played;
    } cases[] = {
        {"whole", whole, true},
        {"a byte after the frames", whole + "x", true},
        {"cut inside frame 3", whole.substr(0, whole.size() - 10), false},
        {"cut after frame 2", whole.substr(0, whole.size() - kInputFrameBytes), false},
        {"4 KiB of random bytes", junk, false},
        {"the count cut short", whole.substr(0, 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("Replay.dat", c.bytes);
        CInputRecorder recorder(nullptr);
        // The recording holds keys, not actions, so this map is needed to turn Space into action
        // 7.
        recorder.SetKeyConfig(kDefaultKeys);
        EXPECT_EQ(recorder.LoadWholeReplay(".\\Replay.dat"), c.played);
        std::string pressed;  // action 7 by frame
        // Each Update moves on by one frame. Eight steps run past the last recorded frame, 3, to
        // show that nothing stays pressed after the end.
        for (int frame = 0; frame < 8; ++frame) {
            recorder.Update();
            ActionState actions{};
            recorder.GetActionState(actions);
            pressed += actions.actions[7] ? '1' : '0';
        }
        // Two of the cut files still hold frame 2 whole, so all zeros also proves that a refused
        // replay is not played up to the cut.
        EXPECT_EQ(pressed, c.played ? "00100000" : "00000000");
    }
}

}  // namespace
