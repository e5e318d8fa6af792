// The mission script engine on a hand-built world: timers, rules, area, strength, detection
// and unit-event triggers, member selection, the objective panel and terms that name nothing.
#include "BattleTestSupport.h"

#include "engine/core/RefList.h"
#include "game/battle/BuildingObject.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionScriptBuilder.h"
#include "game/battle/MissionScriptEngine.h"
#include "game/interface/ConsoleSystem.h"
#include "platform/encoding/Encoding.h"

using namespace script;

namespace {

// Addresses the squad channel, so the player's recording controller gets the message when the
// engine sends it. The param tells the messages of one test apart.
CMessage Code(int32_t code, int32_t param = 0) {
    CMessage message;
    message.Code = code;
    message.Destination = kChannelSquad;
    message.Param = param;
    return message;
}

// Messages fill the rule's slots from 0 in the order given; the remaining slots keep the default
// message. With no conditions the rule holds at its first pass.
ScriptRule MakeRule(Terms conditions, Terms effects, std::initializer_list<CMessage> messages = {}) {
    ScriptRule rule;
    rule.Conditions = std::move(conditions);
    rule.Effects = std::move(effects);
    int i = 0;
    for (const CMessage& m : messages) rule.Messages[i++] = m;
    return rule;
}

// The engine is run directly here, with the frame number passed by the test, so it can be stepped
// without updating the world. The player's squad has index 0 and the enemy's index 1, which the
// triggers below rely on.
class ScriptTest : public WorldTest {
protected:
    ScriptTest() {
        player = AddSquad(0, 0);
        listener = new RecordingController(&world, kControllerPlayer);
        // The controller must be in place before SetupMission, which looks for the player by it.
        player->GetMember(0)->AttachController(listener);
        playerUnit = AddUnit(player->GetMember(0), 0);
        enemy = AddSquad(1, 1);
        world.SetupMission(nullptr);  // finds the player; default squads come after these
        // Effects on objectives reach the panel through the world's console.
        world.SetConsole(&console);
    }

    // The engine works on these tables and not on a copy: arming a timer changes its Frame here,
    // where the tests read it. A new Start sets every state back to its initial value.
    void Start() { engine.Start(&tables); }
    // Passes for frames first..last.
    void RunFrames(uint32_t first, uint32_t last) {
        // Both ends are included, so RunFrames(2, 5) makes four passes.
        for (uint32_t frame = first; frame <= last; ++frame) engine.Run(world, frame);
    }
    // Params of the orders of `code` the player's controller has received.
    std::vector<int32_t> Received(int32_t code) const {
        // Keeps the order of arrival, so a comparison checks the sequence as well as the content.
        std::vector<int32_t> params;
        for (const CMessage& m : listener->orders)
            if (m.Code == code) params.push_back(m.Param);
        return params;
    }
    int32_t State(ScriptTable table, int32_t index) const { return engine.GetState(table, index); }

