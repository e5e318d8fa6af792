// Network battles with real worlds in one process: a host that plays and its clients, each with
// its own network manager and battle scene on the sample game's network missions, over the
// in-memory network and over ENet on loopback. Every machine's transport is tapped, so the
// checks see exactly which messages each machine sent and received, and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BattleTracking.h"
#include "apps/battlerun/InputScript.h"
#include "apps/battlerun/NetBattleRig.h"
#include "engine/render/Model.h"
#include "engine/render/VisualContextDesc.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/ControlBlock.h"
#include "game/battle/MissionData.h"
#include "game/data/MissionList.h"
#include "game/battle/MissionMgr.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/battle/UnitController.h"
#include "game/net/BattleGroups.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/NetClient.h"
#include "game/net/NetServer.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlayServer.h"
#include "game/net/YPlaySession.h"
#include "game/shell/Config.h"
#include "game/units/Unit.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MemoryHub.h"
#include "tests/game/net/SampleGameSuite.h"

namespace {

using platform::net::Transport;

// Machines' scripts: the host and client 1 walk, turn and fire; others walk and turn.
constexpr const char* kHostScript = "0-239 forward\n240-419 forward turn=3 fire\n420-3599 forward fire turn=-1\n";
constexpr const char* kClientScript = "0-179 forward\n180-299 fire turn=-4\n300-3599 forward fire turn=2\n";
constexpr const char* kWalkerScript = "0-3599 forward turn=1\n";
// Every one of the twelve actions held: the input goes to the host in every frame.
constexpr const char* kEveryActionScript =
    "0-3599 forward back left right dash fire next-weapon prev-weapon radar-range radar enemy-target friend-target\n";

class NetBattle : public SampleGameSuite {
protected:
    // A rig whose machines' transports come from make and are tapped in creation order (one
    // transport per machine).
    void MakeRig(std::function<std::unique_ptr<Transport>()> make, std::function<void()> carry, const char* address) {
        rig = std::make_unique<CNetBattleRig>(
            [this, make] {
                traffic.push_back(std::make_unique<Traffic>());
                traffic.back()->frame = &frame;
                return std::make_unique<Tap>(make(), traffic.back().get());
            },
            std::move(carry), address);
        check = std::make_unique<CorrectionCheck>(*rig, [this](size_t m) -> const Traffic& { return T(m); });
    }
    void OnHub(uint32_t dropPercent = 0) {
        hub.SetFaults({dropPercent, 0, 0, 0});
        MakeRig([this] { return hub.CreateEndpoint(); }, [this] { hub.Step(); }, "hub");
    }
    void OnEnet() {
        MakeRig([] { return std::make_unique<platform::net::EnetTransport>(); },
                EnetCarry(), "127.0.0.1");
    }

    // Every machine plays its script of the three above, or `every` when given.
    void Begin(int32_t players, int32_t mission, const char* every = nullptr) {
        ASSERT_TRUE(rig->Gather(players, mission)) << rig->GetError();
        // The host's own client peer has a transport too, which carries nothing.
        ASSERT_EQ(traffic.size(), size_t(players) + 1);
        CConfig config(".");
        config.Load();
        const char* texts[] = {kHostScript, kClientScript, kWalkerScript};
        scripts.resize(size_t(players));
        for (int32_t i = 0; i < players; ++i) {
            std::string error;
            ASSERT_TRUE(scripts[size_t(i)].Parse(every ? every : texts[i < 2 ? i : 2], config.GetSettings()->keys, error)) << error;
            rig->At(size_t(i))->script = &scripts[size_t(i)];
        }
        ASSERT_TRUE(rig->Start()) << rig->GetError();
        for (auto& t : traffic) t->sent.clear(), t->received.clear();
    }

    // The traffic of a machine.
    Traffic& T(size_t machine) const { return *traffic[machine == 0 ? 0 : machine + 1]; }
    CBattleWorld& World(size_t machine) { return *rig->At(machine)->World(); }
    int32_t OwnUnit(size_t machine) { return World(machine).GetPlayerUnitIndex(); }

