// The local player's controller: control block, battle keys, quick orders, and the orders it
// receives.
#include "BattleTestSupport.h"
#include "game/ai/AiMgr.h"
#include "game/battle/BattleMap.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/MissionData.h"
#include "game/battle/PlayerController.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MapMode.h"
#include "game/interface/MapModeRoutes.h"
#include "game/interface/ObjectivePanel.h"
#include "game/interface/WaypointMarker.h"
#include "game/shell/InputRecorder.h"
#include "platform/encoding/Encoding.h"

namespace {

// The player's controller for the member in `slot` of `squad`, driving `unit`, attached to it.
CPlayerController* AttachPlayer(CBattleWorld& world, CSquad* squad, int32_t slot, CUnit* unit) {
    // The setup and the attachment must name the same member: the controller learns its squad,
    // slot and unit from the setup, and the member is what it gets attached to.
    ControllerSetup setup;
    setup.Kind = kControllerPlayer;
    setup.Squad = squad;
    setup.Member = squad->GetMember(slot);
    setup.Unit = unit;
    CPlayerController* player = world.GetAiMgr()->CreatePlayerController(setup);
    squad->GetMember(slot)->AttachController(player);
    return player;
}

// Squad 0 (single-player, country 0) with the player in slot 1 and computer members in slots
// 0, 2 and 3; squad 1 (country 1) with two enemies. Unit indexes: 0 member 0, 1 the player,
// 2 member 2, 3 member 3, 4 and 5 the enemies.
class PlayerTest : public WorldTest {
protected:
    // The order of the AddUnit calls fixes the unit indexes that the tests use as order
    // parameters, so a unit added in between would shift them.
    void SetUp() override {
        squad = AddSquad(kSquadSingle, 0);
        for (int32_t slot : {0, 1, 2, 3}) {
            units[slot] = AddUnit(squad->GetMember(slot), 0);
            // Slot 1 gets no recorder and members[1] stays null; the player's controller is
            // attached there further down.
            if (slot != 1) {
                members[slot] = new RecordingController(&world, kControllerAi);
                squad->GetMember(slot)->AttachController(members[slot]);
            }
        }
        CSquad* enemies = AddSquad(7, 1);
        enemyA = AddUnit(enemies->GetMember(0), 1);
        enemyB = AddUnit(enemies->GetMember(1), 1);
        unit = units[1];
        player = AttachPlayer(world, squad, 1, unit);
        world.SetupMission(&data);
        world.SetConsole(&console);
        world.SetMapMode(&map);
    }

    CObjectivePanel* Panel() { return console.GetObjectivePanel(); }
    const ObjectiveLine& Line(int32_t index) { return *Panel()->GetOrderLine(index); }
    CWaypointMarker* Marker() { return console.GetWaypointMarker(); }

    // Sets a single action and leaves the axes and the wheel at 0.
    ActionState Press(int action) {
        ActionState state{};
        state.actions[action] = 1;
        return state;
    }
    // Takes the number printed on the key, 1 to 12: function 6 sets the entry kKeyF1 + 5.
    KeyFlags Key(int function) {
        KeyFlags keys{};
        keys.keys[kKeyF1 + function - 1] = 1;
        return keys;
    }
    // Leaves the destination, the issuer and the squad alone, since the tests hand these orders
    // straight to the controller.
    CMessage Order(int32_t code, int32_t param = 0) {
        CMessage order;
        order.Code = code;
        order.Param = param;
        order.Target = -1;
        return order;
    }
    // Orders received by the computer members, by slot.
    std::vector<CMessage>& Sent(int32_t slot) { return members[slot]->orders; }
    // Slot 1 is left out because its recorder pointer is null.
    void ClearSent() {
        for (int32_t slot : {0, 2, 3}) {
            Sent(slot).clear();
        }
    }

