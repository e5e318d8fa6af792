// Network play's profile file: every profile the player made comes back, however many (the
// player select screen sets no limit), and bytes after the records are not read; a file with
// fewer records than its count or a negative count is refused and changes nothing. The file is
// never lost: a file that cannot be read is moved aside whole (never written over) and said
// once, and a file whose only fault is a selection past its profiles loads them all, the player
// data keeping its own selected index.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/menus/ProfileFile.h"
#include "tests/game/shell/data/PlayerDataFixture.h"

namespace {

class ProfileFileTest : public PlayerDataTest {
protected:
    // A player data holding profiles P0..P(count-1), each named and valued by its number, the one
    // at `selected` current.
    static void MakeProfiles(CPlayerData& player, int32_t count, int32_t selected) {
        while (player.GetProfileCount() > 0) player.DeleteProfile(0);
        for (int32_t i = 0; i < count; ++i) {
            PlayerProfile profile{};
            std::snprintf(profile.Name, sizeof profile.Name, "P%d", i);
            profile.Values[0] = i;
            player.AddProfile(profile);
        }
        player.SelectProfile(selected);
    }
    static void Put(std::string& bytes, size_t at, int32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(uint32_t(value) >> (8 * i));
    }
    // Three profiles as written, the selection then set to `selected`.
    std::string ThreeProfiles(int32_t selected) {
        CPlayerData player(".");
        MakeProfiles(player, 3, 0);
        EXPECT_TRUE(profile_file::Save(".", player));
        std::string bytes = ReadFile("Profiles.dat");
        std::filesystem::remove(File("Profiles.dat"));
        Put(bytes, 4, selected);
        return bytes;
    }
};

// The cases of a file that is never lost, whatever it holds.
using ProfileFileKeptTest = ProfileFileTest;

TEST_F(ProfileFileTest, AsManyProfilesAsThePlayerMadeComeBack) {
    const struct {
        int32_t count, selected;
    } rows[] = {{1, 0}, {10000, 9999}, {10001, 10000}, {25000, 12345}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        CPlayerData player(".");
        MakeProfiles(player, row.count, row.selected);
        ASSERT_TRUE(profile_file::Save(".", player));
        CPlayerData back(".");
        ASSERT_EQ(profile_file::Load(".", back), profile_file::kLoaded);
        ASSERT_EQ(back.GetProfileCount(), uint32_t(row.count));
        ASSERT_NE(back.GetCurrentProfile(), nullptr);
        EXPECT_EQ(back.GetCurrentProfile()->Values[0], row.selected);
        EXPECT_STREQ(back.GetProfile(uint32_t(row.count - 1))->Name, ("P" + std::to_string(row.count - 1)).c_str());
    }
}

TEST_F(ProfileFileTest, BytesAfterTheRecordsAreNotReadAndFewerRecordsThanTheCountAreRefused) {
    CPlayerData player(".");
    MakeProfiles(player, 3, 1);
    ASSERT_TRUE(profile_file::Save(".", player));
    const std::string good = ReadFile("Profiles.dat");
    ASSERT_EQ(good.size(), 8u + 3u * 36u);
    std::string negative = good, huge = good;
    Put(negative, 0, -1);
    Put(huge, 0, 0x7FFFFFFF);
    const struct {
        const char* name;
        std::string bytes;
        int32_t profiles;  // what the player data then holds; -1: refused, nothing changed
    } rows[] = {
        {"as written", good, 3},
        {"a byte after the records", good + "x", 3},
        {"a whole record after them", good + std::string(36, 'y'), 3},
        {"a mebibyte after them", good + std::string(1 << 20, 'z'), 3},
        {"a record's last byte missing", good.substr(0, good.size() - 1), -1},
        {"a count far past the records", huge, -1},
        {"a negative count", negative, -1},
        {"the header cut short", good.substr(0, 7), -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile("Profiles.dat", row.bytes);
        CPlayerData target(".");
        MakeProfiles(target, 2, 0);
        const bool loaded = profile_file::Load(".", target) == profile_file::kLoaded;
        EXPECT_EQ(loaded, row.profiles >= 0);
        EXPECT_EQ(target.GetProfileCount(), uint32_t(row.profiles >= 0 ? row.profiles : 2));
        if (loaded) {
            ASSERT_NE(target.GetCurrentProfile(), nullptr);
            EXPECT_STREQ(target.GetCurrentProfile()->Name, "P1");
        }
    }
}

TEST_F(ProfileFileKeptTest, ASelectionPastTheProfilesLoadsThemAllAndKeepsTheSelectedIndex) {
    // The player data comes from a new game, its index 0 selected: a selection naming none of
    // the file's profiles leaves that index, the first of them.
    const struct {
        int32_t selected;
        const char* current;  // null: none
    } cases[] = {{0, "P0"}, {2, "P2"}, {-1, "P0"}, {3, "P0"}, {-2, "P0"}, {0x7FFFFFFF, "P0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        const std::string bytes = ThreeProfiles(c.selected);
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
    negative[3] = char(0x80);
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
        for (const char* name : {"Profiles.dat", "Profiles.dat.damaged", "Profiles.dat.damaged.2"})
            std::filesystem::remove(File(name));
        WriteFile("Profiles.dat", c.bytes);
        CPlayerData player(".");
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
        ASSERT_TRUE(profile_file::Save(".", player));
        EXPECT_EQ(ReadFile("Profiles.dat").size(), 8u + 36u);
        EXPECT_EQ(ReadFile("Profiles.dat.damaged"), c.bytes);
        // A second damaged file goes beside the first without replacing it.
        WriteFile("Profiles.dat", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(profile_file::Load(".", player), profile_file::kUnreadable);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFile("Profiles.dat.damaged.2"), c.bytes);
        EXPECT_EQ(ReadFile("Profiles.dat.damaged"), c.bytes);
    }
}

TEST_F(ProfileFileKeptTest, SavingOverAFileThatCannotBeReadIsRefused) {
    const std::string cut = ThreeProfiles(1).substr(0, 100);
    WriteFile("Profiles.dat", cut);
    CPlayerData player(".");
    EXPECT_FALSE(profile_file::Save(".", player));
    EXPECT_EQ(ReadFile("Profiles.dat"), cut);
    std::filesystem::remove(File("Profiles.dat"));
    EXPECT_TRUE(profile_file::Save(".", player)) << "with no file there, one is written";
    EXPECT_EQ(ReadFile("Profiles.dat").size(), 8u + 36u);
}

}  // namespace