    void Step() {
        frame = rig->GetFrame();
        // The sample mission's enemies are far off: hits on the host's side, a unit in turn,
        // make the durabilities move.
        if (wear && frame % 97 == 50) {
            CUnit* hit = World(0).GetUnitAt(frame / 97 % World(0).GetUnitCount());
            if (hit->GetDurability() > 100) hit->SetDurability(hit->GetDurability() - 37);
        }
        rig->Step();
        check->Record(frame);
    }

    // Steps, checking every correction a machine takes (CorrectionCheck). Returns the number
    // of checks made.
    int32_t RunChecked(int32_t steps) {
        int32_t checks = 0;
        for (int32_t n = 0; n < steps; ++n) {
            Step();
            checks += check->Check(frame);
        }
        for (const std::string& fault : check->GetFaults()) ADD_FAILURE() << fault;
        largest = check->GetLargest();
        return checks;
    }

    platform::net::MemoryHub hub{11};
    int32_t frame = 0;
    std::vector<std::unique_ptr<Traffic>> traffic;
    std::vector<CInputScript> scripts;
    std::unique_ptr<CNetBattleRig> rig;
    std::unique_ptr<CorrectionCheck> check;
    float largest = 0.0f;
    bool wear = false;
};


TEST_F(NetBattle, InputStatesAndDurabilitiesReachEveryPlayer) {
    OnHub();
    Begin(3, 0);
    const int32_t units = World(0).GetUnitCount();
    // Client 1 holds forward from its first frame: its input reaches the host within one pump
    // and drives the host's copy of its machine; the other client has it one relay later.
    const size_t seat = 1;
    CSquadMember* onHost = World(0).GetMember(World(seat).GetPlayerSquadIndex(), World(seat).GetPlayerSlot());
    ASSERT_NE(onHost, nullptr);
    EXPECT_EQ(onHost->GetController()->GetKind(), kControllerRemote);
    const auto sentInput = [&] {
        return std::any_of(T(1).sent.begin(), T(1).sent.end(), [](const auto& e) { return e.message.id == kMsgInput; });
    };
    for (int32_t n = 0; n < 3 && !sentInput(); ++n) Step();
    ASSERT_TRUE(sentInput());

    EXPECT_EQ(onHost->GetUnit()->GetControl().Forward, 0.0f);
    Step();  // the host pumps it into the remote controller, and steps
    EXPECT_GT(onHost->GetUnit()->GetControl().Forward, 0.0f);
    CSquadMember* onOther = World(2).GetMember(World(seat).GetPlayerSquadIndex(), World(seat).GetPlayerSlot());
    Step();
    EXPECT_GT(onOther->GetUnit()->GetControl().Forward, 0.0f);
    const int32_t relayedToSender = int32_t(std::count_if(T(1).received.begin(), T(1).received.end(),
                                                          [](const auto& e) { return e.message.id == kMsgRelayedInput; }));
    EXPECT_GT(relayedToSender, 0) << "the host's and client 2's input reach client 1";

    for (int32_t n = 0; n < 92; ++n) Step();
    // Every 30 frames each client gets one message of unit states, holding every squad
    // member's machine but its own, and one durability message per unit.
    for (size_t m = 1; m <= 2; ++m) {
        std::vector<int32_t> stateFrames;
        int32_t durabilities = 0;
        for (const auto& e : T(m).received) {
            if (e.message.id == kMsgDurability) ++durabilities;
            if (e.message.id != kMsgUnitStates) continue;
            stateFrames.push_back(e.frame);
            std::set<int32_t> named;
            for (const NetUnitState& s : e.message.states) named.insert(s.UnitIndex);
            EXPECT_EQ(named.count(OwnUnit(m)), 0u);
            EXPECT_EQ(named.count(OwnUnit(m == 1 ? 2 : 1)), 1u);
            EXPECT_EQ(named.count(OwnUnit(0)), 1u);
        }
        EXPECT_EQ(stateFrames, (std::vector<int32_t>{31, 61, 91})) << "machine " << m;
        EXPECT_EQ(durabilities, 3 * units);
    }
}

TEST_F(NetBattle, EveryMachineStartsTheMissionTheHostChose) {
    // The rig's missions 0 to 3: the co-operative ones, then the versus ones.
    const struct {
        int32_t rigMission, gameMode, index;
    } cases[] = {{1, kMissionCooperative, 1}, {2, kMissionVersus, 0}, {3, kMissionVersus, 1}};
    for (const auto& c : cases) {
        traffic.clear();
        OnHub();
        Begin(3, c.rigMission);
        const CMissionMgr list(nullptr, nullptr, nullptr, ".");
        MissionListRecord record{};
        ASSERT_TRUE(list.GetMissionListEntry(c.gameMode, c.index, &record));
        for (size_t m = 0; m < rig->GetCount(); ++m) {
            // A client knows the mission only from the session it found.
            const SessionAppData& session = rig->At(m)->net->GetSessionData();
            EXPECT_EQ(session.mode, c.gameMode) << "machine " << m;
            EXPECT_EQ(session.mission, c.index) << "machine " << m;
            const std::string path = World(m).GetMissionData()->GetPath();
            EXPECT_TRUE(path.ends_with(record.MissionFile)) << "machine " << m << ": " << path;
            // Every seat has a machine: Hound 1 keeps the player data's machine number.
            EXPECT_GE(OwnUnit(m), 0) << "machine " << m << " has no machine of its own";
        }
        for (int32_t n = 0; n < 31; ++n) Step();
        EXPECT_EQ(World(1).GetFrame(), World(0).GetFrame());
        rig.reset();
    }
}

// No flow of the host sends 2007; a client that is sent one takes the targets it names for
// computer-driven machines, and none for its own machine or naming no unit.
TEST_F(NetBattle, ClientsTakeTheTargetsA2007NamesForComputerDrivenMachinesOnly) {
    OnHub();
    Begin(2, 1);  // the co-operative mission whose enemies soon come within reach
    std::vector<int32_t> computer;  // unit indexes
    for (CSquad* squad = World(0).GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        for (int32_t slot = 0; slot < 4; ++slot) {
            const CSquadMember* member = squad->GetMember(slot);
            if (member && member->GetUnit() && member->GetController() && member->GetController()->GetKind() == kControllerAi)
                computer.push_back(World(0).GetUnitIndex(member->GetUnit()));
        }
    }
    ASSERT_FALSE(computer.empty());
    const auto targetOf = [](const CBattleWorld& w, int32_t unit) {
        const CUnit* target = w.GetUnitAt(unit)->GetTarget();
        return target ? w.GetUnitIndex(target) : -1;
    };
    for (int32_t n = 0; n < 60; ++n) Step();
    // The client takes what it is sent when it next pumps, before its own step (where its own
    // computer may choose again).
    const auto send = [&](const GameMessage& message) {
        const std::vector<uint8_t> bytes = EncodeGameMessage(message);
        rig->At(0)->net->GetServer()->GetEngineServer()->Send(rig->At(1)->Id(), bytes.data(), bytes.size());
        hub.Step();
        rig->At(1)->net->GetClient()->GetEngineClient()->Pump();
    };
    GameMessage targets = MakeMessage(kMsgAiTargets);
    const int32_t chosen = targetOf(World(1), computer[0]) == OwnUnit(0) ? OwnUnit(1) : OwnUnit(0);
    targets.aiTargets = {NetAiTarget{computer[0], chosen}};
    send(targets);
    EXPECT_EQ(targetOf(World(1), computer[0]), chosen);
    // Only the computer's machines: the client's own target is its own player's.
    GameMessage hostile = MakeMessage(kMsgAiTargets);
    hostile.aiTargets = {NetAiTarget{OwnUnit(1), OwnUnit(0)}, NetAiTarget{computer[0], World(1).GetUnitCount()}};
    const int32_t before = targetOf(World(1), computer[0]), ownBefore = targetOf(World(1), OwnUnit(1));
    send(hostile);
    EXPECT_EQ(targetOf(World(1), OwnUnit(1)), ownBefore);
    EXPECT_EQ(targetOf(World(1), computer[0]), before);
}

// The host's report of computer-driven targets names every live computer-driven machine whose
// target is not the one last reported for it (none is), and leaves that as it was: the same
// report again names the same targets.
TEST_F(NetBattle, AReportOfComputerTargetsNamesEveryTargetNotLastReportedAndChangesNone) {
    OnHub();
    Begin(2, 1);  // the co-operative mission whose enemies soon come within reach
    std::vector<NetAiTarget> expected;
    int32_t idle = 0;  // computer-driven machines without a target, left out
    for (int32_t n = 0; n < 1800 && (expected.empty() || idle == 0); ++n) {
        Step();
        expected.clear();
        idle = 0;
        for (CSquad* squad = World(0).GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
            for (int32_t slot = 0; slot < 4; ++slot) {
                const CSquadMember* member = squad->GetMember(slot);
                const CUnit* unit = member ? member->GetUnit() : nullptr;
                if (!unit || !unit->IsAlive() || !member->GetController() || member->GetController()->GetKind() != kControllerAi) continue;
                if (unit->GetTarget() == nullptr) {
                    ++idle;
                    continue;
                }
                expected.push_back({World(0).GetUnitIndex(unit), World(0).GetUnitIndex(unit->GetTarget())});
            }
        }
    }
    ASSERT_FALSE(expected.empty()) << "no computer-driven machine took a target";
    EXPECT_GT(idle, 0) << "the report was not seen to leave out a machine without a target";
    const uint32_t client = rig->At(1)->Id();
    for (const char* report : {"the first report", "the same report again"}) {
        SCOPED_TRACE(report);
        T(0).sent.clear();
        rig->At(0)->net->GetServer()->SendAiTargets(frame);
        std::vector<const GameMessage*> reports;
        for (const Traffic::Entry& entry : T(0).sent)
            if (entry.message.id == kMsgAiTargets && entry.to == client) reports.push_back(&entry.message);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0]->frame, uint32_t(frame));
        ASSERT_EQ(reports[0]->aiTargets.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(reports[0]->aiTargets[i].unit, expected[i].unit) << i;
            EXPECT_EQ(reports[0]->aiTargets[i].target, expected[i].target) << i;
        }
    }
}