    CMissionData data;
    ConsoleSystem console{&world, ""};
    // Must be declared after console, whose address it takes.
    MapMode map{&world, &console};
    CSquad* squad = nullptr;
    FakeUnit* units[4] = {};
    FakeUnit* unit = nullptr;
    FakeUnit* enemyA = nullptr;
    FakeUnit* enemyB = nullptr;
    // Indexed by slot. A test that attaches another controller to a slot must not go on reading
    // that slot's recorder.
    RecordingController* members[4] = {};
    CPlayerController* player = nullptr;
};

// A delay of -1 means that no order is waiting to be sent, and a radar order of -1 that none is
// open.
TEST_F(PlayerTest, StartState) {
    EXPECT_EQ(world.GetPlayerController(), player);
    EXPECT_EQ(player->GetRadarOrder(), -1);
    EXPECT_EQ(player->GetRouteCount(), 0);
    for (int32_t slot = 0; slot < 4; ++slot) {
        const PendingMemberOrder* p = player->GetPendingOrder(slot);
        EXPECT_EQ(p->MoveDelay, -1);
        EXPECT_EQ(p->MoveOrder, 2);
        EXPECT_EQ(p->ModeDelay, -1);
        EXPECT_EQ(p->AttackMode, 0);
    }
}

TEST_F(PlayerTest, ControlBlockFromEachAction) {
    // Byte offsets a single action sets; weapon select: the selected slot 3 (offset 28),
    // or the next weapon, slot 5 (offset 30), on either next-weapon action.
    const struct {
        int action;
        std::vector<int> bytes;
    } cases[] = {
        {0, {28}},      {1, {28}},      {2, {28}}, {3, {28}},      {4, {16, 28}},  {5, {18, 28}},
        {6, {30}},      {7, {30}},      {8, {22, 28}}, {9, {21, 28}}, {10, {28}}, {11, {28}},
    };
    // The weapon bytes start at offset 25: selected slot 3 lands on 25 + 3 = 28, and next weapon 5
    // on 25 + 5 = 30.
    unit->SetSelected(3);
    unit->nextWeapon = 5;
    for (const auto& c : cases) {
        // There is no reset between the cases, so this also shows that a new input replaces the
        // whole block; otherwise the bytes of earlier actions would still be set.
        player->SetInput(Press(c.action));
        // Comparing raw bytes covers the axes too, because a float of 0 consists of zero bytes.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&player->GetControl());
        for (int b = 0; b < static_cast<int>(sizeof(ControlBlock)); ++b) {
            const bool set = std::find(c.bytes.begin(), c.bytes.end(), b) != c.bytes.end();
            EXPECT_EQ(bytes[b], set ? 1 : 0) << "action " << c.action << " byte " << b;
        }
    }
}

// No weapon is selected on the unit here, so the weapon bytes must stay 0 instead of picking a
// slot.
TEST_F(PlayerTest, AxesAndNoWeaponWithoutSelection) {
    ActionState state{};
    state.mouseY = -0.3f;
    state.mouseX = 0.7f;
    state.forward = 1.0f;
    state.strafe = -1.0f;
    player->SetInput(state);
    const ControlBlock& c = player->GetControl();
    EXPECT_EQ(c.Pitch, -0.3f);
    EXPECT_EQ(c.Turn, 0.7f);
    EXPECT_EQ(c.Forward, 1.0f);
    EXPECT_EQ(c.Strafe, -1.0f);
    for (uint8_t b : c.WeaponSelect) {
        EXPECT_EQ(b, 0);
    }
    // SetInput fills the controller's own block; the unit has it after Update.
    player->Update();
    EXPECT_EQ(unit->GetControl().Turn, 0.7f);
}

// The mode starts at 0 and runs 1, 2, then back to 0. A call without the action leaves it where it
// is.
TEST_F(PlayerTest, RangeKeyCyclesTheRadarDisplay) {
    CRadarPanel* radar = console.GetRadarPanel();
    for (int32_t expected : {1, 2, 0, 1}) {
        player->SetInput(Press(8));
        EXPECT_EQ(radar->GetRangeMode(), expected);
    }
    player->SetInput(ActionState{});
    EXPECT_EQ(radar->GetRangeMode(), 1);
}

// With a range of 300 the lamp shows the opposite of the present state, since the key is about to
// switch the radar. With a range of 0 there is no radar to switch on, so the lamp stays dark.
TEST_F(PlayerTest, RadarKeyShowsTheStateTheRadarIsAboutToTake) {
    CRadarPanel* radar = console.GetRadarPanel();
    const struct {
        float range;
        bool on;
        bool lamp;
    } cases[] = {{300.0f, false, true}, {300.0f, true, false}, {0.0f, false, false}};
    for (const auto& c : cases) {
        unit->SetRadar(c.range, c.on);
        // Starting from the opposite value proves that the key press wrote the lamp, not that it
        // happened to match.
        radar->SetRadarLamp(!c.lamp);
        player->SetInput(Press(9));
        EXPECT_EQ(radar->GetRadarLamp(), c.lamp) << c.range << " " << c.on;
    }
    // Without the key the lamp must keep whatever it shows.
    radar->SetRadarLamp(true);
    player->SetInput(ActionState{});
    EXPECT_TRUE(radar->GetRadarLamp());
}

// The first turn comes before zoom is switched on and must leave the factor at 1.
TEST_F(PlayerTest, WheelZoomsOnlyWhileZoomedWithinOneToFive) {
    ActionState wheel{};
    wheel.wheel = 0.5f;
    player->SetInput(wheel);
    EXPECT_EQ(unit->GetZoomFactor(), 1.0f);
    // Starting just below the upper limit, one turn up must stop at exactly 5.
    unit->SetZoom(true, 4.8f);
    player->SetInput(wheel);
    EXPECT_EQ(unit->GetZoomFactor(), 5.0f);
    wheel.wheel = -1.0f;
    // More turns than needed would carry the factor below 1 if the lower limit did not hold.
    for (int i = 0; i < 5; ++i) {
        player->SetInput(wheel);
    }
    EXPECT_EQ(unit->GetZoomFactor(), 1.0f);
}

TEST_F(PlayerTest, TargetCycling) {
    // The first argument is the unit's index, which is also its place in the contact list; the
    // last one given is the distance.
    unit->Know(0, units[0], 5.0f);
    unit->Know(1, unit, 0.0f);
    unit->Know(4, enemyA, 50.0f);
    unit->Know(5, enemyB, 20.0f);

    // Cycling goes by index and not by distance: enemy A at 50 comes before enemy B at 20.
    player->SetInput(Press(10));
    EXPECT_EQ(unit->GetTarget(), enemyA);
    player->SetInput(Press(10));
    EXPECT_EQ(unit->GetTarget(), enemyB);
    player->SetInput(Press(10));
    EXPECT_EQ(unit->GetTarget(), enemyA);  // round the ring
    // Action 11 cycles through friends, and the enemy held as target does not get in the way.
    player->SetInput(Press(11));
    EXPECT_EQ(unit->GetTarget(), units[0]);  // never the player's own unit
    player->SetInput(Press(11));
    EXPECT_EQ(unit->GetTarget(), nullptr);  // the only friend was the target already

    unit->Know(5, enemyB, 20.0f, false);  // not known to the squad
    unit->SetTarget(enemyA);
    player->SetInput(Press(10));
    EXPECT_EQ(unit->GetTarget(), nullptr);  // the target's own entry is not visited
    // Update fills an empty target. Enemy B is nearer but unknown to the squad, so A is taken.
    player->Update();
    EXPECT_EQ(unit->GetTarget(), enemyA);  // nearest enemy by default
}

// At 20 against 10 enemy B wins. At 10 against 10 the lower index, enemy A, wins.
TEST_F(PlayerTest, NearestEnemyByDistanceLowerIndexOnTies) {
    unit->Know(4, enemyA, 20.0f);
    unit->Know(5, enemyB, 10.0f);
    player->SelectTarget(kSelectNearestEnemy);
    EXPECT_EQ(unit->GetTarget(), enemyB);
    unit->Know(4, enemyA, 10.0f);
    player->SelectTarget(kSelectNearestEnemy);
    EXPECT_EQ(unit->GetTarget(), enemyA);
    // With no enemy known to the squad, the old target is dropped and not kept.
    unit->Know(4, enemyA, 10.0f, false);
    unit->Know(5, enemyB, 10.0f, false);
    player->SelectTarget(kSelectNearestEnemy);
    EXPECT_EQ(unit->GetTarget(), nullptr);
}

// The keys come in groups of four per member, and the player's own slot 1 is passed over: F1 to F4
// for slot 0, F5 to F8 for slot 2, F9 to F12 for slot 3. The first key of a group gives the target
// order.
TEST_F(PlayerTest, FunctionKeysAddressTheOtherMembersInSlotOrder) {
    unit->SetTarget(enemyB);
    // F1, F5, F9: attack orders at once to slots 0, 2, 3 with the target's unit index.
    const int32_t order[3][2] = {{1, 0}, {5, 2}, {9, 3}};
    for (const auto& o : order) {
        ClearSent();
        player->SetToggles(Key(o[0]));
        ASSERT_EQ(Sent(o[1]).size(), 1u) << "F" << o[0];
        const CMessage& m = Sent(o[1])[0];
        EXPECT_EQ(m.Code, kMsgAttack);
        EXPECT_EQ(m.Param, 5);
        EXPECT_EQ(m.Destination, 1 << o[1]);
        EXPECT_EQ(m.Squad, 0);
        EXPECT_EQ(m.Issuer, kIssuerPlayer);
        EXPECT_EQ(m.Target, -1);
    }
    // A friend as target turns the same key into an escort order, with the friend's unit index 3
    // as parameter.
    ClearSent();
    unit->SetTarget(units[3]);
    player->SetToggles(Key(5));
    ASSERT_EQ(Sent(2).size(), 1u);
    EXPECT_EQ(Sent(2)[0].Code, kMsgEscort);
    EXPECT_EQ(Sent(2)[0].Param, 3);

    // F4, F8, F12, P, TAB and Ctrl+Q do nothing here.
    ClearSent();
    KeyFlags idle{};
    idle.keys[kKeyF1 + 3] = idle.keys[kKeyF1 + 7] = idle.keys[kKeyF1 + 11] = 1;
    idle.keys[kKeyP] = idle.keys[kKeyTab] = idle.keys[kKeyCtrlQ] = 1;
    player->SetToggles(idle);
    // Seventy frames outlast the sixty-frame delay, so an order that was merely waiting would show
    // up as well.
    for (int i = 0; i < 70; ++i) {
        player->Update();
    }
    for (int32_t slot : {0, 2, 3}) {
        EXPECT_TRUE(Sent(slot).empty());
    }
}

TEST_F(PlayerTest, TargetOrderNeedsATargetAndAMemberWithAUnit) {
    player->SetToggles(Key(1));
    EXPECT_TRUE(Sent(0).empty());
    unit->SetTarget(enemyA);
    // The recorder stays attached, so it would note an order; the missing unit is what keeps the
    // order back.
    squad->GetMember(0)->SetUnit(nullptr);
    player->SetToggles(Key(1));
    EXPECT_TRUE(Sent(0).empty());
}

// The sixty frames count from the second press, at frame 30. Back at stop, where it began, the
// order is still sent once the delay has run out.
TEST_F(PlayerTest, MoveOrderToggleIsSentSixtyFramesAfterTheLastPress) {
    player->SetToggles(Key(6));  // slot 2: stop -> formation
    for (int i = 0; i < 30; ++i) {
        player->Update();
    }
    player->SetToggles(Key(6));  // formation -> stop, delay restarts
    EXPECT_EQ(player->GetMemberOrder(2), kMoveStop);
    // Fifty-nine frames must send nothing; the next one sends the order and sets the delay back to
    // -1.
    for (int i = 0; i < 59; ++i) {
        player->Update();
    }
    EXPECT_TRUE(Sent(2).empty());
    player->Update();
    ASSERT_EQ(Sent(2).size(), 1u);
    EXPECT_EQ(Sent(2)[0].Code, kMsgStop);
    EXPECT_EQ(player->GetPendingOrder(2)->MoveDelay, -1);

    // This time the toggle lands on formation, and the order carries the squad's current formation
    // as its parameter.
    player->SetToggles(Key(6));
    for (int i = 0; i < 60; ++i) {
        player->Update();
    }
    ASSERT_EQ(Sent(2).size(), 2u);
    EXPECT_EQ(Sent(2)[1].Code, kMsgFormation);
    EXPECT_EQ(Sent(2)[1].Param, squad->GetFormation());

    // The map mode's route: the next toggle stops, a route record resends as code 13.
    player->SetMoveOrder(2, kMoveRoute);
    player->SetMemberOrder(3, kMoveRoute);
    EXPECT_EQ(player->GetMemberOrder(3), kMoveRoute);
    // SetMemberOrder records the order without starting the delay, so nothing will be sent for it.
    EXPECT_EQ(player->GetPendingOrder(3)->MoveDelay, -1);
    player->SetToggles(Key(6));
    EXPECT_EQ(player->GetMemberOrder(2), kMoveStop);
}

// The cycle depends on the member's weapon: three modes with a sniper rifle, two without.
TEST_F(PlayerTest, AttackModeToggleSendsNormalSnipingOrHoldFire) {
    CWeapon rifle(kWeaponSniperRifle, 0);
    CWeapon cannon(5, 0);
    // Presses the key, lets the full delay pass and returns the mode that was sent, or -1 unless
    // exactly one attack mode order arrived.
    auto cycle = [&](int32_t slot, int key) {
        Sent(slot).clear();
        player->SetToggles(Key(key));
        for (int i = 0; i < 60; ++i) {
            player->Update();
        }
        return Sent(slot).size() == 1 && Sent(slot)[0].Code == kMsgAttackMode ? Sent(slot)[0].Param : -1;
    };
    units[0]->SetWeaponAt(1, &rifle);
    units[2]->SetWeaponAt(1, &cannon);
    EXPECT_EQ(cycle(0, 3), 5);  // normal -> sniping with a sniper rifle in the right hand
    EXPECT_EQ(cycle(0, 3), 7);  // -> hold fire
    EXPECT_EQ(cycle(0, 3), 0);  // -> normal
    EXPECT_EQ(cycle(2, 7), 7);  // normal -> hold fire without one
    EXPECT_EQ(cycle(2, 7), 0);
    EXPECT_EQ(player->GetMemberAttackMode(2), kModeNormal);
    // The weapons are locals of this test and end with it, while the units live on in the fixture,
    // so the units must let go of them first.
    units[0]->SetWeaponAt(1, nullptr);
    units[2]->SetWeaponAt(1, nullptr);
}

// The key walks the formations in the order 0, 2, 3, 1 and back to 0.
TEST_F(PlayerTest, FormationCycleTellsOnlyFollowingMembers) {
    auto* follower = new FakeAi(&world);
    follower->SetOrderState(1);  // status 2: following the formation
    squad->GetMember(3)->AttachController(follower);
    // The member takes its status from the controller during a world step, so without this call it
    // would not count as following yet.
    world.Update();
    ASSERT_EQ(squad->GetMember(3)->GetStatus(), kStatusFollowing);

    KeyFlags f{};
    f.keys[kKeyF] = 1;
    for (int32_t expected : {2, 3, 1, 0}) {
        player->SetToggles(f);
        EXPECT_EQ(squad->GetFormation(), expected);
    }
    // One order per press for the follower. Slots 0 and 2 hold recorders that are not following
    // and get none.
    EXPECT_EQ(follower->orders.size(), 4u);
    EXPECT_TRUE(Sent(0).empty());
    EXPECT_TRUE(Sent(2).empty());
    // Order state 2 is not following, and again a step is needed before the member shows it.
    follower->SetOrderState(2);
    world.Update();
    player->SetToggles(f);
    EXPECT_EQ(squad->GetFormation(), 2);  // changed even when nobody follows
    EXPECT_EQ(follower->orders.size(), 4u);
}

TEST_F(PlayerTest, FormationMessageCarriesTheNewFormationAndThePlayersSlot) {
    auto* follower = new FakeAi(&world);
    follower->SetOrderState(1);
    squad->GetMember(3)->AttachController(follower);
    world.Update();
    KeyFlags f{};
    f.keys[kKeyF] = 1;
    player->SetToggles(f);
    ASSERT_EQ(follower->orders.size(), 1u);
    const CMessage& m = follower->orders[0];
    EXPECT_EQ(m.Code, kMsgFormation);
    EXPECT_EQ(m.Param, 2);
    // The first 1 is a fixed offset and the second is the player's slot. The function key orders
    // carry plain kIssuerPlayer instead.
    EXPECT_EQ(m.Issuer, kIssuerPlayer + 1 + 1);
    EXPECT_EQ(m.Destination, 1 << 3);
    EXPECT_EQ(m.Squad, 0);
}

// The player's side still changes, which the last three checks show; just the sending is left out.
TEST_F(PlayerTest, QuickOrdersSendNothingInNetworkBattles) {
    data.SetMissionType(kMissionVersus);
    // The mission is set up again because the type was changed after SetUp had already passed the
    // data to the world.
    world.SetupMission(&data);
    unit->SetTarget(enemyA);
    KeyFlags keys{};
    keys.keys[kKeyF] = 1;
    // F1 is the target order for slot 0, F6 the move order for slot 2, and F11 the attack mode for
    // slot 3.
    keys.keys[kKeyF1] = keys.keys[kKeyF1 + 5] = keys.keys[kKeyF1 + 10] = 1;
    player->SetToggles(keys);
    // One frame more than the delay, so that waiting orders would have been sent by now.
    for (int i = 0; i < 61; ++i) {
        player->Update();
    }
    for (int32_t slot : {0, 2, 3}) {
        EXPECT_TRUE(Sent(slot).empty());
    }
    EXPECT_EQ(squad->GetFormation(), 2);
    EXPECT_EQ(player->GetMemberOrder(2), kMoveFormation);
    EXPECT_EQ(player->GetMemberAttackMode(3), kModeHoldFire);
}

TEST_F(PlayerTest, OrdersShowOnTheOrderLines) {
    const struct {
        int32_t code, param, line;
        const char* text;  // null: the line stays empty
    } cases[] = {
        {kMsgFormation, 0, 2, "フォーメーションに戻る"}, {kMsgRoute, 2, 2, "ルートに沿って移動"},
        {kMsgStop, 0, 2, "停止"},                        {kMsgRetreat, 0, 2, "退却"},
        {kMsgAttack, 4, 2, "ターゲットを攻撃"},          {kMsgEscort, 3, 2, "ターゲットを護衛"},
        {kMsgDefend, 0, 2, "防御"},                      {kMsgJamming, 0, 2, "ジャミング"},
        {kMsgScan, 4, 2, "ターゲットをスキャンニング"},  {kMsgProbe, 1, 2, "プローブを設置"},
        {kMsgSupply, 0, 2, "補給"},                      {kMsgAttackMode, 0, 1, "通常攻撃"},
        {kMsgAttackMode, 1, 1, "接近戦重視"},            {kMsgAttackMode, 2, 1, "中距離戦重視"},
        {kMsgAttackMode, 3, 1, "長距離戦重視"},          {kMsgAttackMode, 5, 1, "狙撃"},
        {kMsgAttackMode, 6, 1, "地雷散布"},              {kMsgAttackMode, 7, 1, "攻撃停止"},
        {kMsgAttackMode, 4, 1, nullptr},                 {kMsgRadar, 0, 0, "レーダーＯＮ"},
        {kMsgRadar, 1, 0, "レーダーＯＦＦ"},             {kMsgRadar, 2, 0, nullptr},
        {kMsgFormationFlag, 1, 2, nullptr},              {3, 0, 2, nullptr},
        {kMsgSwitchOn, 0, 2, nullptr},                   {26, 0, 2, nullptr},
    };
    for (const auto& c : cases) {
        // Clearing the three lines first keeps a text from the previous case from passing as the
        // result of this one.
        for (int32_t line = 0; line < 3; ++line) {
            Panel()->ClearOrderLine(line);
        }
        // The order is accepted and remembered as the last one even when it has no text to show.
        EXPECT_TRUE(player->HandleOrder(Order(c.code, c.param)));
        EXPECT_EQ(player->GetLastOrder().Code, c.code);
        for (int32_t line = 0; line < 3; ++line) {
            const bool shown = c.text && line == c.line;
            EXPECT_EQ(Line(line).State, shown ? kLineShown : kLineEmpty) << c.code << "/" << c.param << " line " << line;
            // The panel holds its text in code page 932, so the UTF-8 literals are converted
            // before the comparison.
            EXPECT_EQ(std::string(Line(line).Text), shown ? platform::Utf8ToCp932(c.text) : "") << c.code << "/" << c.param;
        }
    }
    // An empty order wipes the line, unlike the codes above that merely show nothing.
    Panel()->SetOrderLine(2, "x");
    player->HandleOrder(Order(kMsgNone));
    EXPECT_EQ(Line(2).State, kLineEmpty);
}

// The parameter is the index of the objective, counted from 0, so primary 0 stays empty.
TEST_F(PlayerTest, ObjectiveTicks) {
    player->HandleOrder(Order(kMsgPrimaryAchieved, 1));
    player->HandleOrder(Order(kMsgSecondaryAchieved, 2));
    player->HandleOrder(Order(kMsgPrimaryAchieved, 3));
    EXPECT_EQ(Panel()->GetPrimary(1)->State, kLineDone);
    EXPECT_EQ(Panel()->GetSecondary(2)->State, kLineDone);
    EXPECT_EQ(Panel()->GetPrimary(0)->State, kLineEmpty);
}

TEST_F(PlayerTest, RouteIsFollowedToItsLastPoint) {
    CMessage route = Order(kMsgRoute, 2);
    route.Route[0] = {1, CVector3(10.0f, 7.0f, 0.0f)};
    route.Route[1] = {1, CVector3(20.0f, 9.0f, 0.0f)};
    CBattleMap ground;
    // The route points have heights of 7 and 9. With this map attached they are put on its ground,
    // at height 0.
    world.AttachMap(&ground);
    // A route of one point is shown beforehand, so the count of 2 below proves that the order
    // replaced it.
    map.GetRoutes()->SetRoute(1, 1, route.Route);
    player->HandleOrder(route);
    EXPECT_EQ(player->GetRouteCount(), 2);
    EXPECT_EQ(player->GetRoute()[0].Position.y, 0.0f);  // on the ground
    EXPECT_EQ(map.GetRoutes()->GetCount(1), 2);
    EXPECT_EQ(map.GetRoutes()->GetPoints(1)[1].Position.x, 20.0f);
    EXPECT_TRUE(Marker()->IsVisible());
    EXPECT_EQ(Marker()->GetPoint().x, 10.0f);

    unit->SetPosition(7.1f, 500.0f, 0.0f);  // 2.9 away horizontally; height does not count
    player->Update();
    // The point reached is dropped from the route and the next one moves up, so the marker leads
    // to x = 20.
    EXPECT_EQ(player->GetRouteCount(), 1);
    EXPECT_EQ(map.GetRoutes()->GetCount(1), 1);  // the world dropped the shown point
    EXPECT_EQ(Marker()->GetPoint().x, 20.0f);
    EXPECT_EQ(Line(2).State, kLineShown);

    // The two distances, 2.9 and 3.1, enclose the radius within which a point counts as reached.
    unit->SetPosition(16.9f, 0.0f, 0.0f);  // 3.1 away: not yet
    player->Update();
    EXPECT_EQ(player->GetRouteCount(), 1);
    unit->SetPosition(17.5f, 0.0f, 0.0f);
    player->Update();
    EXPECT_EQ(player->GetRouteCount(), 0);
    // With the last point gone the order line is ticked and the marker disappears.
    EXPECT_EQ(Line(2).State, kLineDone);
    EXPECT_FALSE(Marker()->IsVisible());
}

TEST_F(PlayerTest, RouteWithoutPointsShowsTheMarkerButNeverArrives) {
    CMessage route = Order(kMsgRoute, 0);
    route.Route[0] = {0, CVector3(1.0f, 0.0f, 1.0f)};
    player->HandleOrder(route);
    EXPECT_TRUE(Marker()->IsVisible());
    // The unit stands exactly on the marker, yet with a count of 0 there is no point to reach and
    // the order stays open.
    unit->SetPosition(1.0f, 0.0f, 1.0f);
    player->Update();
    EXPECT_EQ(player->GetRouteCount(), 0);
    EXPECT_EQ(Line(2).State, kLineShown);
}

// A route counts its parameter in points to reach, a looping one and one past the points an
// order holds too; the map shows the order's points, five at most.
TEST_F(PlayerTest, RouteCountsItsParameterAndShowsAtMostFivePoints) {
    const struct {
        int32_t param, count, shown;
    } cases[] = {{4, 4, 4},   {5, 5, 5}, {6, 6, 5},   {9, 9, 5},      {10, 10, 5},
                 {11, 11, 5}, {0, 0, 0}, {-3, -3, 0}, {1000, 1000, 5}};
    // The orders follow each other without a reset, so a shorter route must also replace a longer
    // one. A negative parameter is kept as the count while the map shows no points.
    for (const auto& c : cases) {
        player->HandleOrder(Order(kMsgRoute, c.param));
        EXPECT_EQ(player->GetRouteCount(), c.count) << c.param;
        EXPECT_EQ(map.GetRoutes()->GetCount(1), c.shown) << c.param;
    }
}

// Route orders given to the player, looping (parameter 6-10) or counting past the five points
// they hold: the route counts the parameter in points to reach, and the player walks the order's
// five points once, as they are, without going round the loop; the map shows the five points.
class LoopingRouteTest : public WorldTest {
protected:
    // The player sits in slot 0 here, so the map's route for the player is number 0 and not 1 as
    // in PlayerTest.
    void SetUp() override {
        CSquad* squad = AddSquad(kSquadSingle, 0);
        unit = AddUnit(squad->GetMember(0), 0);
        player = AttachPlayer(world, squad, 0, unit);
        world.SetupMission(&data);
        world.SetConsole(&console);
        world.SetMapMode(&map);
    }

