// A weapon's frame-information file that ends before its 44 bytes sets the frames whose
// positions it holds; the others stay none.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "game/data/ByteCodec.h"
#include "game/weapons/Weapon.h"
#include "tests/game/units/UnitTestSupport.h"

namespace {

constexpr int kFrames = 8;
constexpr int kPorts = 2;

TEST(ShortWeaponFrameFileTest, AShortFileSetsTheFramesWhosePositionsItHolds) {
    unit_test::UnitFolder folder;
    folder.WriteBoxModel("Box.yxf");
    CModelMgr models(nullptr);
    ModelDesc desc;
    std::snprintf(desc.name, sizeof desc.name, "Data\\Unit\\Box.yxf");
    // Version 1, then the positions 1, 0, 1, 0, ... of the box model's two frames.
    CByteWriter out;
    out.I32(1);
    for (int i = 0; i < kFrames + kPorts; ++i) out.I32((i + 1) % 2);
    const std::string whole = out.Data();
    ASSERT_EQ(whole.size(), 44u);
    const struct {
        size_t size;
        bool loads;
        int positions;  // the positions the file holds, frames 0 to 7 then the two ports
    } cases[] = {
        {44, true, 10}, {43, true, 9}, {40, true, 9}, {36, true, 8}, {22, true, 4},
        {8, true, 1},   {4, true, 0},  {3, false, 0}, {0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes");
        folder.Write("Data/Weapon/Gun.PRM", whole.substr(0, c.size));
        CWeapon weapon;
        weapon.SetModel(models.CreateModel(desc));
        ASSERT_NE(weapon.GetModel(), nullptr);
        ASSERT_EQ(weapon.GetModel()->GetFrameCount(), 2);
        EXPECT_EQ(weapon.LoadFrameInfo("Data\\Weapon\\Gun.PRM"), c.loads);
        auto expected = [&](int index) {
            return index < c.positions ? weapon.GetModel()->GetFrame((index + 1) % 2) : nullptr;
        };
        for (int i = 0; i < kFrames; ++i) EXPECT_EQ(weapon.GetFrame(i), expected(i)) << "frame " << i;
        for (int i = 0; i < kPorts; ++i) EXPECT_EQ(weapon.GetEjectionFrame(i), expected(kFrames + i)) << "port " << i;
    }
}

}  // namespace
