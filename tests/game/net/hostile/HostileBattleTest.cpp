// Hostile traffic in a network battle, on the in-memory network where two runs of the same
// battle step alike: a host that plays with two clients on the co-operative sample mission,
// every machine walking by script. In the attacked run one side also sends battle messages the
// other must refuse or pass over: client 1 (Mallory) to the host, or the host to client 1. The
// attacked machine's world ends as in the run without them (its checksum), refusals count
// against the sender exactly, the sender is left once its budget is spent, every seat keeps
// one player at most, and the honest client stays in the battle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "HostilePeers.h"
#include "apps/battlerun/InputScript.h"
#include "apps/battlerun/NetBattleRig.h"
#include "game/battle/BattleChecksum.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BuildingObject.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Message.h"
#include "game/battle/RemoteController.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/NetClient.h"
#include "game/net/NetServer.h"
#include "game/net/SessionPlayer.h"
#include "game/net/UnitStateBounds.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlayServer.h"
#include "game/net/YPlaySession.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/shell/Config.h"
#include "game/units/CombatHeri.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/net/MemoryHub.h"
#include "tests/game/net/SampleGameSuite.h"

namespace {

constexpr const char* kWalk = "0-3599 forward turn=1\n";
constexpr size_t kHost = 0, kMallory = 1, kHonest = 2;

// One battle of a host and two clients on its own in-memory network.
struct Battle {
    platform::net::MemoryHub hub;
    std::unique_ptr<CNetBattleRig> rig;
    CInputScript walk;