TEST_F(NetBattle, BattleChatReachesASideOrASquadAndNoSenderCanBeForged) {
    OnHub();
    Begin(4, 2);  // versus: the host and client 2 in Fox, clients 1 and 3 in Hound
    const CSquad* fox = World(0).GetPlayerMember()->GetSquad();
    const CSquad* hound = World(1).GetPlayerMember()->GetSquad();
    ASSERT_NE(fox, hound);
    ASSERT_NE(fox->GetCountry(), hound->GetCountry());
    const auto heard = [&](size_t m, const std::string& text) {
        for (const ChatEntry* e = rig->At(m)->net->GetSession()->GetChatList()->first; e; e = e->next)
            if (text == e->text) return true;
        return false;
    };
    const struct {
        size_t from;
        int32_t mode, group;
        std::set<size_t> reached;  // empty: a group naming no squad reaches nobody and is not refused
    } cases[] = {
        {0, 2, hound->GetIndex(), {1, 3}},   {1, 2, fox->GetIndex(), {0, 2}},   {2, 1, hound->GetCountry(), {1, 3}},
        {3, 1, fox->GetCountry(), {0, 2}},   {1, 2, hound->GetIndex(), {1, 3}}, {1, 0, 0, {0, 1, 2, 3}},
        {1, 2, 99, {}},                       {3, 1, 77, {}},
    };
    const CNetServer& host = *rig->At(0)->net->GetServer();
    int32_t line = 0;
    for (const auto& c : cases) {
        const std::string text = "line " + std::to_string(++line);
        const uint32_t sender = rig->At(c.from)->Id();
        const int32_t refused = host.GetRefusedCount(sender);
        rig->At(c.from)->net->SendChat(c.mode, c.group, text.c_str());
        for (int32_t n = 0; n < 3; ++n) Step();
        for (size_t m = 0; m < 4; ++m) EXPECT_EQ(heard(m, text), c.reached.count(m) == 1) << text << " machine " << m;
        if (c.from != 0) { EXPECT_EQ(host.GetRefusedCount(sender), refused) << text; }
    }
    // A client cannot pass a line off as another player's: a chat line is the host's to send.
    const std::vector<uint8_t> forged = EncodeChatMsg(rig->At(3)->Id(), "forged");
    const int32_t refused = host.GetRefusedCount(rig->At(1)->Id());
    rig->At(1)->net->GetClient()->GetEngineClient()->Send(forged.data(), forged.size());
    for (int32_t n = 0; n < 3; ++n) Step();
    for (size_t m = 0; m < 4; ++m) EXPECT_FALSE(heard(m, "forged")) << "machine " << m;
    EXPECT_EQ(host.GetRefusedCount(rig->At(1)->Id()), refused + 1);

    // The voice goes by the same groups, to the remote players among them only.
    const auto voice = [&](size_t m, int32_t mode, int32_t group) {
        uint32_t ids[8] = {};
        const int32_t n = GroupRemotePlayers(World(m), *rig->At(m)->net->GetSession(), mode, group, ids, 8);
        return std::set<uint32_t>(ids, ids + n);
    };
    EXPECT_EQ(voice(2, 2, hound->GetIndex()), (std::set<uint32_t>{rig->At(1)->Id(), rig->At(3)->Id()}));
    EXPECT_EQ(voice(2, 1, fox->GetCountry()), (std::set<uint32_t>{rig->At(0)->Id()})) << "not client 2 itself";
    EXPECT_EQ(voice(0, 1, fox->GetCountry()), (std::set<uint32_t>{rig->At(2)->Id()}));
    EXPECT_EQ(voice(2, 2, 99), (std::set<uint32_t>{})) << "no such squad";
    EXPECT_EQ(voice(2, 3, fox->GetIndex()), (std::set<uint32_t>{})) << "no such mode";
    EXPECT_TRUE(rig->At(2)->net->SetVoiceTarget(2, 99)) << "a client goes on with no ids";
    EXPECT_TRUE(rig->At(0)->net->SetVoiceTarget(1, 77)) << "and so does the host";
    EXPECT_TRUE(rig->At(2)->net->SetVoiceTarget(2, hound->GetIndex()));
}

