// Network play's profile file: every profile the player made comes back, however many (the
// player select screen sets no limit), and bytes after the records are not read; a file with
// fewer records than its count or a negative count is refused and changes nothing.
#include "game/menus/ProfileFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/game/shell/data/PlayerDataFixture.h"

namespace {

class ProfileFileTest : public PlayerDataTest {
protected:
    // A player data whose profiles are named by their numbers, the one at `selected` current.
    void MakeProfiles(CPlayerData& player, int32_t count, int32_t selected) {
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
};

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

}  // namespace
