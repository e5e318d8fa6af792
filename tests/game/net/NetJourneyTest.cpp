// Co-operative network battles as the players meet them: the host and its clients over ENet on
// loopback, no shot fired by anyone. Every machine's world holds every unit whole, and every
// machine builds each unit alike (the same most it can take), whoever drives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/battlerun/NetBattleRig.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"
#include "platform/net/EnetTransport.h"
#include "tests/game/net/SampleGameSuite.h"

namespace {

class NetJourney : public SampleGameSuite {};

TEST_F(NetJourney, ACooperativeBattleWithNoShotLeavesEveryMachineWhole) {
    const struct {
        int32_t players, mission;
    } battles[] = {{2, 0}, {3, 1}};
    for (const auto& battle : battles) {
        SCOPED_TRACE(std::to_string(battle.players) + " players in co-operative mission " + std::to_string(battle.mission));
        CNetBattleRig rig([] { return std::make_unique<platform::net::EnetTransport>(); },
                          EnetCarry(), "127.0.0.1");
        ASSERT_TRUE(rig.Gather(battle.players, battle.mission)) << rig.GetError();
        ASSERT_TRUE(rig.Start()) << rig.GetError();
        // Seven seconds: a dozen rounds of the host's durabilities.
        for (int32_t step = 0; step < 420; ++step) rig.Step();
        const CBattleWorld& host = *rig.At(0)->World();
        for (size_t m = 0; m < rig.GetCount(); ++m) {
            const CBattleWorld& world = *rig.At(m)->World();
            ASSERT_EQ(world.GetUnitCount(), host.GetUnitCount());
            for (int32_t u = 0; u < world.GetUnitCount(); ++u) {
                const CUnit& unit = *world.GetUnitAt(u);
                EXPECT_EQ(unit.GetDurability(), unit.GetParam()->MaxDurability) << "machine " << m << " unit " << u;
                EXPECT_EQ(unit.GetLifeRatio(), 1.0f) << "machine " << m << " unit " << u;
                EXPECT_EQ(unit.GetParam()->MaxDurability, host.GetUnitAt(u)->GetParam()->MaxDurability)
                    << "machine " << m << " unit " << u << " is built otherwise than on the host";
            }
        }
    }
}

}  // namespace