TEST_F(NetBattle, AClientLeavingMidBattleLeavesItsMachineStillAndTheBattleGoesOn) {
    OnHub();
    Begin(3, 0);
    for (int32_t n = 0; n < 40; ++n) Step();
    const int32_t squad = World(2).GetPlayerSquadIndex(), slot = World(2).GetPlayerSlot();
    const int32_t unit = OwnUnit(2);
    rig->Leave(2);
    for (int32_t n = 0; n < 3; ++n) Step();
    // The host and the remaining client both let the departed player's machine go still.
    for (size_t m : {size_t(0), size_t(1)}) {
        const CSquadMember* member = World(m).GetMember(squad, slot);
        EXPECT_EQ(member->GetController()->GetKind(), kControllerInert) << "machine " << m;
        EXPECT_EQ(member->GetUnit()->GetControl().Forward, 0.0f);
    }
    const CVector3 stopped = World(0).GetUnitAt(unit)->GetPosition();
    const size_t before = T(1).received.size();
    for (int32_t n = 0; n < 60; ++n) Step();
    EXPECT_EQ(World(0).GetFrame(), World(1).GetFrame());
    EXPECT_GT(T(1).received.size(), before) << "the battle goes on for the others";
    EXPECT_LT(Distance(World(0).GetUnitAt(unit)->GetPosition(), stopped), 1.0f);
}