    Battle() : rig(std::make_unique<CNetBattleRig>([this] { return hub.CreateEndpoint(); }, [this] { hub.Step(); }, "hub")) {}
    CBattleWorld& World(size_t machine) const { return *rig->At(machine)->World(); }
    uint64_t Checksum(size_t machine) const { return BattleChecksum::Compute(World(machine)); }
    CNetServer& Server() const { return *rig->At(kHost)->net->GetServer(); }
    CNetClient& Client(size_t machine) const { return *rig->At(machine)->net->GetClient(); }
    int32_t RefusedOfMallory() const { return Server().GetRefusedCount(rig->At(kMallory)->Id()); }
    void FromMallory(const Bytes& bytes) const { Client(kMallory).GetEngineClient()->Send(bytes.data(), bytes.size()); }
    void ToMallory(const Bytes& bytes) const {
        Server().GetEngineServer()->Send(rig->At(kMallory)->Id(), bytes.data(), bytes.size());
    }
    bool InSession(size_t machine) const {
        return rig->At(kHost)->net->GetSession()->FindPlayer(rig->At(machine)->Id()) != nullptr;
    }
    // The member of the world a machine's own player sits in.
    CSquadMember* SeatIn(size_t world, size_t machine) const {
        return World(world).GetMember(World(machine).GetPlayerSquadIndex(), World(machine).GetPlayerSlot());
    }
};

// A fault of a world's seats: a player driving two machines, or a squad with a member outside
// the table of slots; "" when none.
std::string SeatFault(const CBattleWorld& world) {
    std::set<int32_t> players;
    for (CSquad* squad = world.GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        for (int32_t slot = 0; slot < 4; ++slot) {
            const CSquadMember* member = squad->GetMember(slot);
            if (member == nullptr) continue;
            if (member->GetSlot() != slot || member->GetSquad() != squad) return "a member outside its slot";
            const auto* remote = dynamic_cast<const CRemoteController*>(member->GetController());
            if (remote && !players.insert(remote->GetPlayer()).second) return "a player in two seats";
        }
    }
    return "";
}

Bytes Encoded(const GameMessage& message) { return EncodeGameMessage(message); }

GameMessage InputFor(const CSquadMember& member, uint32_t bits) {
    GameMessage m = MakeMessage(kMsgInput);
    m.input = NetInput{uint8_t(member.GetSquad()->GetIndex()), uint8_t(member.GetSlot()), 0x646464C8u, bits};
    return m;
}
GameMessage StateOf(int32_t unit, float x, float z, uint16_t id = kMsgUnitState) {
    GameMessage m = MakeMessage(id);
    NetUnitState s{};
    s.UnitIndex = unit, s.X = x, s.Y = 0.0f, s.Z = z, s.WeaponSlot = 255;
    m.states.push_back(s);
    return m;
}
GameMessage TargetOf(int32_t unit, int32_t target) {
    GameMessage m = MakeMessage(kMsgTarget);
    m.unit = unit, m.target = target;
    return m;
}
// A text message whose field is full to its last byte, with control bytes, and no terminator.
Bytes UnterminatedText() {
    Bytes bytes = Fixed(kMsgText, FixedSizeOf(kMsgText));
    for (size_t i = 2; i < bytes.size(); ++i) bytes[i] = i % 7 == 0 ? 0x07 : 'x';
    return bytes;
}
// The bytes of a message with the float at offset replaced.
Bytes WithFloat(Bytes bytes, size_t offset, float value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

class HostileBattle : public SampleGameSuite {
protected:
    // malloryStartsAs: the player id client 1's battle starts as its own (-1: its own id).
    static void Begin(Battle& battle, int64_t malloryStartsAs = -1) {
        ASSERT_TRUE(battle.rig->Gather(3, 0)) << battle.rig->GetError();
        CConfig config(".");
        config.Load();
        std::string error;
        ASSERT_TRUE(battle.walk.Parse(kWalk, config.GetSettings()->keys, error)) << error;
        for (size_t m = 0; m < battle.rig->GetCount(); ++m) battle.rig->At(m)->script = &battle.walk;
        battle.rig->At(kMallory)->startAs = malloryStartsAs;
        ASSERT_TRUE(battle.rig->Start()) << battle.rig->GetError();
    }

    // Plays rows into the attacked run, one every three steps from step 10 on, while the clean
    // run steps alike: each row, once it has arrived, has left the attacked machines' worlds as
    // the clean ones and added `counted` to the refusals against its sender (refused()).
    template <typename Send, typename Refused>
    void PlayRows(const std::vector<std::pair<const Row*, int32_t>>& rows, Send send, Refused refused) {
        int32_t expected = refused();
        for (size_t next = 0; next <= rows.size(); ++next) {
            if (next > 0) {
                SCOPED_TRACE(rows[next - 1].first->rule);
                EXPECT_EQ(refused(), expected += rows[next - 1].second);
                ExpectWorldsAsClean();
            }
            if (next < rows.size()) send(*rows[next].first);
            for (int32_t step = 0; step < (next == 0 ? 10 : 3); ++step) {
                clean.rig->Step();
                attacked.rig->Step();
            }
        }
    }

    void ExpectWorldsAsClean() {
        for (size_t m : {kHost, kMallory, kHonest}) {
            EXPECT_EQ(attacked.Checksum(m), clean.Checksum(m)) << "machine " << m << "'s world changed";
            EXPECT_EQ(SeatFault(attacked.World(m)), "") << "machine " << m;
        }
    }

    void SetUp() override {
        Begin(clean);
        Begin(attacked);
    }

    Battle clean, attacked;
};

TEST_F(HostileBattle, WhatAPlayerMayNotSayInBattleIsRefusedAndChangesNothing) {
    const Battle& a = attacked;
    CBattleWorld& host = a.World(kHost);
    const int32_t units = host.GetUnitCount();
    const int32_t own = a.World(kMallory).GetPlayerUnitIndex(), other = a.World(kHonest).GetPlayerUnitIndex();
    const CSquadMember& honestSeat = *a.SeatIn(kHost, kHonest);
    GameMessage wildSquad = InputFor(*a.SeatIn(kHost, kMallory), 0xC00);
    wildSquad.input.squad = 200;
    GameMessage durability = MakeMessage(kMsgDurability);
    durability.unit = other, durability.durability = 1;
    const Bytes ownState = Encoded(StateOf(own, 100.0f, 100.0f));
    const Row rows[] = {
        {"input for the honest client's machine", Encoded(InputFor(honestSeat, 0xC00))},
        {"input for the host's machine", Encoded(InputFor(*a.SeatIn(kHost, kHost), 0xC00))},
        {"input for a squad past the list", Encoded(wildSquad)},
        {"input one byte short", Resized(Encoded(InputFor(honestSeat, 0)), kNetInputSize + 3)},
        {"input for a slot past the table", [&] { Bytes b = Encoded(InputFor(honestSeat, 0)); b[4 + 5] = 9; return b; }()},
        {"the state of the honest client's machine", Encoded(StateOf(other, 9000.0f, 9000.0f))},
        {"the state of a unit past the list", Encoded(StateOf(250, 100.0f, 100.0f))},
        {"its own state at a position not a number", WithFloat(ownState, 4 + 8, std::numeric_limits<float>::quiet_NaN())},
        {"its own state at an infinite position", WithFloat(ownState, 4 + 16, std::numeric_limits<float>::infinity())},
        {"a target for another machine", Encoded(TargetOf(other, own))},
        {"its own target past the list", Encoded(TargetOf(own, units + 5))},
        {"a durability, which only the host sends", Encoded(durability)},
        {"unit states, which only the host sends", Encoded(StateOf(other, 9000.0f, 9000.0f, kMsgUnitStates))},
        {"an unterminated text, which only the host sends", UnterminatedText()},
        {"an order", Encoded(MakeMessage(kMsgOrder, 0, 0, 0))},
    };
    static_assert(std::size(rows) < CNetServer::kRefusalBudget, "the table stays within the budget");
    std::vector<std::pair<const Row*, int32_t>> played;
    for (const Row& row : rows) played.emplace_back(&row, 1);
    PlayRows(played, [&](const Row& row) { attacked.FromMallory(row.bytes); }, [&] { return attacked.RefusedOfMallory(); });
    for (size_t m : {kMallory, kHonest}) EXPECT_TRUE(attacked.InSession(m)) << "still within the budget";
}

TEST_F(HostileBattle, ImpossibleStatesOfItsOwnMachineAreRefusedAndNotPassedOn) {
    // Mallory's own machine far outside the battlefield, or farther from where it stood than it
    // can go: refused, and the host's world (and so what it sends the honest client) stays as
    // in the clean run. Mallory stands with a weapon raised in both runs.
    CInputScript armed;
    CConfig config(".");
    config.Load();
    std::string error;
    ASSERT_TRUE(armed.Parse("0 next-weapon\n", config.GetSettings()->keys, error)) << error;
    for (Battle* battle : {&clean, &attacked}) battle->rig->At(kMallory)->script = &armed;
    const Battle& a = attacked;
    const int32_t own = a.World(kMallory).GetPlayerUnitIndex();
    const CVector3 at = a.World(kHost).GetUnitAt(own)->GetPosition();
    const Bytes ownState = Encoded(StateOf(own, at.x, at.z));
    const Row rows[] = {
        {"its own state at the largest float", WithFloat(WithFloat(ownState, 4 + 8, 3e38f), 4 + 16, -3e38f)},
        {"its own state ten million units off", WithFloat(ownState, 4 + 8, 1e7f)},
        {"its own state high above the battlefield", WithFloat(ownState, 4 + 12, 1e7f)},
        {"its own state a thousand units from where it stands", WithFloat(ownState, 4 + 8, at.x + 1000.0f)},
    };
    std::vector<std::pair<const Row*, int32_t>> played;
    for (const Row& row : rows) played.emplace_back(&row, 1);
    PlayRows(played, [&](const Row& row) { attacked.FromMallory(row.bytes); }, [&] { return attacked.RefusedOfMallory(); });
    const CVector3 seen = a.World(kHonest).GetUnitAt(own)->GetPosition();
    EXPECT_LT(std::fabs(seen.x) + std::fabs(seen.y) + std::fabs(seen.z), 1e4f) << "the honest client saw it nowhere near";

    // Its own state just as the host has it, but with more rounds than the raised weapon holds:
    // taken as it is, its machine's count being its own to tell.
    const CUnit& onHost = *a.World(kHost).GetUnitAt(own);
    const CWeapon* weapon = onHost.GetWeapon(onHost.GetSelectedWeapon());
    ASSERT_NE(weapon, nullptr) << "Mallory's weapon is raised";
    GameMessage full = MakeMessage(kMsgUnitState);
    full.states.push_back(UnitStateOf(a.World(kHost), onHost, int32_t(a.World(kHost).GetFrame())));
    full.states[0].Ammo = 60000;
    const int32_t refused = a.RefusedOfMallory();
    attacked.FromMallory(Encoded(full));
    for (int32_t step = 0; step < 3; ++step) {
        clean.rig->Step();
        attacked.rig->Step();
    }
    EXPECT_EQ(a.RefusedOfMallory(), refused);
    EXPECT_EQ(weapon->GetAmmo(), 60000u);
    for (size_t m : {kMallory, kHonest}) EXPECT_TRUE(attacked.InSession(m)) << "still within the budget";
}

TEST_F(HostileBattle, AStatesHeightIsOneItsMachineCanHaveThere) {
    // On the host's battlefield: Mallory's machine on the ground, on the largest structure it can
    // stand on (a bridge) or falling beside it after walking off its top, a helicopter anywhere
    // above; and the heights none of them can have.
    const CBattleWorld& world = attacked.World(kHost);
    const CBattleMap& map = *world.GetMap();
    const CUnit& machine = *world.GetUnitAt(attacked.World(kMallory).GetPlayerUnitIndex());
    const CModel* bridge = nullptr;
    for (const CBuildingObject* o = map.GetFirstMapObject(); o; o = static_cast<const CBuildingObject*>(o->GetNext())) {
        const CModel* model = o->GetModel();
        if (model && model->GetCollisionFrame() && model->GetCollisionFrame()->HasCollision() &&
            (bridge == nullptr || model->GetRadius() > bridge->GetRadius()))
            bridge = model;
    }
    ASSERT_NE(bridge, nullptr);
    CVector3 centre;
    bridge->GetCenter(&centre);
    const float top = centre.y + bridge->GetRadius();
    // Thirty units off the bridge's reach: it has fallen at least a couple of metres since.
    const float besideX = centre.x + bridge->GetRadius() + machine.GetModel()->GetRadius() + 30.0f;
    const float falling = top - 15.0f;
    ASSERT_GT(falling, map.GetGroundHeight(besideX, centre.z) + 10.0f) << "the bridge stands over the ground beside it";
    const CVector3 at = machine.GetPosition();
    const float ground = map.GetGroundHeight(at.x, at.z);
    CCombatHeri helicopter;
    const struct {
        const char* rule;
        const CUnit& unit;
        float x, y, z;
        bool possible;
    } rows[] = {
        {"on the ground", machine, at.x, ground, at.z, true},
        {"a little over the ground", machine, at.x, ground + 2.0f, at.z, true},
        {"over the ground by its own height", machine, at.x, ground + 20.0f, at.z, false},
        {"under the ground by its own height", machine, at.x, ground - 20.0f, at.z, false},
        {"within the bridge", machine, centre.x, centre.y, centre.z, true},
        {"high over the bridge", machine, centre.x, top + 100.0f, centre.z, false},
        {"falling beside the bridge", machine, besideX, falling, centre.z, true},
        {"beside the bridge as high as its top", machine, besideX, top, centre.z, false},
        {"a helicopter high over the ground", helicopter, at.x, ground + 800.0f, at.z, true},
    };
    for (const auto& row : rows) {
        NetUnitState state{};
        state.X = row.x, state.Y = row.y, state.Z = row.z;
        EXPECT_EQ(IsAtPossibleHeight(world, row.unit, state), row.possible) << row.rule;
    }
}

TEST_F(HostileBattle, AHoveringStateIsRefusedAndNeverDrawnOnTheHonestClient) {
    // Mallory's own machine where it stands on the host, but high over the ground or deep under
    // it: refused, and neither the host's world nor the honest client's takes it.
    const Battle& a = attacked;
    const int32_t own = a.World(kMallory).GetPlayerUnitIndex();
    const CBattleMap& map = *a.World(kHost).GetMap();
    const CVector3 at = a.World(kHost).GetUnitAt(own)->GetPosition();
    const float ground = map.GetGroundHeight(at.x, at.z);
    const auto at_height = [&](float y) {
        GameMessage state = StateOf(own, at.x, at.z);
        state.states[0].Y = y;
        return Encoded(state);
    };
    const Row rows[] = {
        {"800 above the ground", at_height(ground + 800.0f)},
        {"100 above the ground", at_height(ground + 100.0f)},
        {"800 under the ground", at_height(ground - 800.0f)},
    };
    std::vector<std::pair<const Row*, int32_t>> played;
    for (const Row& row : rows) played.emplace_back(&row, 1);
    PlayRows(played, [&](const Row& row) { attacked.FromMallory(row.bytes); }, [&] { return attacked.RefusedOfMallory(); });

    // Sent on as often as the host ever took it: each refused, never drawn on the honest client,
    // until Mallory has spent the budget and is turned out.
    const Bytes hovering = at_height(ground + 800.0f);
    for (int32_t sent = 0; sent < 20; ++sent) {
        if (attacked.InSession(kMallory)) attacked.FromMallory(hovering);
        for (int32_t step = 0; step < 3; ++step) {
            attacked.rig->Step();
            const CVector3 seen = a.World(kHonest).GetUnitAt(own)->GetPosition();
            ASSERT_LT(seen.y, map.GetGroundHeight(seen.x, seen.z) + 1.0f) << "drawn hovering after " << sent;
        }
    }
    EXPECT_FALSE(attacked.InSession(kMallory));
    EXPECT_TRUE(attacked.InSession(kHonest));
    EXPECT_EQ(a.Server().GetRefusedCount(a.rig->At(kHonest)->Id()), 0) << "the honest client's states were all taken";
}

TEST_F(HostileBattle, WhatAHostMayNotSayInBattleIsRefusedAndWhatNamesNoUnitIsPassedOver) {
    const Battle& a = attacked;
    CBattleWorld& world = a.World(kMallory);
    const int32_t units = world.GetUnitCount(), own = world.GetPlayerUnitIndex();
    // A member no remote player drives on client 1: its own, and one the world's AI drives.
    const CSquadMember& ownSeat = *a.SeatIn(kMallory, kMallory);
    const CSquadMember* driven = nullptr;
    for (CSquad* squad = world.GetFirstSquad(); squad && !driven; squad = static_cast<CSquad*>(squad->GetNext()))
        for (int32_t slot = 0; slot < 4 && !driven; ++slot)
            if (const CSquadMember* m = squad->GetMember(slot); m && m->GetController()->GetKind() == kControllerAi) driven = m;
    ASSERT_NE(driven, nullptr);
    const auto relayed = [](const CSquadMember& member) {
        GameMessage m = InputFor(member, 0xC00);
        m.id = kMsgRelayedInput;
        return m;
    };
    GameMessage noSquad = relayed(ownSeat);
    noSquad.input.squad = 200;
    GameMessage farDurability = MakeMessage(kMsgDurability);
    farDurability.unit = 250, farDurability.durability = 1;
    GameMessage farTargets = MakeMessage(kMsgAiTargets);
    farTargets.aiTargets = {{units, 0}, {0, units + 3}, {900, -1}};
    GameMessage manyStates = StateOf(0, 100.0f, 100.0f, kMsgUnitStates);
    manyStates.states.resize(kUnitStatesLimit, manyStates.states[0]);
    Bytes tooMany = Encoded(manyStates);
    tooMany.insert(tooMany.end(), tooMany.end() - kNetUnitStateSize, tooMany.end());
    Put16(tooMany, 2, uint16_t(tooMany.size() - 4));
    GameMessage order = MakeMessage(kMsgOrder, 0, 0, 0);
    CMessage route;
    route.Code = kMsgRoute, route.Destination = kDestMemberBits, route.Squad = 0, route.Param = 2;
    route.Route[0] = {1, CVector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f)};
    route.Route[1] = {1, CVector3(0.0f, 0.0f, std::numeric_limits<float>::infinity())};
    std::memcpy(order.order, &route, sizeof route);
    const Row refused[] = {
        {"input, which only players send", Encoded(InputFor(ownSeat, 0xC00))},
        {"a unit state, which only players send", Encoded(StateOf(own, 100.0f, 100.0f))},
        {"input for this machine's own seat", Encoded(relayed(ownSeat))},
        {"input for a machine the AI drives", Encoded(relayed(*driven))},
        {"input for a squad past the list", Encoded(noSquad)},
        {"unit states at a position not a number",
         WithFloat(Encoded(StateOf(0, 1.0f, 1.0f, kMsgUnitStates)), 4 + 12, std::numeric_limits<float>::quiet_NaN())},
        {"unit states past the record limit", tooMany},
        {"a durability one byte short", Resized(Encoded(farDurability), FixedSizeOf(kMsgDurability) - 1)},
        {"an order with a route not a number", Encoded(order)},
        {"an unknown id", Fixed(2003, 8)},
    };
    const Row passedOver[] = {
        {"the state of a unit past the list", Encoded(StateOf(250, 100.0f, 100.0f, kMsgUnitStates))},
        {"the durability of a unit past the list", Encoded(farDurability)},
        {"a target past the list", Encoded(TargetOf(own, units + 5))},
        {"a target for a unit past the list", Encoded(TargetOf(units + 5, 0))},
        {"AI targets past the list", Encoded(farTargets)},
        {"a waypoint of a squad past the list", Encoded(MakeMessage(kMsgWaypointReached, 0, 90, 1))},
        {"an order to a squad past the list", Encoded(MakeMessage(kMsgOrder, 0, 90, 0))},
        {"an unterminated text filling its field", UnterminatedText()},
        {"a text message with bytes after its layout", Resized(UnterminatedText(), FixedSizeOf(kMsgText) + 200)},
        {"a lobby seat naming no player", Seat(kMsgJoinSquad, 0x7777, 0, 3)},
        {"the departure of no player", EncodeDestroyPlayerMsg(0x7777)},
        {"a player's departure one byte short",
         Resized(EncodeDestroyPlayerMsg(a.rig->At(kHonest)->Id()), kDestroyPlayerMsgSize - 1)},
        {"an arrival one byte short", Resized(EncodeCreatePlayerMsg(0x7778, "Short"), kCreatePlayerMsgSize - 1)},
        {"the arrival of a player of id 0", EncodeCreatePlayerMsg(0, "Zero")},
    };
    static_assert(std::size(refused) < CNetClient::kRefusalBudget, "the table stays within the budget");
    std::vector<std::pair<const Row*, int32_t>> played;
    for (const Row& row : refused) played.emplace_back(&row, 1);
    for (const Row& row : passedOver) played.emplace_back(&row, 0);
    PlayRows(played, [&](const Row& row) { attacked.ToMallory(row.bytes); },
             [&] { return attacked.Client(kMallory).GetRefusedCount(); });
    EXPECT_TRUE(attacked.Client(kMallory).GetEngineClient()->IsJoined()) << "still within the budget";
}

TEST_F(HostileBattle, APlayerWhoSpendsTheBudgetInBattleIsTurnedOutAndItsMachineStops) {
    const CSquadMember& honestSeat = *attacked.SeatIn(kHost, kHonest);
    const Bytes spoof = Encoded(InputFor(honestSeat, 0xC00));
    int32_t sent = 0;
    for (int32_t step = 0; step < 120; ++step) {
        if (step >= 10 && step % 2 == 0 && sent < CNetServer::kRefusalBudget) {
            EXPECT_EQ(attacked.RefusedOfMallory(), sent);
            EXPECT_TRUE(attacked.InSession(kMallory)) << "not before the budget is spent";
            attacked.FromMallory(spoof), ++sent;
        }
        clean.rig->Step();
        attacked.rig->Step();
    }
    EXPECT_FALSE(attacked.InSession(kMallory));
    EXPECT_FALSE(attacked.Client(kMallory).GetEngineClient()->IsJoined());
    EXPECT_TRUE(attacked.InSession(kHonest));
    EXPECT_TRUE(attacked.Client(kHonest).GetEngineClient()->IsJoined());
    // Mallory's machine stands still for the host and the honest client, the honest client's
    // machine moved as in the clean run, and the battle goes on for both.
    for (size_t m : {kHost, kHonest}) {
        EXPECT_EQ(attacked.SeatIn(m, kMallory)->GetController()->GetKind(), kControllerInert) << "machine " << m;
        EXPECT_EQ(SeatFault(attacked.World(m)), "");
    }
    const int32_t honestUnit = attacked.World(kHonest).GetPlayerUnitIndex();
    EXPECT_EQ(attacked.World(kHost).GetUnitAt(honestUnit)->GetPosition().x,
              clean.World(kHost).GetUnitAt(honestUnit)->GetPosition().x);
    EXPECT_EQ(attacked.World(kHonest).GetFrame(), attacked.World(kHost).GetFrame());
}

TEST_F(HostileBattle, AHostThatSpendsTheBudgetInBattleIsLeft) {
    const Bytes own = Encoded(StateOf(attacked.World(kMallory).GetPlayerUnitIndex(), 1.0f, 1.0f));
    for (int32_t step = 0; step < 60; ++step) {
        if (step >= 10 && step < 10 + CNetClient::kRefusalBudget) attacked.ToMallory(own);
        attacked.rig->Step();
    }
    EXPECT_FALSE(attacked.Client(kMallory).GetEngineClient()->IsJoined()) << "the client left the host";
    EXPECT_FALSE(attacked.InSession(kMallory));
    EXPECT_TRUE(attacked.InSession(kHonest));
    EXPECT_EQ(attacked.SeatIn(kHost, kMallory)->GetController()->GetKind(), kControllerInert);
    EXPECT_EQ(SeatFault(attacked.World(kHost)), "");
}

TEST_F(HostileBattle, RandomBytesInBattleBreakNothingOnEitherSide) {
    std::mt19937 random(52);
    const uint16_t ids[] = {1001, 1007, 1009, 1010, 1011, 2000, 2001, 2004, 2005, 2006, 2007, 2008, 3000, 3001, 3002, 9999};
    const auto junk = [&] {
        Bytes bytes(1 + random() % 600);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        if (bytes.size() >= 2 && random() % 4 != 0) Put16(bytes, 0, ids[random() % std::size(ids)]);
        if (bytes.size() >= 4 && random() % 2 == 0) Put16(bytes, 2, static_cast<uint16_t>(bytes.size() - 4));
        return bytes;
    };
    // Both ways at once, a few messages a step, until each side has left the other.
    for (int32_t step = 0; step < 400 && attacked.InSession(kMallory); ++step) {
        for (int32_t n = 0; n < 3; ++n) {
            attacked.FromMallory(junk());
            if (attacked.Client(kMallory).GetEngineClient()->IsJoined()) attacked.ToMallory(junk());
        }
        attacked.rig->Step();
        for (size_t m : {kHost, kMallory, kHonest}) ASSERT_EQ(SeatFault(attacked.World(m)), "") << "step " << step;
    }
    EXPECT_FALSE(attacked.InSession(kMallory));
    EXPECT_LE(attacked.RefusedOfMallory(), CNetServer::kRefusalBudget);
    EXPECT_LE(attacked.Client(kMallory).GetRefusedCount(), CNetClient::kRefusalBudget);
    EXPECT_TRUE(attacked.InSession(kHonest));
    for (int32_t step = 0; step < 40; ++step) attacked.rig->Step();
    EXPECT_EQ(attacked.World(kHonest).GetFrame(), attacked.World(kHost).GetFrame()) << "the battle goes on";
}

// A client whose lobby was left with no player of its own (its host never named it, or named an
// id the session does not know) starts its battle as id 0, which every empty seat carries; one
// whose lobby named a player no seat holds starts as that id. Either plays on, with an empty
// seat's machine or none; the host refuses what it sends for machines not its own, lets nobody
// drive the empty seat and turns it out alone, while the honest client stays and its world keeps
// step with the host's.
class HostileBattleStart : public HostileBattle {
protected:
    void SetUp() override {}  // each row begins a battle of its own
};

TEST_F(HostileBattleStart, AClientStartingWithNoSeatOfItsOwnPlaysOnAndIsTurnedOutAlone) {
    const struct {
        const char* rule;
        int64_t startAs;
        int32_t playerMachines;  // members its own world gives its player
    } rows[] = {
        {"as id 0, which the empty Fox 4 carries", 0, 1},
        {"as an id no seat holds", 4242, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        Battle battle;
        Begin(battle, row.startAs);
        if (HasFatalFailure()) return;
        ASSERT_EQ(battle.rig->GetSeats()[0][3], 0) << "Fox 4 is empty";
        const CUnit* empty = battle.World(kHost).GetMember(0, 3)->GetUnit();
        ASSERT_NE(empty, nullptr) << "Fox 4 has a machine";
        const CVector3 emptyAt = empty->GetPosition();
        int32_t players = 0;
        for (CSquad* squad = battle.World(kMallory).GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext()))
            for (int32_t slot = 0; slot < 4; ++slot)
                if (const CSquadMember* m = squad->GetMember(slot); m && m->GetController()->GetKind() == kControllerPlayer) ++players;
        EXPECT_EQ(players, row.playerMachines);

        for (int32_t step = 0; step < 300 && battle.InSession(kMallory); ++step) battle.rig->Step();
        EXPECT_FALSE(battle.InSession(kMallory)) << "turned out";
        const uint32_t frame = battle.World(kMallory).GetFrame();
        for (int32_t step = 0; step < 60; ++step) battle.rig->Step();
        EXPECT_GT(battle.World(kMallory).GetFrame(), frame) << "its battle goes on";
        EXPECT_TRUE(battle.InSession(kHonest));
        EXPECT_EQ(battle.Server().GetRefusedCount(battle.rig->At(kHonest)->Id()), 0);
        EXPECT_EQ(SeatFault(battle.World(kHost)), "");
        EXPECT_LT((empty->GetPosition() - emptyAt).Length(), 1.0f) << "nobody drove the empty Fox 4 on the host";
        const CBattleWorld &host = battle.World(kHost), &honest = battle.World(kHonest);
        ASSERT_EQ(honest.GetUnitCount(), host.GetUnitCount());
        for (int32_t u = 0; u < host.GetUnitCount(); ++u)
            EXPECT_LT((honest.GetUnitAt(u)->GetPosition() - host.GetUnitAt(u)->GetPosition()).Length(), 1.0f) << "unit " << u;
    }
}

}  // namespace
