// The power-loader AI in a headless battle of the sample game: the player stands while the
// three computer squad mates take orders, drive in formation and along a route around a
// building, and answer by radio in the console's message log.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTable.h"
#include "game/ai/AiPowerLoader.h"
#include "game/battle/BattleChecksum.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionMgr.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MapMode.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/game/ai/AiLoaderTestSupport.h"

using ai_test::Order;

namespace {

constexpr int32_t kTrainingMission = 10;
constexpr int32_t kPlayerSquad = 0;

// Height is left out, so sloping ground does not count as distance from a place.
float Flat(const CVector3& a, const CVector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

class AiLoaderMission : public ::testing::Test {
protected:
    // The order is fixed by what each part takes: the program folder before the mission is built
    // from it, the console on the finished world, the map mode on both. Only then is the world
    // told of them. The mission gets no visual context, which keeps the battle headless.
    void SetUp() override {
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        manager = std::make_unique<CMissionMgr>(nullptr, nullptr, nullptr, ".");
        world = manager->BuildMission(0, kTrainingMission, nullptr);
        ASSERT_NE(world, nullptr);
        console = std::make_unique<ConsoleSystem>(world, "");
        mapMode = std::make_unique<MapMode>(world, console.get());
        world->SetConsole(console.get());
        world->SetMapMode(mapMode.get());
    }
    // The manager owns the world, and the world has been given plain pointers to the console and
    // the map mode. It goes first, while both still exist; left to the members' own destruction,
    // it would go last.
    void TearDown() override {
        manager.reset();
        platform::SetProgramFolder({});
    }

    CSquadMember* Member(int32_t slot, int32_t squad = kPlayerSquad) const { return world->GetMember(squad, slot); }
    CUnit* UnitOf(int32_t slot, int32_t squad = kPlayerSquad) const { return Member(slot, squad)->GetUnit(); }
    // Null when the member is steered by something else, as slot 0 of the player's squad is.
    CAiPowerLoader* AiOf(int32_t slot, int32_t squad = kPlayerSquad) const {
        return dynamic_cast<CAiPowerLoader*>(Member(slot, squad)->GetController());
    }
    void Give(int32_t slot, const CMessage& order, int32_t squad = kPlayerSquad) { Member(slot, squad)->Deliver(order); }
    void Step(int n) {
        for (int i = 0; i < n; ++i) world->Update();
    }
    // The log's lines that squad members said (the mission script speaks there too).
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        CMessageLog* log = console->GetMessageLog();
        for (int32_t i = 0; i < log->GetLineCount(); ++i) {
            // The log holds text in code page 932. Both this and Line() convert to UTF-8, so the
            // two can be compared.
            const std::string line = platform::Cp932ToUtf8(log->GetLine(i));
            // Squad members' lines have the form "name : reply", the same form Line() builds; the
            // separator is what tells them from other lines.
            if (line.find(" : ") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    std::string Line(int32_t slot, int32_t reply) const {
        return platform::Cp932ToUtf8(Member(slot)->GetName()) + " : " +
               platform::Cp932ToUtf8(CAiPowerLoader::GetReplyText(reply));
    }
    void EmptyWeapons(int32_t slot) {
        for (int32_t w = 0; w < kWeaponSlots; ++w)
            if (CWeapon* weapon = UnitOf(slot)->GetWeapon(w)) weapon->SetAmmo(0);
    }

    std::unique_ptr<CMissionMgr> manager;
    CBattleWorld* world = nullptr;
    std::unique_ptr<ConsoleSystem> console;
    std::unique_ptr<MapMode> mapMode;
};

TEST_F(AiLoaderMission, TheSquadMatesAreComputerLoaders) {
    EXPECT_EQ(Member(0)->GetController(), world->GetPlayerController());
    for (int32_t slot = 1; slot < 4; ++slot) {
        ASSERT_NE(AiOf(slot), nullptr) << slot;
        EXPECT_EQ(UnitOf(slot)->GetType(), kUnitPowerLoader);
    }
}

TEST_F(AiLoaderMission, AFormationOrderBringsTheMatesToTheirPlacesFacingLikeTheLeader) {
    for (int32_t slot = 1; slot < 4; ++slot) Give(slot, Order(kMsgFormation));
    Step(1800);
    const CUnit* leader = UnitOf(0);
    const CVector3 l = leader->GetPosition(), r = leader->GetRight(), f = leader->GetFront();
    // Offsets from the leader along its right and front: the first mate stands 12 to the right,
    // the second 12 to the left and 12 back, the third 24 to the right and 12 back. Heights stay 0
    // because Flat ignores them.
    const CVector3 places[] = {
        CVector3(l.x + 12 * r.x, 0, l.z + 12 * r.z),
        CVector3(l.x - 12 * r.x - 12 * f.x, 0, l.z - 12 * r.z - 12 * f.z),
        CVector3(l.x + 24 * r.x - 12 * f.x, 0, l.z + 24 * r.z - 12 * f.z),
    };
    for (int32_t slot = 1; slot < 4; ++slot) {
        const CUnit* unit = UnitOf(slot);
        EXPECT_EQ(AiOf(slot)->GetOrderState(), kAiFormation) << slot;
        EXPECT_LT(Flat(unit->GetPosition(), places[slot - 1]), 4.0f) << slot;
        // A small part along the leader's right means the headings agree within about 1.7 degrees,
        // but it would also accept a mate facing backwards. The check against the front rules that
        // out.
        EXPECT_LT(std::fabs(unit->GetFront().Dot(r)), 0.03f) << slot;
        EXPECT_GE(unit->GetFront().Dot(f), 0.0f) << slot;
        EXPECT_EQ(Member(slot)->GetStatus(), 2) << slot;
    }
    // One answer for each order and nothing more, however long the mates drive.
    EXPECT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0], Line(1, kReplyFormation));
}

TEST_F(AiLoaderMission, ALoopingRouteAroundABuildingIsDrivenInOrder) {
    // Three points around the warehouse at (1200, 1000): the way from the first to the second
    // passes the building, so the steering sets detour points on it.
    const CVector3 points[] = {CVector3(1200, 0, 976), CVector3(1200, 0, 1026), CVector3(1168, 0, 1000)};
    const CBattleMap* map = world->GetMap();
    ASSERT_TRUE(map->IsBlocked(1200, 1000));
    for (const CVector3& p : points) ASSERT_FALSE(map->IsBlocked(p.x, p.z));

    CUnit* unit = UnitOf(2);
    // South of the building, close to the first point, so the run begins with a short drive before
    // the blocked stretch.
    unit->SetPosition(CVector3(1190, map->GetGroundHeight(1190, 970), 970));
    // Blank marks put on the map for this mate's route, so that there is something for the reports
    // of reached points to take away. The count is checked again at the end.
    const RoutePoint marks[kRoutePoints] = {};
    mapMode->GetRoutes()->SetRoute(2, kRoutePoints, marks);
    // The argument 8 makes the route loop, which the next check confirms before anything is
    // driven.
    Give(2, Order(kMsgRoute, 8, {points[0], points[1], points[2]}));
    CAiPowerLoader* ai = AiOf(2);
    ASSERT_TRUE(ai->IsLooping());
    ai->SetAiSetting(0);  // answers fire only: the enemy seen on the way does not draw it off

    std::vector<int32_t> reached;
    bool detoured = false;
    // The index names the point being driven to, so a change means that the one before it has been
    // reached.
    int32_t last = ai->GetRouteIndex();
    // Five changes cover one full round and part of the next. The frame limit ends the test if the
    // loader gets stuck.
    for (int frame = 0; frame < 6000 && reached.size() < 5; ++frame) {
        world->Update();
        // A detour lasts only part of the way, so it is remembered once seen rather than checked
        // at the end.
        detoured = detoured || ai->IsOnDetour();
        if (ai->GetRouteIndex() != last) {
            last = ai->GetRouteIndex();
            reached.push_back(last);
        }
    }
    // From index 0 the first arrival gives 1, then 2, and the loop returns to 0 before going on. A
    // skipped or repeated point would break the sequence.
    EXPECT_EQ(reached, (std::vector<int32_t>{1, 2, 0, 1, 2}));
    EXPECT_TRUE(detoured);
    // One report per route point reached, none for the detour points.
    EXPECT_EQ(mapMode->GetRoutes()->GetCount(2), 0);
    EXPECT_EQ(ai->GetOrderState(), kAiRoute);
    // The enemy seen on the way is announced; with AI setting 0 the route goes on.
    EXPECT_EQ(Log(), (std::vector<std::string>{Line(2, kReplyRoute), Line(2, kReplyEnemyFound)}));
}

TEST_F(AiLoaderMission, OrdersNeedingEquipmentAreRefusedWithoutIt) {
    // The mates carry no probe launcher: a probe order is refused. A scan needs no equipment.
    Give(1, Order(kMsgProbe, 0, {CVector3(400, 0, 400)}));
    EXPECT_EQ(AiOf(1)->GetOrderState(), kAiNone);
    // Without rounds in any weapon the attack order is refused and leaves no order standing.
    EmptyWeapons(3);
    Give(3, Order(kMsgAttack, world->GetUnitIndex(UnitOf(0, 1))));
    EXPECT_EQ(AiOf(3)->GetOrderState(), kAiNone);
    Step(1);
    const int32_t status = Member(2)->GetStatus();
    Give(2, Order(kMsgScan, world->GetUnitIndex(UnitOf(0, 1))));
    EXPECT_EQ(AiOf(2)->GetOrderState(), kAiScan);
    Step(1);
    EXPECT_EQ(Member(2)->GetStatus(), status);  // a scan shows the status from before it
    // A refusal is answered by radio just as an accepted order is, and the lines stand in the
    // order in which the orders were given.
    EXPECT_EQ(Log(), (std::vector<std::string>{Line(1, kReplyNoProbe), Line(3, kReplyNoAmmo), Line(2, kReplyScan)}));
}

TEST_F(AiLoaderMission, RadioLinesReachTheLogOnlyFromThePlayersSquad) {
    CAiPowerLoader* enemy = AiOf(0, 1);
    ASSERT_NE(enemy, nullptr);
    // An order to the other squad, whose answer must not show up in the player's log.
    Give(0, Order(kMsgStop), 1);
    enemy->Report(kReplyArrived);  // a direct report skips the side check but not the squad's
    EXPECT_TRUE(Log().empty());

    Give(1, Order(kMsgStop));
    AiOf(2)->Report(kReplyArrived);
    EXPECT_EQ(Log(), (std::vector<std::string>{Line(1, kReplyHold), Line(2, kReplyArrived)}));

    // A destroyed mate no longer answers orders.
    UnitOf(3)->SetAlive(false);
    // The size stays at the two lines from above, so the dead mate added nothing.
    Give(3, Order(kMsgStop));
    EXPECT_EQ(Log().size(), 2u);
}

TEST(AiLoaderBattle, AnAiBattleReplaysToTheSameChecksum) {
    platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
    // Each run builds its own manager and world and drops them at the end, so the second starts
    // from the same state as the first. The orders mix formation, an attack and an enemy route to
    // bring many parts of the AI into the checksum.
    auto run = [] {
        CMissionMgr manager(nullptr, nullptr, nullptr, ".");
        CBattleWorld* world = manager.BuildMission(0, kTrainingMission, nullptr);
        // Two failed builds would compare as equal, so a failure returns 0, which the check on the
        // first run rejects.
        if (!world) return uint64_t(0);
        for (int32_t slot = 1; slot < 4; ++slot) world->GetMember(0, slot)->Deliver(Order(kMsgFormation));
        world->GetMember(0, 2)->Deliver(Order(kMsgAttack, world->GetUnitIndex(world->GetMember(1, 0)->GetUnit())));
        world->GetMember(1, 0)->Deliver(Order(kMsgRoute, 7, {CVector3(900, 0, 1400), CVector3(950, 0, 1300)}));
        for (int i = 0; i < 600; ++i) world->Update();
        return BattleChecksum::Compute(*world);
    };
    const uint64_t first = run();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(run(), first);
    platform::SetProgramFolder({});
}

TEST_F(AiLoaderMission, DriveAxesAreWrittenOnlyWhereTheProbeFindsGround) {
    struct ProbeCase {
        const char* what;
        int32_t yaw;
        int32_t axis;
        float value;
        bool written;
    };
    // A full circle is 65536. At yaw 16384 the unit faces the east edge, at 49152 it faces away
    // from it, and at 0 the edge lies on its right, so a positive side step leads off the map.
    // Turning moves the unit nowhere and is written even there.
    const ProbeCase cases[] = {
        {"driving off the map's edge", 16384, kAxisMove, 1.0f, false},
        {"driving away from the edge", 49152, kAxisMove, 1.0f, true},
        {"backing off the edge", 49152, kAxisMove, -1.0f, false},
        {"stepping sideways off the edge", 0, kAxisSide, 1.0f, false},
        {"stepping sideways away from the edge", 0, kAxisSide, -1.0f, true},
        {"turning on the spot", 16384, kAxisTurn, 0.5f, true},
    };
    // Two units inside the east edge of the grid.
    const float x = float(world->GetMap()->GetCellsX()) * CBattleMap::kCellSize - 2.0f;
    CUnit* unit = UnitOf(1);
    CAiPowerLoader* ai = AiOf(1);
    for (const ProbeCase& c : cases) {
        unit->SetPosition(CVector3(x, world->GetMap()->GetGroundHeight(x, 600), 600));
        unit->SetYaw(c.yaw);
        Step(1);  // the unit takes its heading
        // The update may have moved the unit, and two units from the edge a small shift could
        // change the answer, so it is put back before probing.
        unit->SetPosition(CVector3(x, unit->GetPosition().y, 600));
        const bool written = ai->ProbeAndSetAxis(c.axis, c.value);
        const ControlBlock* control = ai->GetControl();
        const float axis = c.axis == kAxisMove ? control->Forward : c.axis == kAxisSide ? control->Strafe : control->Turn;
        EXPECT_EQ(written, c.written) << c.what;
        // A refused axis has to stay at 0, not merely be reported as unwritten.
        EXPECT_EQ(axis, c.written ? c.value : 0.0f) << c.what;
    }
}