TEST_F(NetBattle, ADepartedPlayersMachineKeepsItsDurabilityAndItsCrewOnEveryMachine) {
    // The machines hand a departed player's machine to nobody, each when it learns of the
    // departure; its crew stays aboard. Giving it the crew skills of nobody again healed it on
    // each machine in its own frame (and scaled it once more): a client showed a durability the
    // host never sent until the next round.
    OnHub();
    Begin(3, 0);
    const int32_t unit = OwnUnit(2);
    const CSquadMember* member = World(0).GetMember(World(2).GetPlayerSquadIndex(), World(2).GetPlayerSlot());
    ASSERT_EQ(member->GetUnit()->GetType(), kUnitPowerLoader);
    ASSERT_EQ(member->GetCountry(), 0) << "a crew whose skills count";
    const auto run = [&](int32_t steps) {
        for (int32_t n = 0; n < steps; ++n) {
            Step();
            check->Check(frame);
        }
    };
    run(40);
    World(0).GetUnitAt(unit)->SetDurability(500);
    run(22);  // the round of frame 60 brings it to the clients
    ASSERT_EQ(World(1).GetUnitAt(unit)->GetDurability(), 500);
    const UnitSpec spec = *World(0).GetUnitAt(unit)->GetParam();
    rig->Leave(2);
    run(40);  // the hand-over on both machines, and the round of frame 90
    for (size_t m : {size_t(0), size_t(1)}) {
        const CSquadMember* left = World(m).GetMember(member->GetSquad()->GetIndex(), member->GetSlot());
        EXPECT_EQ(left->GetController()->GetKind(), kControllerInert) << "machine " << m;
        const CUnit& machine = *World(m).GetUnitAt(unit);
        EXPECT_EQ(machine.GetDurability(), 500) << "machine " << m;
        EXPECT_EQ(machine.GetParam()->MaxDurability, spec.MaxDurability) << "machine " << m;
        EXPECT_EQ(machine.GetParam()->RadarRange, spec.RadarRange) << "machine " << m;
    }
    EXPECT_EQ(check->GetFaults(), std::vector<std::string>{});
}