    CMissionData data;
    ConsoleSystem console{&world, ""};
    MapMode map{&world, &console};
    FakeUnit* unit = nullptr;
    CPlayerController* player = nullptr;
};

TEST_F(LoopingRouteTest, ALoopIsWalkedOnceOverTheOrdersFivePoints) {
    CMessage order;
    order.Code = kMsgRoute;
    order.Param = 7;  // a loop of two points
    order.Target = -1;
    order.Route[0] = {1, CVector3(10.0f, 0.0f, 0.0f)};
    order.Route[1] = {1, CVector3(20.0f, 0.0f, 0.0f)};
    // The unused points lie far off at x = 900, so that path shows clearly when the marker leads
    // to them.
    for (int i = 2; i < kRoutePoints; ++i) order.Route[i] = {0, CVector3(900.0f, 0.0f, 900.0f)};
    player->HandleOrder(order);
    EXPECT_EQ(player->GetRouteCount(), 7);
    EXPECT_EQ(map.GetRoutes()->GetCount(0), 5);
    CWaypointMarker* marker = console.GetWaypointMarker();

    std::vector<float> path;  // x of each point the marker leads to, in turn
    int32_t arrivals = 0;
    // The limit of 100 ends the loop even if the route never finishes; the arrival count then
    // fails the test.
    while (player->GetRouteCount() > 0 && arrivals < 100) {
        const CVector3 point = marker->GetPoint();
        // A point is noted when x changes, so the three equal points and the repeats of the last
        // one leave a single 900.
        if (path.empty() || path.back() != point.x) path.push_back(point.x);
        unit->SetPosition(point.x, 0.0f, point.z);
        player->Update();
        ++arrivals;
    }
    EXPECT_EQ(path, (std::vector<float>{10.0f, 20.0f, 900.0f}));
    // One arrival per counted point: 10, 20, then 900 for the three remaining points and two
    // repeats of the last.
    EXPECT_EQ(arrivals, 7);
    EXPECT_EQ(map.GetRoutes()->GetCount(0), 0);
    EXPECT_EQ(console.GetObjectivePanel()->GetOrderLine(2)->State, kLineDone);
    EXPECT_FALSE(marker->IsVisible());
}

// A route order counting more points than it holds: the points past its last repeat the last,
// so the marker never leaves the order's points and the count ends there.
TEST_F(LoopingRouteTest, ACountPastThePointsHeldEndsAtTheLastPoint) {
    // The values cover a count equal to the five points held, looping parameters from 6 to 10, and
    // counts beyond those. With 40, the last point is reached 36 times.
    for (const int32_t param : {5, 6, 9, 10, 11, 40}) {
        SCOPED_TRACE(param);
        CMessage order;
        order.Code = kMsgRoute;
        order.Param = param;
        order.Target = -1;
        for (int i = 0; i < kRoutePoints; ++i) order.Route[i] = {1, CVector3(10.0f * float(i + 1), 0.0f, 0.0f)};
        player->HandleOrder(order);
        CWaypointMarker* marker = console.GetWaypointMarker();
        int32_t arrivals = 0;
        while (player->GetRouteCount() > 0 && arrivals < 100) {
            const float x = marker->GetPoint().x;
            // Exact comparison works because multiples of 10 this small have exact float values.
            EXPECT_TRUE(x == 10.0f || x == 20.0f || x == 30.0f || x == 40.0f || x == 50.0f) << x;
            unit->SetPosition(x, 0.0f, 0.0f);
            player->Update();
            ++arrivals;
        }
        EXPECT_EQ(arrivals, param);
        // The walk ends at the fifth point, however far the count goes past it.
        EXPECT_EQ(unit->GetPosition().x, 50.0f);
        EXPECT_EQ(console.GetObjectivePanel()->GetOrderLine(2)->State, kLineDone);
        EXPECT_FALSE(marker->IsVisible());
    }
}

TEST_F(PlayerTest, StopAndOtherOrdersEndTheRoute) {
    player->HandleOrder(Order(kMsgRoute, 3));
    // Stop clears the route in three places: the controller's count, the marker and the points on
    // the map.
    player->HandleOrder(Order(kMsgStop));
    EXPECT_EQ(player->GetRouteCount(), 0);
    EXPECT_FALSE(Marker()->IsVisible());
    EXPECT_EQ(map.GetRoutes()->GetCount(1), 0);

    // A probe order takes its place from the first route point, and the marker shows again for it.
    CMessage probe = Order(kMsgProbe, 1);
    probe.Route[0].Position = CVector3(4.0f, 5.0f, 6.0f);
    player->HandleOrder(probe);
    EXPECT_TRUE(Marker()->IsVisible());
    EXPECT_EQ(Marker()->GetPoint().z, 6.0f);
}

TEST_F(PlayerTest, AttackOrderIsDoneWhenTheTargetIsDestroyed) {
    player->HandleOrder(Order(kMsgAttack, 4));
    EXPECT_EQ(player->GetAttackTarget(), enemyA);
    // The attack target survives the new order, which is why the line showing the retreat text
    // gets ticked when the enemy is destroyed.
    player->HandleOrder(Order(kMsgRetreat));  // only the text changes
    player->Update();
    EXPECT_EQ(Line(2).State, kLineShown);
    enemyA->SetAlive(false);
    player->Update();
    EXPECT_EQ(Line(2).State, kLineDone);
    EXPECT_STREQ(Line(2).Text, SJIS("退却"));
    EXPECT_EQ(player->GetAttackTarget(), nullptr);
}

// The fixture has six units, so 5 is the last valid index and 6 the first one past the end.
TEST_F(PlayerTest, IndexesOutsideTheUnitListGiveNoTarget) {
    for (int32_t index : {-1, -128, 6, 500}) {
        player->HandleOrder(Order(kMsgAttack, index));
        EXPECT_EQ(player->GetAttackTarget(), nullptr) << index;
        player->HandleOrder(Order(kMsgScan, index));
        EXPECT_EQ(player->GetScanTarget(), nullptr) << index;
    }
}

TEST_F(PlayerTest, ScanOrderIsDoneAtAThousand) {
    player->HandleOrder(Order(kMsgScan, 5));
    EXPECT_EQ(player->GetScanTarget(), enemyB);
    // The contact is found by unit index, so entry 5 belongs to enemy B.
    unit->GetContacts()[5].ScanProgress = 999;
    player->Update();
    EXPECT_EQ(Line(2).State, kLineShown);
    unit->GetContacts()[5].ScanProgress = 1000;
    player->Update();
    EXPECT_EQ(Line(2).State, kLineDone);
    EXPECT_EQ(player->GetScanTarget(), nullptr);
}

// Parameter 0 asks for the radar on and 1 for off. The order stays open until the unit's radar is
// in that state, and then the radar order returns to -1.
TEST_F(PlayerTest, RadarOrdersAreDoneWhenTheRadarFollows) {
    unit->SetRadar(300.0f, false);
    player->HandleOrder(Order(kMsgRadar, 0));
    player->Update();
    EXPECT_EQ(Line(0).State, kLineShown);
    unit->SetRadar(300.0f, true);
    player->Update();
    EXPECT_EQ(Line(0).State, kLineDone);
    EXPECT_EQ(player->GetRadarOrder(), -1);

    player->HandleOrder(Order(kMsgRadar, 1));
    player->Update();
    EXPECT_EQ(Line(0).State, kLineShown);
    unit->SetRadar(300.0f, false);
    player->Update();
    EXPECT_EQ(Line(0).State, kLineDone);

    unit->SetRadar(0.0f, false);  // no radar: an "on" order is done at once
    player->HandleOrder(Order(kMsgRadar, 0));
    player->Update();
    EXPECT_EQ(Line(0).State, kLineDone);
}

TEST_F(PlayerTest, RadioChainWritesEachLineOnce) {
    std::vector<RadioMessage> radio(4);
    const char* texts[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) {
        std::strcpy(radio[i].Text, texts[i]);
    }
    // Next is the index of the message that follows: 0 leads to 2, 3 and back to 0. Message 1
    // points to 9, outside the four messages, which ends its chain after one line.
    radio[0].Next = 2;
    radio[2].Next = 3;
    radio[3].Next = 0;  // a loop back to the start
    radio[1].Next = 9;
    data.SetRadioMessages(radio);
    CMessageLog* log = console.GetMessageLog();

    player->HandleOrder(Order(kMsgRadio, 1));
    ASSERT_EQ(log->GetLineCount(), 1);
    EXPECT_STREQ(log->GetLine(0), "b");

    player->HandleOrder(Order(kMsgRadio, 0));
    // Four new lines after the first: a, c, d and then a again, where the loop closes and the
    // chain stops.
    ASSERT_EQ(log->GetLineCount(), 5);
    EXPECT_STREQ(log->GetLine(1), "a");
    EXPECT_STREQ(log->GetLine(2), "c");
    EXPECT_STREQ(log->GetLine(3), "d");
    EXPECT_STREQ(log->GetLine(4), "a");

    // Indexes just below and just past the four messages write nothing.
    player->HandleOrder(Order(kMsgRadio, -1));
    player->HandleOrder(Order(kMsgRadio, 4));
    EXPECT_EQ(log->GetLineCount(), 5);
}

}  // namespace
