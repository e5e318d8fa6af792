// Network play's profile file is never lost: a file that cannot be read is moved aside whole
// (never written over) and said once, and a file whose only fault is a selection past its
// profiles loads them all with none selected.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/menus/ProfileFile.h"
#include "tests/game/shell/data/PlayerDataFixture.h"

namespace {

// Runs profile_file::Load and Save against files built byte by byte and checks what is left on
// disk and in the player data. The base fixture reads and writes the files, ThreeProfiles makes a
// valid image to damage, and each test puts an image down as Profiles.dat before calling Load or
// Save. The layout relied on is an 8-byte header, the count in bytes 0 to 3 and the selection in
// bytes 4 to 7, then 36 bytes for each profile.
class ProfileFileKeptTest : public PlayerDataTest {
protected:
    // A player data holding profiles P0..P(count-1), the one at `selected` current.
    static void MakeProfiles(CPlayerData& player, int32_t count, int32_t selected) {
        while (player.GetProfileCount() > 0) player.DeleteProfile(0);
        for (int32_t i = 0; i < count; ++i) {
            PlayerProfile profile{};
            std::snprintf(profile.Name, sizeof profile.Name, "P%d", i);
            player.AddProfile(profile);
        }
        // Selected last, because the index refers to the list just built.
        player.SelectProfile(selected);
    }
    // Three profiles as written, the selection then set to `selected`.
    std::string ThreeProfiles(int32_t selected) {
        CPlayerData player(".");
        MakeProfiles(player, 3, 0);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a string cannot do. On later calls a test's previous file is still there, so
        // this also needs Save to accept a file whose selection is out of range.
        EXPECT_TRUE(profile_file::Save(".", player));
        std::string bytes = ReadFile("Profiles.dat");
        std::filesystem::remove(File("Profiles.dat"));
        // Low byte first into bytes 4 to 7: 3 becomes 03 00 00 00 and -2 becomes FE FF FF FF. The
        // count in bytes 0 to 3 stays 3.
        for (int i = 0; i < 4; ++i) bytes[size_t(4 + i)] = char(uint32_t(selected) >> (8 * i));
        return bytes;
    }
};

TEST_F(ProfileFileKeptTest, ASelectionPastTheProfilesLoadsThemAllWithNoneSelected) {
    const struct {
        int32_t selected;
        const char* current;  // null: none
    } cases[] = {{0, "P0"}, {2, "P2"}, {-1, nullptr}, {3, nullptr}, {-2, nullptr}, {0x7FFFFFFF, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        const std::string bytes = ThreeProfiles(c.selected);
        // 8 + 3 * 36 = 116, so a changed record size shows here first.
        ASSERT_EQ(bytes.size(), 116u);
        WriteFile("Profiles.dat", bytes);
        CPlayerData player(".");
        ASSERT_EQ(profile_file::Load(".", player), profile_file::kLoaded);
        ASSERT_EQ(player.GetProfileCount(), 3u);
        EXPECT_STREQ(player.GetProfile(2)->Name, "P2");
        if (c.current) {
            ASSERT_NE(player.GetCurrentProfile(), nullptr);
            EXPECT_STREQ(player.GetCurrentProfile()->Name, c.current);
        } else {
            EXPECT_EQ(player.GetCurrentProfile(), nullptr);
        }
        EXPECT_EQ(ReadFile("Profiles.dat"), bytes) << "a file that was read stays until the next save";
    }
}

TEST_F(ProfileFileKeptTest, AFileThatCannotBeReadIsKeptAsideAndNeverWrittenOver) {
    const std::string good = ThreeProfiles(1);
    std::string negative = good;
    // Byte 3 is the high byte of the count, so 3 turns into 0x80000003, negative as an int32_t.
    negative[3] = char(0x80);
    // The whole file is 116 bytes and its third record fills bytes 80 to 115. Cutting 20 leaves
    // 96, inside that record; cutting one leaves 115; 7 bytes do not even fill the header.
    const struct {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"whole", good, true},
        {"a byte more", good + "x", true},
        {"cut inside the third record", good.substr(0, good.size() - 20), false},
        {"the last byte missing", good.substr(0, good.size() - 1), false},
        {"a negative count", negative, false},
        {"the header cut short", good.substr(0, 7), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by the previous case would take the .damaged name and push this case's file
        // on to .damaged.2.
        for (const char* name : {"Profiles.dat", "Profiles.dat.damaged", "Profiles.dat.damaged.2"})
            std::filesystem::remove(File(name));
        WriteFile("Profiles.dat", c.bytes);
        CPlayerData player(".");
        // One profile, so that an untouched player data (1) differs from a loaded one (3).
        MakeProfiles(player, 1, 0);
        testing::internal::CaptureStderr();
        const profile_file::LoadResult result = profile_file::Load(".", player);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.read ? profile_file::kLoaded : profile_file::kUnreadable);
        EXPECT_EQ(player.GetProfileCount(), c.read ? 3u : 1u);
        if (c.read) {
            EXPECT_EQ(said, "");
            EXPECT_FALSE(Exists("Profiles.dat.damaged"));
            continue;
        }
        // Kept whole beside its old name, said once, and a new file begun at the next save.
        EXPECT_EQ(said, "glenmarrow: the profile file Profiles.dat could not be read; it is kept as "
                        "Profiles.dat.damaged and a new one is begun\n");
        ASSERT_TRUE(Exists("Profiles.dat.damaged"));
        EXPECT_EQ(ReadFile("Profiles.dat.damaged"), c.bytes);
        EXPECT_FALSE(Exists("Profiles.dat"));
        // Load moved the bad file away, so nothing stands in the way of this save, which writes
        // the one profile the failed load left in place.
        ASSERT_TRUE(profile_file::Save(".", player));
        EXPECT_EQ(ReadFile("Profiles.dat").size(), 8u + 36u);
        EXPECT_EQ(ReadFile("Profiles.dat.damaged"), c.bytes);
        // A second damaged file goes beside the first without replacing it.
        WriteFile("Profiles.dat", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(profile_file::Load(".", player), profile_file::kUnreadable);
        // The text is dropped, but the call must stay: it ends the capture, and gtest allows only
        // one stderr capture at a time, so the next case could not start its own.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFile("Profiles.dat.damaged.2"), c.bytes);
        EXPECT_EQ(ReadFile("Profiles.dat.damaged"), c.bytes);
    }
}

TEST_F(ProfileFileKeptTest, SavingOverAFileThatCannotBeReadIsRefused) {
    // 100 = 8 + 2 * 36 + 20: two whole records and 20 bytes of the third.
    const std::string cut = ThreeProfiles(1).substr(0, 100);
    WriteFile("Profiles.dat", cut);
    CPlayerData player(".");
    // No Load comes first here, so Save itself has to notice the bad file and leave it alone.
    EXPECT_FALSE(profile_file::Save(".", player));
    EXPECT_EQ(ReadFile("Profiles.dat"), cut);
    std::filesystem::remove(File("Profiles.dat"));
    EXPECT_TRUE(profile_file::Save(".", player)) << "with no file there, one is written";
    EXPECT_EQ(ReadFile("Profiles.dat").size(), 8u + 36u);
}

}  // namespace