TEST_F(NetBattle, SpoofedMessagesChangeNothingAndCountAgainstTheSender) {
    OnHub();
    Begin(3, 0);
    rig->At(2)->script = nullptr;  // client 2 keeps still: only a spoof would move its machine
    for (int32_t n = 0; n < 5; ++n) Step();
    CBattleWorld& host = World(0);
    const int32_t own = OwnUnit(1), other = OwnUnit(2), hostUnit = OwnUnit(0);
    const CSquadMember* victim = host.GetMember(World(2).GetPlayerSquadIndex(), World(2).GetPlayerSlot());
    auto input = [](const CBattleWorld& w, uint32_t bits) {
        GameMessage m = MakeMessage(kMsgInput);
        m.input = NetInput{uint8_t(w.GetPlayerSquadIndex()), uint8_t(w.GetPlayerSlot()), 0x646464C8u, bits};
        return m;
    };
    auto state = [](int32_t unit) {
        GameMessage m = MakeMessage(kMsgUnitState);
        NetUnitState s{};
        s.UnitIndex = unit, s.X = 5000.0f, s.Y = 0.0f, s.Z = 5000.0f, s.WeaponSlot = 255;
        m.states.push_back(s);
        return m;
    };
    auto target = [](int32_t unit, int32_t t) {
        GameMessage m = MakeMessage(kMsgTarget);
        m.unit = unit, m.target = t;
        return m;
    };
    GameMessage durability = MakeMessage(kMsgDurability);
    durability.unit = other, durability.durability = 1;
    const struct {
        const char* name;
        GameMessage message;
    } cases[] = {
        {"input for another client's machine", input(World(2), 0xC00)},
        {"input for the host's machine", input(host, 0xC00)},
        {"state of another client's machine", state(other)},
        {"state of the host's machine", state(hostUnit)},
        {"target for another machine", target(other, own)},
        {"own target out of the unit list", target(own, host.GetUnitCount())},
        {"an order", MakeMessage(kMsgOrder, 0, 0, 0)},
        {"a durability", durability},
        {"relayed input", [&] { GameMessage m = input(World(2), 0xC00); m.id = kMsgRelayedInput; return m; }()},
    };
    const uint32_t sender = rig->At(1)->Id();
    int32_t refused = rig->At(0)->net->GetServer()->GetRefusedCount(sender);
    for (const auto& c : cases) {
        const CUnit* victimUnit = victim->GetUnit();
        const CVector3 at = host.GetUnitAt(other)->GetPosition(), hostAt = host.GetUnitAt(hostUnit)->GetPosition();
        const int32_t life = host.GetUnitAt(other)->GetDurability();
        const CUnit* otherTarget = host.GetUnitAt(other)->GetTarget();
        const std::vector<uint8_t> bytes = EncodeGameMessage(c.message);
        rig->At(1)->net->GetClient()->GetEngineClient()->Send(bytes.data(), bytes.size());
        Step();
        Step();
        EXPECT_EQ(rig->At(0)->net->GetServer()->GetRefusedCount(sender), ++refused) << c.name;
        EXPECT_EQ(victimUnit->GetControl().Forward, 0.0f) << c.name;
        EXPECT_LT(Distance(host.GetUnitAt(other)->GetPosition(), at), 1.0f) << c.name;
        EXPECT_LT(Distance(host.GetUnitAt(hostUnit)->GetPosition(), hostAt), 1.0f) << c.name;
        EXPECT_EQ(host.GetUnitAt(other)->GetDurability(), life) << c.name;
        EXPECT_EQ(host.GetUnitAt(other)->GetTarget(), otherTarget) << c.name;
    }
    // None of it was passed on to the other client.
    for (const auto& e : T(2).received) {
        if (e.message.id == kMsgRelayedInput) { EXPECT_NE(e.message.input.bits, 0xC00u); }
        if (e.message.id == kMsgTarget) { EXPECT_NE(e.message.unit, other); }
    }
}

