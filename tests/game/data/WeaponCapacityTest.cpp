// The weapon list's projectile capacity (同時表示可能弾数): a .dat compiled by listtool loads
// whatever capacity a weapon asks for, as written; a weapon whose pools cannot be made of it
// fails alone when it is built (the weapons' tests), never the whole list.
#include <string>

#include "tests/game/data/ListTestSupport.h"
#include "tests/support/ToolRun.h"

namespace {

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

TEST(WeaponCapacity, AListLoadsWhateverCapacityAWeaponAsksFor) {
    const struct {
        const char* name;
        int64_t capacity;  // of AR-21, the list's first weapon
        bool loads;
    } cases[] = {
        {"the sample's 30", 30, true},
        {"60, the most the sample lists", 60, true},
        {"32,768, as far as a rifle's tracers reach", 32768, true},
        {"32,769", 32769, true},
        {"two thousand million", 2000000000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CListFolder folder;
        const std::string text = Replace(SampleListText(kWeapon), "同時表示可能弾数 : 30",
                                         "同時表示可能弾数 : " + std::to_string(c.capacity));
        folder.WriteText("weapons.txt", text);
        const ToolRun compile = RunToolCommand(std::string("'" LISTTOOL_EXE "' compile weapon ") +
                                               Quoted(folder.Path() / "weapons.txt") + " " +
                                               Quoted(folder.Path() / "武器リスト.dat"));
        ASSERT_EQ(compile.status, 0) << "the writer takes any capacity";

        ::testing::internal::CaptureStderr();
        CWeaponData list;
        const bool loaded = list.LoadBin(SJIS("武器リスト.dat"));
        const std::string shown = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.loads);
        if (c.loads) {
            const WeaponRecord* rifle = list.GetData(WeaponKey{0, 0, 0});
            ASSERT_NE(rifle, nullptr);
            EXPECT_STREQ(rifle->Name, "AR-21");
            EXPECT_EQ(rifle->PoolSize, c.capacity);
        } else {
            EXPECT_NE(shown.find("武器リスト.dat オープン エラー"), std::string::npos) << shown.substr(0, 300);
            EXPECT_EQ(list.GetLoadState(), -1);
            EXPECT_EQ(list.GetData(WeaponKey{0, 0, 0}), nullptr) << "nothing of the refused list is kept";
        }
    }
}

}  // namespace