    MissionScriptTables tables;
    CMissionScriptEngine engine;
    ConsoleSystem console{&world, ""};
    CSquad* player = nullptr;
    CSquad* enemy = nullptr;
    RecordingController* listener = nullptr;
    FakeUnit* playerUnit = nullptr;
};

// A timer armed from the start fires at this frame as it stands. One armed later by a rule has the
// current frame added first, so the value then acts as a delay.
TimerTrigger Timer(uint32_t frame, int32_t param, int32_t state = kScriptArmed) {
    TimerTrigger timer;
    timer.InitialState = state;
    timer.Frame = frame;
    timer.Message = Code(kMsgRadio, param);
    return timer;
}

// The numbers are the raw states: 0 armed, 1 dormant, 2 an armed rule, 3 fired. Rules start at 2
// without having an initial state of their own.
TEST_F(ScriptTest, StartTakesInitialStatesAndRulesStartArmed) {
    tables.Primary.resize(2);
    tables.Primary[1].InitialState = kScriptDormant;
    tables.Timers = {Timer(5, 0, kScriptDormant)};
    tables.Rules.resize(3);
    tables.UnitEvents.resize(1);
    tables.UnitEvents[0].Events[4].InitialState = kScriptDormant;
    Start();
    EXPECT_EQ(State(kTablePrimary, 0), 0);
    EXPECT_EQ(State(kTablePrimary, 1), 1);
    EXPECT_EQ(State(kTableTimers, 0), 1);
    EXPECT_EQ(engine.GetStates(kTableRules).size(), 3u);
    EXPECT_EQ(State(kTableRules, 2), 2);
    // Unit events are addressed across all sets with 16 to a set, so index 4 is event 4 of set 0.
    EXPECT_EQ(State(kTableUnitEvents, 4), 1);
    // An index outside a table reads as -1, here because the table is empty.
    EXPECT_EQ(State(kTableStrength, 0), -1);
    engine.Release();
    EXPECT_TRUE(engine.GetPrimaryStates().empty());
    // After Release a pass is still allowed; it reports true and sends nothing.
    EXPECT_TRUE(engine.Run(world, 10));
    EXPECT_TRUE(listener->orders.empty());
}

TEST_F(ScriptTest, TimersFireAtTheirFrameAndRulesArmThemRelativeToNow) {
    // T2 at 20 lets R2 wake the spare entry; R0 then arms T1 (one pass later, being earlier);
    // R1 re-arms T1 once it has fired.
    tables.Timers = {Timer(1, 10), Timer(100, 11, kScriptDormant), Timer(20, 12)};
    tables.Spare.resize(1);
    tables.Spare[0].InitialState = kScriptDormant;
    // The order of these rules sets the timing. The rule waiting for the spare entry comes before
    // the one that wakes it, so it has already been tested when the entry changes and has to wait
    // for the next pass.
    tables.Rules = {MakeRule(Is(kTableSpare, {0}, 0), Set(kTableTimers, {1}, 0)),
                    MakeRule(Is(kTableTimers, {1}, kScriptFired), Set(kTableTimers, {1}, 0)),
                    MakeRule(Is(kTableTimers, {2}, kScriptFired), Set(kTableSpare, {0}, 0))};
    Start();
    engine.Run(world, 0);
    EXPECT_TRUE(Received(kMsgRadio).empty());
    engine.Run(world, 1);
    EXPECT_EQ(Received(kMsgRadio), std::vector<int32_t>{10});
    EXPECT_EQ(State(kTableTimers, 0), kScriptFired);
    // Timer 2 fires in pass 20, after the rules were tested. Pass 21 is the first in which a rule
    // sees it, and that pass wakes the spare entry but does not yet arm timer 1.
    RunFrames(2, 21);
    EXPECT_EQ(State(kTableSpare, 0), kScriptArmed);
    EXPECT_EQ(State(kTableTimers, 1), kScriptDormant);
    RunFrames(22, 22);
    EXPECT_EQ(State(kTableTimers, 1), kScriptArmed);
    // Armed in pass 22 with a delay of 100: 100 + 22 = 122.
    EXPECT_EQ(tables.Timers[1].Frame, 122u);
    RunFrames(23, 121);
    EXPECT_EQ(Received(kMsgRadio), (std::vector<int32_t>{10, 12}));
    RunFrames(122, 122);
    EXPECT_EQ(Received(kMsgRadio), (std::vector<int32_t>{10, 12, 11}));
    RunFrames(123, 123);
    // The addition works on the value already changed: 122 + 123 = 245, not 100 + 123.
    EXPECT_EQ(tables.Timers[1].Frame, 245u);
    EXPECT_EQ(State(kTableTimers, 1), kScriptArmed);
}

TEST_F(ScriptTest, RulesTestInOrderAndActAtOnce) {
    tables.Primary.resize(2);
    tables.Secondary.resize(1);
    tables.Secondary[0].InitialState = kScriptDormant;
    // One pass runs nearly the whole chain. The first rule has no conditions and sets primary 0 to
    // fired; the second sees that at once and arms the secondary; the last sees the second as
    // fired and makes primary 1 dormant. The third needs both primaries fired and so stays armed.
    tables.Rules = {
        MakeRule({}, Set(kTablePrimary, {0}, kScriptFired), {Code(kMsgPrimaryAchieved, 0)}),
        MakeRule(Is(kTablePrimary, {0}, kScriptFired), Set(kTableSecondary, {0}, 0),
                 {Code(kMsgRadio, 1), Code(kMsgNone), Code(-1, 2)}),
        MakeRule(Is(kTablePrimary, {0, 1}, kScriptFired), {}, {Code(kMsgRadio, 9)}),  // P1 never 3
        MakeRule(Is(kTableRules, {1}, kScriptFired), Set(kTablePrimary, {1}, 1) + Terms{{kTablePrimary, 0, 7}}),
    };
    // The panel takes its lines from the initial states, so the dormant secondary starts out
    // hidden. It must be filled before the pass whose effects change those lines.
    CMissionScriptEngine::FillObjectivePanel(tables, console.GetObjectivePanel());
    const CObjectivePanel* panel = console.GetObjectivePanel();
    EXPECT_EQ(panel->GetSecondary(0)->State, kLineHidden);
    Start();
    engine.Run(world, 1);
    EXPECT_EQ(Received(kMsgPrimaryAchieved), std::vector<int32_t>{0});
    EXPECT_EQ(Received(kMsgRadio), std::vector<int32_t>{1});  // code 0 dropped, negative not sent
    EXPECT_EQ(State(kTableRules, 0), kScriptFired);
    // A rule whose conditions fail keeps its armed state and is tested again in later passes.
    EXPECT_EQ(State(kTableRules, 2), kScriptRuleArmed);
    EXPECT_EQ(State(kTableRules, 3), kScriptFired);
    // State 3 leaves the panel line; the hidden secondary is shown; an unknown value does nothing.
    EXPECT_EQ(panel->GetPrimary(0)->State, kLineShown);
    EXPECT_EQ(State(kTablePrimary, 0), kScriptFired);
    EXPECT_EQ(panel->GetSecondary(0)->State, kLineShown);
    // The value 1 hides the line again, while the second term of that rule, with the unknown value
    // 7, leaves primary 0 at fired.
    EXPECT_EQ(State(kTablePrimary, 1), kScriptDormant);
    EXPECT_EQ(panel->GetPrimary(1)->State, kLineHidden);
    // Cleared so that the check after the later passes sees new orders alone.
    listener->orders.clear();
    RunFrames(2, 5);
    EXPECT_TRUE(listener->orders.empty());  // every rule runs once
}

TEST_F(ScriptTest, ObjectivePanelLinesFromTheTables) {
    CMissionData dataWithFour;
    {
        MissionScriptBuilder b(dataWithFour);
        // The third argument marks the objective as hidden at the start, here for index 1 alone.
        for (int i = 0; i < 4; ++i) b.Primary("目標", 10, i == 1);
        b.Secondary("副目標", 10);
    }
    CMissionScriptEngine::FillObjectivePanel(dataWithFour.Script(), console.GetObjectivePanel());
    const CObjectivePanel* panel = console.GetObjectivePanel();
    // The panel puts PT: before a primary text and ST: before a secondary one; the tables were
    // given the text without them.
    EXPECT_STREQ(panel->GetPrimary(0)->Text, SJIS("PT:目標"));
    EXPECT_EQ(panel->GetPrimary(0)->State, kLineShown);
    EXPECT_EQ(panel->GetPrimary(1)->State, kLineHidden);
    EXPECT_STREQ(panel->GetSecondary(0)->Text, SJIS("ST:副目標"));
    // A line without an entry is empty, which is a different state from an entry that is hidden.
    EXPECT_EQ(panel->GetSecondary(1)->State, kLineEmpty);
}

// For a rectangle the values are MinX, MaxX, MaxZ, MinZ; for a circle they are centre x, centre z
// and radius, and the fourth is not used. Mode 0 asks for members inside and any other mode for
// members outside. Squad 1 is the enemy.
AreaTrigger Area(int32_t shape, int32_t mode, int32_t members, std::initializer_list<float> area, int32_t squad = 1) {
    AreaTrigger trigger;
    trigger.Shape = shape;
    trigger.Mode = mode;
    trigger.Members = members;
    trigger.Squad = squad;
    std::copy(area.begin(), area.end(), trigger.Area);
    trigger.Message = Code(kMsgRadio, 7);
    return trigger;
}

// Enemy members 0 and 1 stand at (10, 10) and (30, 10); slots 2 and 3 have no unit.
TEST_F(ScriptTest, AreaTriggersByShapeModeAndMembers) {
    AddUnit(enemy->GetMember(0), 1)->SetPosition(10, 0, 10);
    AddUnit(enemy->GetMember(1), 1)->SetPosition(30, 0, 10);
    const int32_t empty = AddSquad(1, 1)->GetIndex();  // no units
    const std::initializer_list<float> rect = {0, 20, 20, 0};  // MinX, MaxX, MaxZ, MinZ
    // Member 0 stands at x = 10, exactly on MinX. The borders do not belong to the area, so it
    // counts as outside.
    const std::initializer_list<float> edge = {10, 40, 20, 0};  // member 0 on the MinX edge
    // The low bits of Members name the slots, and all named slots must fulfil the mode; a slot
    // without a unit counts as outside. "All" and "any" look at slots with a unit, so in a squad
    // with none "all" holds and "any" does not. In the circle cases both members are 10 from the
    // centre (20, 10): radius 10.5 holds them, radius 10 does not.
    const struct {
        const char* what;
        AreaTrigger trigger;
        bool fires;
    } cases[] = {
        {"slot 0 inside", Area(kAreaRect, 0, 0b0001, rect), true},
        {"slots 0 and 1 inside", Area(kAreaRect, 0, 0b0011, rect), false},
        {"slot 1 outside", Area(kAreaRect, 1, 0b0010, rect), true},
        {"slot 2 has no unit: not inside", Area(kAreaRect, 0, 0b0100, rect), false},
        {"slot 2 has no unit: outside", Area(kAreaRect, 1, 0b0100, rect), true},
        {"mask 0 fires at once", Area(kAreaRect, 0, 0, rect), true},
        {"all with a unit inside", Area(kAreaRect, 0, kMembersAll, rect), false},
        {"any with a unit inside", Area(kAreaRect, 0, kMembersAny, rect), true},
        {"any outside", Area(kAreaRect, 7, kMembersAny | 3, rect), true},
        {"64 never", Area(kAreaRect, 1, 64, rect), false},
        {"negative never", Area(kAreaRect, 1, -1, rect), false},
        {"on the edge is not inside", Area(kAreaRect, 0, 0b0001, edge), false},
        {"on the edge is outside", Area(kAreaRect, 1, 0b0001, edge), true},
        {"circle holds both", Area(kAreaCircle, 0, kMembersAll, {20, 10, 10.5f, 0}), true},
        {"circle edge is outside", Area(kAreaCircle, 1, 0b0011, {20, 10, 10, 0}), true},
        {"other shape: nobody inside", Area(2, 0, kMembersAny, {-1e9f, 1e9f, 1e9f, -1e9f}), false},
        {"other shape: everybody outside", Area(2, 1, 0b0011, rect), true},
        {"no such squad", Area(kAreaRect, 0, 0, rect, 99), false},
        {"no unit at all: all fires", Area(kAreaRect, 0, kMembersAll, rect, empty), true},
        {"no unit at all: any never", Area(kAreaRect, 0, kMembersAny, rect, empty), false},
    };
    for (const auto& c : cases) {
        tables.Areas = {c.trigger};
        // Restarting arms the trigger again for each case. The listener lives on through all of
        // them, so its orders are cleared separately.
        Start();
        listener->orders.clear();
        engine.Run(world, 1);
        // State and message are checked together: a trigger that fires sends once, one that stays
        // armed sends nothing.
        EXPECT_EQ(State(kTableAreas, 0), c.fires ? kScriptFired : kScriptArmed) << c.what;
        EXPECT_EQ(Received(kMsgRadio).size(), c.fires ? 1u : 0u) << c.what;
    }
}

TEST_F(ScriptTest, StrengthTriggersOnLifeRatio) {
    FakeUnit* a = AddUnit(enemy->GetMember(0), 1);
    // Slot 1 is left empty between the two units, for the case that names it alone.
    FakeUnit* b = AddUnit(enemy->GetMember(2), 1);
    StrengthTrigger trigger;
    trigger.Squad = 1;
    trigger.Message = Code(kMsgRadio, 3);
    // A trigger fires when the ratio of life left is at or below the threshold: 50 of 100 meets
    // 0.5, while 1 of 100 is still above 0. An empty slot never counts as weak, even at threshold
    // 1, unlike in the area triggers, where it passes as outside.
    const struct {
        const char* what;
        int32_t members;
        float threshold;
        int32_t durabilityA, durabilityB;
        bool fires;
    } cases[] = {
        {"threshold 0 waits for destruction", 0b0001, 0.0f, 1, 100, false},
        {"destroyed", 0b0001, 0.0f, 0, 100, true},
        {"at the threshold", 0b0001, 0.5f, 50, 100, true},
        {"all with a unit", kMembersAll, 0.0f, 0, 1, false},
        {"all destroyed", kMembersAll, 0.0f, 0, 0, true},
        {"any destroyed", kMembersAny, 0.0f, 100, 0, true},
        {"an empty slot is never weak", 0b0010, 1.0f, 0, 0, false},
        {"64 never", 64, 1.0f, 0, 0, false},
    };
    for (const auto& c : cases) {
        trigger.Members = c.members;
        trigger.Threshold = c.threshold;
        tables.Strength = {trigger};
        // Both durabilities are set anew in each case, as the units are shared and an earlier case
        // may have left them at 0.
        a->SetDurability(c.durabilityA);
        b->SetDurability(c.durabilityB);
        Start();
        engine.Run(world, 1);
        EXPECT_EQ(State(kTableStrength, 0), c.fires ? kScriptFired : kScriptArmed) << c.what;
    }
}

TEST_F(ScriptTest, MapObjectStrengthCountsStandingDestructibleObjects) {
    CRefList objects;
    // Adds one map object to the list; damage 1 stands for a destroyed object and 0 for an intact
    // one.
    auto place = [&](bool destructible, float damage) {
        MapObjectPlacement placement;
        placement.Destructible = destructible ? 1 : 0;
        placement.Damage = damage;
        objects.AddTail(new CBuildingObject(placement, nullptr));
    };
    auto first = [&] { return static_cast<const CBuildingObject*>(objects.GetHead()); };
    // The fraction is -1 when there is nothing to count, which keeps "no objects" apart from 0,
    // all destroyed.
    EXPECT_EQ(CMissionScriptEngine::StandingFraction(nullptr), -1.0f);
    place(false, 1.0f);
    EXPECT_EQ(CMissionScriptEngine::StandingFraction(first()), -1.0f);  // nothing destructible
    for (int i = 0; i < 10; ++i) place(true, i == 0 ? 1.0f : 0.0f);
    // Eleven objects are in the list but the first is not destructible and does not count. Of the
    // other ten one is destroyed, which leaves 9 / 10.
    EXPECT_FLOAT_EQ(CMissionScriptEngine::StandingFraction(first()), 0.9f);
    objects.ReleaseAll();

    // Without a map there is no fraction: the trigger stays armed and never sends.
    StrengthTrigger trigger;
    trigger.Members = kMembersMapObjects;
    // With threshold 1 every real fraction would fire the trigger. Staying armed therefore shows
    // that the missing fraction is not compared as if it were a low value.
    trigger.Threshold = 1.0f;
    trigger.Squad = 9;
    trigger.Message = Code(kMsgRadio, 1);
    tables.Strength = {trigger};
    Start();
    RunFrames(1, 3);
    EXPECT_EQ(State(kTableStrength, 0), kScriptArmed);
    EXPECT_TRUE(listener->orders.empty());
}

TEST_F(ScriptTest, DetectionByScanAndByEnemyTargets) {
    FakeUnit* scanned = AddUnit(enemy->GetMember(0), 1);
    FakeUnit* other = AddUnit(enemy->GetMember(1), 1);
    FakeUnit* friendUnit = AddUnit(player->GetMember(1), 0);
    // The contacts are found by the unit they point to, not by their place in the list: slots 5
    // and 6 do not match the members' numbers.
    playerUnit->GetContacts()[5].Unit = scanned;
    playerUnit->GetContacts()[5].ScanProgress = 1000;
    playerUnit->GetContacts()[6].Unit = other;
    // One short of 1000, the value at which a scan is complete.
    playerUnit->GetContacts()[6].ScanProgress = 999;
    other->SetTarget(friendUnit);   // an enemy of squad 0 targets slot 1
    scanned->SetTarget(playerUnit);  // ... and slot 0, but the next case switches it off
    const struct {
        const char* what;
        int32_t kind, squad, members;
        bool fires;
    } cases[] = {
        {"scanned member", kDetectScanned, 1, 0b0001, true},
        {"scan not complete", kDetectScanned, 1, 0b0010, false},
        {"any scanned", kDetectScanned, 1, kMembersAny, true},
        {"targeted member", kDetectTargeted, 0, 0b0010, true},
        {"targeted by a dead unit", kDetectTargeted, 0, 0b0001, false},
        {"targeted by its own side", kDetectTargeted, 1, kMembersAny, false},
        {"kind 3 never", 3, 1, 0, false},
        {"no such squad", kDetectScanned, 99, 0, false},
    };
    // Applies to every case. A dead unit's target no longer counts as a threat, so slot 0 of the
    // player's squad is not targeted; but the unit itself still counts as scanned in the first and
    // third cases.
    scanned->SetAlive(false);
    for (const auto& c : cases) {
        DetectionTrigger trigger;
        trigger.Kind = c.kind;
        trigger.Squad = c.squad;
        trigger.Members = c.members;
        tables.Detection = {trigger};
        Start();
        engine.Run(world, 1);
        EXPECT_EQ(State(kTableDetection, 0), c.fires ? kScriptFired : kScriptArmed) << c.what;
    }
}

TEST_F(ScriptTest, UnitEventsFireOnceReportedWhileArmed) {
    // Two sets of 16 events. Rules address them as set times 16 plus event, so 16 + 3 is event 3
    // of set 1.
    tables.UnitEvents.resize(2);
    tables.UnitEvents[1].Events[3].Message = Code(kMsgRadio, 4);
    tables.UnitEvents[1].Events[5].InitialState = kScriptDormant;
    tables.UnitEvents[1].Events[5].Message = Code(kMsgRadio, 5);
    tables.Rules = {MakeRule(Is(kTableUnitEvents, {16 + 3}, kScriptFired), Set(kTableUnitEvents, {16 + 5}, 0))};
    Start();
    engine.ReportUnitEvent(1, 5);   // dormant: ignored
    engine.ReportUnitEvent(-1, 3);  // no such set
    // With two sets the valid numbers are 0 and 1, and events run from 0 to 15; reports outside
    // either range are ignored.
    engine.ReportUnitEvent(2, 3);
    engine.ReportUnitEvent(1, 16);
    RunFrames(1, 2);
    EXPECT_TRUE(listener->orders.empty());
    engine.ReportUnitEvent(1, 3);
    // A report marks the event as pending; the message goes out in the next pass, which also
    // clears the mark.
    EXPECT_EQ(engine.GetUnitEventStates()[1].Pending[3], 1);
    RunFrames(3, 4);  // fires in 3; the rule arms event 5 in 4
    EXPECT_EQ(Received(kMsgRadio), std::vector<int32_t>{4});
    EXPECT_EQ(engine.GetUnitEventStates()[1].Pending[3], 0);
    EXPECT_EQ(State(kTableUnitEvents, 16 + 5), kScriptArmed);
    // The report made while this event was dormant was not kept, so arming alone sent nothing and
    // it has to be reported again.
    engine.ReportUnitEvent(1, 5);
    RunFrames(5, 5);
    EXPECT_EQ(Received(kMsgRadio), (std::vector<int32_t>{4, 5}));
}

// Terms that name no entry are skipped: conditions hold, effects do nothing.
TEST_F(ScriptTest, TermsOutsideTheTablesAreSkipped) {
    tables.Timers = {Timer(50, 1, kScriptDormant)};
    // The conditions name a timer past the end, two empty tables, an unknown table and a negative
    // index. Each would fail if it counted, so the rule fires because all are passed over. Among
    // the effects the last term is valid, which shows that the skipped ones before it do not stop
    // the list.
    tables.Rules = {
        MakeRule(Terms{{kTableTimers, 7, 3}, {kTableStrength, 0, 3}, {kTableUnitEvents, 40, 3}, {12, 0, 3},
                       {kTablePrimary, -1, 3}},
                 Terms{{kTableTimers, 7, 0}, {kTableRules, 99, 0}, {-3, 0, 0}, {kTableSecondary, 5, 0},
                       {kTableTimers, 0, 0}},
                 {Code(kMsgRadio, 2)}),
    };
    Start();
    RunFrames(1, 1);
    EXPECT_EQ(Received(kMsgRadio), std::vector<int32_t>{2});
    // The valid effect armed the timer in pass 1: 50 + 1 = 51.
    EXPECT_EQ(tables.Timers[0].Frame, 51u);
    EXPECT_EQ(State(kTableTimers, 7), -1);
    EXPECT_EQ(State(kTableUnitEvents, 0), -1);
    // Tables grown after the start are not walked past their states.
    tables.Timers.push_back(Timer(1, 3));
    tables.Rules.push_back(MakeRule({}, {}, {Code(kMsgRadio, 3)}));
    RunFrames(2, 60);
    // The param 1 comes from the first timer at frame 51, so entries known at Start go on working
    // beside the added ones.
    EXPECT_EQ(Received(kMsgRadio), (std::vector<int32_t>{2, 1}));
}

}  // namespace