TEST_F(NetBattle, ClientsTrackTheHostOverACooperativeMissionWithoutLoss) {
    OnHub();
    Begin(3, 0);
    wear = true;
    const int32_t checks = RunChecked(3600);
    EXPECT_GT(checks, 100 * World(0).GetUnitCount());
    const auto& host = check->History(0);
    EXPECT_NE(host.begin()->second.durabilities, host.rbegin()->second.durabilities) << "the battle did some damage";
    std::printf("largest distance after a correction: %.4f\n", double(largest));
}

TEST_F(NetBattle, ClientsTrackTheHostAtTheNextCorrectionWithAFifthOfTheCorrectionsLost) {
    OnHub(20);
    Begin(3, 0);
    wear = true;
    const int32_t checks = RunChecked(1800);
    EXPECT_GT(checks, 0);
    std::printf("largest distance after a correction: %.4f\n", double(largest));
}

TEST_F(NetBattle, AStateTakenLatePutsTheMachineAndItsModelWhereItSays) {
    // On a busy machine a state arrives frames after it was sent, and the host's copy of the
    // machine stands elsewhere by then. The state takes the machine's model and axes along, so
    // that its next step walks and collides from where it now stands, not from where it stood
    // (a building beside the old place pushed the machine aside by its half width).
    OnHub();
    Begin(2, 0);
    for (int32_t n = 0; n < 40; ++n) Step();
    CBattleWorld& host = World(0);
    CUnit& unit = *host.GetUnitAt(OwnUnit(1));
    ASSERT_NE(unit.GetModel(), nullptr);
    CVector3 centre;
    unit.GetModel()->GetCenter(&centre);
    const float reach = Distance(centre, unit.GetPosition());
    const CVector3 front = unit.GetFront();
    NetUnitState state = UnitStateOf(host, unit, 0);
    state.X += 20.0f, state.Z -= 10.0f, state.Yaw += 16384;  // and a quarter turn
    state.Y = host.GetMap()->GetGroundHeight(state.X, state.Z);
    ASSERT_TRUE(host.ApplyUnitState(state));
    unit.GetModel()->GetCenter(&centre);
    EXPECT_LE(Distance(centre, unit.GetPosition()), reach + 0.01f) << "the model stayed behind";
    EXPECT_NEAR(front.x * unit.GetFront().x + front.z * unit.GetFront().z, 0.0f, 0.01f) << "the axes kept the old heading";
    const CVector3 at = unit.GetPosition();
    Step();
    EXPECT_LT(Distance(unit.GetPosition(), at), 1.0f) << "one step from where the state put it";
}

