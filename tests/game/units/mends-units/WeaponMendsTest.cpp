// Weapons: the attack power from list data never leaves the i32 range (nor turns negative),
// and a frame-information file is read up to its fields, whatever follows them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/data/ByteCodec.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponMgrPlan.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(AttackPowerTest, ListAttackTimesTheFactorStaysWithinTheI32Range) {
    const struct {
        int32_t recordAttack;  // the list's 32 bits, taken as unsigned
        float factor;
        bool scaled;
        int32_t power;
    } cases[] = {
        {100, 1.0f, true, 100},
        {101, 0.5f, true, 50},  // truncated toward zero
        {0, 2.0f, true, 0},
        {1 << 30, 1.5f, true, 1610612736},
        {1 << 30, 2.0f, true, INT32_MAX},        // 2^31
        {INT32_MAX, 1.0f, true, INT32_MAX},      // 2^31 - 1 rounds up to 2^31 as a float
        {INT32_MIN, 1.0f, true, INT32_MAX},      // 2^31
        {-1, 2.0f, true, INT32_MAX},             // 2^32 - 1
        {-1, 1.0f, false, INT32_MAX},            // unscaled: never negative
        {INT32_MIN, 1.0f, false, INT32_MAX},
        {INT32_MAX, 2.0f, false, INT32_MAX},
        {77, 2.0f, false, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recordAttack << " x " << c.factor << (c.scaled ? "" : " unscaled"));
        EXPECT_EQ(AttackPowerOf(c.recordAttack, c.factor, c.scaled), c.power);
    }
}

class WeaponFrameFileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(folder.Path()); }
    void TearDown() override { platform::SetProgramFolder({}); }

    // Version, eight frame positions and the two ejection ports, then `extra` bytes.
    std::string File(int32_t version, size_t fields, const std::string& extra = {}) {
        CByteWriter out;
        out.I32(version);
        for (size_t i = 0; i < fields; ++i) out.I32(int32_t(i) - 1);
        return out.Data() + extra;
    }

    CTempFolder folder;
};

TEST_F(WeaponFrameFileTest, BytesAfterTheFieldsAreIgnored) {
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"exact", File(1, 10), true},
        {"four bytes more", File(1, 10, std::string(4, '\x7f')), true},
        {"a megabyte more", File(1, 10, std::string(1 << 20, '\0')), true},
        {"an eleventh position", File(1, 11), true},
        {"short of the last port", File(1, 9), true},
        {"version 2 with more bytes", File(2, 10, "tail"), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Data/Weapon/Gun.PRM", c.bytes);
        CWeapon weapon;
        EXPECT_EQ(weapon.LoadFrameInfo("Data\\Weapon\\Gun.PRM"), c.loads);
    }
}

}  // namespace