TEST_F(NetBattle, APlayersLastStateTakenAfterItLeftIsCheckedAgainstItsOwnMachine) {
    // On a busy machine a player's last state is still on the way when it leaves, and the host
    // takes it frames later. The check compares it with the player's machine as it sent it, not
    // with the host's own copy from before it (which may stand a unit or more away).
    OnHub();
    Begin(3, 0);
    hub.SetFaults({0, 0, 0, 2});
    int32_t checks = 0;
    while (frame < 59) {
        Step();
        checks += check->Check(frame);
    }
    // The host's copy stands well away from the player's machine; client 2 sends its state in
    // frame 60 and leaves after the next.
    CBattleWorld& host = World(0);
    const int32_t unit = OwnUnit(2);
    NetUnitState away = UnitStateOf(host, *host.GetUnitAt(unit), 0);
    away.X += 5.0f;
    away.Y = host.GetMap()->GetGroundHeight(away.X, away.Z);
    ASSERT_TRUE(host.ApplyUnitState(away));
    for (int32_t n = 0; n < 2; ++n) {
        Step();
        checks += check->Check(frame);
    }
    const CVector3 last = World(2).GetUnitAt(unit)->GetPosition();
    rig->Leave(2);
    for (int32_t n = 0; n < 6; ++n) {
        Step();
        checks += check->Check(frame);
    }
    EXPECT_GT(checks, 0);
    EXPECT_LT(Distance(host.GetUnitAt(unit)->GetPosition(), last), 1.0f) << "the host took the last state";
    EXPECT_EQ(check->GetFaults(), std::vector<std::string>{});
}

TEST_F(NetBattle, TwoPlayersOverEnetOnLoopback) {
    OnEnet();
    Begin(2, 0);
    EXPECT_GT(RunChecked(600), 0);
}

// At the game's own pace a client holding every action sends its input in every frame and stays
// in: the host turns out only a player sending faster than any game does. The rig keeps that
// pace, the game's 60 frames a second and a late frame's catching up (a quarter second at most),
// over any second.
TEST_F(NetBattle, AClientHoldingEveryActionOverEnetStaysInAndTracksTheHost) {
    OnEnet();
    Begin(2, 0, kEveryActionScript);
    std::vector<std::chrono::steady_clock::time_point> stepped;
    int32_t checks = 0;
    for (int32_t n = 0; n < 600; ++n) {
        Step();
        checks += check->Check(frame);
        stepped.push_back(std::chrono::steady_clock::now());
    }
    constexpr size_t kMostInASecond = 60 + 15 + 5;
    for (size_t n = kMostInASecond; n < stepped.size(); ++n) {
        ASSERT_GE(stepped[n] - stepped[n - kMostInASecond], std::chrono::seconds(1)) << "the rig ran faster than the game at step " << n;
    }
    const size_t inputs = size_t(std::count_if(T(1).sent.begin(), T(1).sent.end(), [](const Traffic::Entry& e) {
        return e.message.id == kMsgInput;
    }));
    EXPECT_GE(inputs, 590u) << "the client sent its input in every frame";
    EXPECT_EQ(rig->At(0)->net->GetPlayerList()->count, 2) << "the host turned the client out";
    EXPECT_GT(checks, 0);
    for (const std::string& fault : check->GetFaults()) ADD_FAILURE() << fault;
    EXPECT_LE(check->GetLargest(), CorrectionCheck::kNear);
    EXPECT_LE(rig->LargestGap(), CorrectionCheck::kNear);
}

TEST_F(NetBattle, EightPlayersOverEnetOnLoopback) {
    OnEnet();
    Begin(8, 2);
    EXPECT_GT(RunChecked(300), 0);
}

}  // namespace
