/*
 * Keeps the changing state of a script apart from its tables and advances it one pass at a time.
 * Start copies the initial states, and Run then evaluates the rules before the triggers, so what a
 * trigger does in one pass reaches the rules in the next. Rule terms find their state through
 * StateOf, triggers walk their own state array, and a fired entry stays quiet until a rule sets it
 * back. Unit events come from outside through ReportUnitEvent and wait as pending flags for the
 * next pass. The tables are borrowed, and the world is the one given to the latest Run.
 */
#include "game/battle/MissionScriptEngine.h"

#include <cstdio>
#include <cstring>

#include "engine/core/MathTable.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/BuildingObject.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/interface/ConsoleSystem.h"
#include "game/units/Unit.h"

namespace {

// Script messages come from no squad and no slot.
constexpr int32_t kScriptSender = -1;
// A contact counts as scanned once its ScanProgress reaches this value.
constexpr int32_t kScanned = 1000;

template <typename Entry>
std::vector<int32_t> InitialStates(const std::vector<Entry>& entries) {
    std::vector<int32_t> states;
    states.reserve(entries.size());
    for (const Entry& entry : entries) states.push_back(entry.InitialState);
    return states;
}

// The entries a pass may look at: the table as it stands, but never past its states.
template <typename Entry>
size_t Walkable(const std::vector<Entry>& entries, const std::vector<int32_t>& states) {
    return std::min(entries.size(), states.size());
}

// Null both for a slot without a member and for a member without a unit. The squad itself must not
// be null.
CUnit* UnitAt(const CSquad* squad, int32_t slot) {
    const CSquadMember* member = squad->GetMember(slot);
    return member ? member->GetUnit() : nullptr;
}

}  // namespace

void CMissionScriptEngine::Start(MissionScriptTables* tables) {
    // Clears the previous script first, so starting with null tables leaves the engine stopped.
    Release();
    if (!tables) return;
    m_tables = tables;
    m_states[kTablePrimary] = InitialStates(tables->Primary);
    m_states[kTableSecondary] = InitialStates(tables->Secondary);
    // Rules have no initial state of their own, so all of them get the same one.
    m_states[kTableRules].assign(tables->Rules.size(), kScriptRuleArmed);
    m_states[kTableTimers] = InitialStates(tables->Timers);
    m_states[kTableAreas] = InitialStates(tables->Areas);
    m_unitEvents.resize(tables->UnitEvents.size());
    for (size_t set = 0; set < m_unitEvents.size(); ++set) {
        UnitEventStates& states = m_unitEvents[set];
        // Clears the pending flags as well; the states are filled in just below.
        std::memset(&states, 0, sizeof states);
        for (int event = 0; event < kUnitEventsPerSet; ++event) {
            states.States[event] = tables->UnitEvents[set].Events[event].InitialState;
        }
    }
    // Only rule effects change these states within a pass, so a script can use them as flags
    // between its rules.
    m_states[kTableSpare] = InitialStates(tables->Spare);
    m_states[kTableStrength] = InitialStates(tables->Strength);
    m_states[kTableDetection] = InitialStates(tables->Detection);
}

void CMissionScriptEngine::Release() {
    for (std::vector<int32_t>& states : m_states) states = {};
    m_unitEvents = {};
    m_tables = nullptr;
    m_world = nullptr;
}

bool CMissionScriptEngine::Run(CBattleWorld& world, uint32_t frame) {
    if (!m_tables) return true;
    m_world = &world;
    m_frame = frame;
    // Rules go first so that a trigger they arm is already checked in this pass. A dormant timer
    // with frame 0, armed here, gets the current frame and fires in RunTimers straight away.
    RunRules();
    RunTimers();
    RunAreaTriggers();
    RunUnitEvents();
    // The spare table has no trigger of its own.
    RunStrengthTriggers();
    RunDetectionTriggers();
    return true;
}

bool CMissionScriptEngine::ReportUnitEvent(int32_t set, int32_t event) {
    if (set < 0 || size_t(set) >= m_unitEvents.size() || event < 0 || event >= kUnitEventsPerSet) return true;
    UnitEventStates& states = m_unitEvents[size_t(set)];
    // Only marks the event; RunUnitEvents sends the message. A report for a dormant or fired event
    // is dropped, not kept for later, and repeated reports before the next pass count as one.
    if (states.States[event] == kScriptArmed) states.Pending[event] = 1;
    return true;
}

std::span<const int32_t> CMissionScriptEngine::GetStates(int32_t table) const {
    if (table < 0 || table >= kScriptTableCount) return {};
    return m_states[size_t(table)];
}

int32_t* CMissionScriptEngine::GetStateArray(int32_t table) {
    // Also null for the unit events, whose states live in m_unitEvents. The pointer is valid until
    // the next Start or Release.
    if (table < 0 || table >= kScriptTableCount || m_states[size_t(table)].empty()) return nullptr;
    return m_states[size_t(table)].data();
}

int32_t CMissionScriptEngine::GetState(int32_t table, int32_t index) const {
    // The cast only lets this share StateOf; nothing is written through the pointer.
    const int32_t* state = const_cast<CMissionScriptEngine*>(this)->StateOf(table, index);
    return state ? *state : -1;
}

int32_t* CMissionScriptEngine::StateOf(int32_t table, int32_t index) {
    // Has to come before the conversions to size_t and the remainder below, which need an index of
    // zero or more.
    if (index < 0) return nullptr;
    if (table == kTableUnitEvents) {
        // Unit events use one flat index over all sets: 37 is event 5 of set 2, since 37 = 2 * 16
        // + 5.
        const size_t set = size_t(index) / kUnitEventsPerSet;
        return set < m_unitEvents.size() ? &m_unitEvents[set].States[index % kUnitEventsPerSet] : nullptr;
    }
    if (table < 0 || table >= kScriptTableCount) return nullptr;
    std::vector<int32_t>& states = m_states[size_t(table)];
    return size_t(index) < states.size() ? &states[size_t(index)] : nullptr;
}

void CMissionScriptEngine::Deliver(const CMessage& message) {
    m_world->DeliverMessage(kScriptSender, kScriptSender, message);
}

// The state refers into a state array, so the script must not be restarted or released while the
// message is being delivered.
void CMissionScriptEngine::Fire(int32_t& state, const CMessage& message) {
    Deliver(message);
    state = kScriptFired;
}

// ---- rules

void CMissionScriptEngine::RunRules() {
    std::vector<int32_t>& states = m_states[kTableRules];
    const size_t count = Walkable(m_tables->Rules, states);
    // Rules run in table order and see each other's effects at once. If rule 3 changes a state
    // that rules 1 and 7 test, rule 7 sees the change in this pass and rule 1 in the next.
    for (size_t i = 0; i < count; ++i) {
        // Only the fired state stops a rule. An effect that sets a fired rule to another state
        // lets it run again.
        if (states[i] == kScriptFired) continue;
        const ScriptRule& rule = m_tables->Rules[i];
        bool holds = true;
        for (const ScriptTerm& condition : rule.Conditions) {
            if (!Holds(condition)) {
                holds = false;
                break;
            }
        }
        if (!holds) continue;
        for (const ScriptTerm& effect : rule.Effects) Apply(effect);
        for (const CMessage& message : rule.Messages) {
            // A negative code marks a message slot with nothing to send.
            if (message.Code >= 0) Deliver(message);
        }
        // Written last, so an effect of the rule on its own state is overwritten.
        states[i] = kScriptFired;
    }
}

bool CMissionScriptEngine::Holds(const ScriptTerm& condition) {
    const int32_t* state = StateOf(condition.Table, condition.Index);
    // Compares the raw state: a condition tests for fired with 3, while an effect reaches it with
    // 2.
    return !state || *state == condition.Value;
}

void CMissionScriptEngine::Apply(const ScriptTerm& effect) {
    // Indexed by the effect's value, which is why values outside 0 to 2 are turned away before the
    // lookup.
    static constexpr int32_t kNewState[3] = {kScriptArmed, kScriptDormant, kScriptFired};
    int32_t* state = StateOf(effect.Table, effect.Index);
    if (!state || effect.Value < 0 || effect.Value > 2) return;
    const int32_t value = kNewState[effect.Value];
    *state = value;
    if (effect.Table == kTableTimers) {
        // Turns a delay into an absolute frame: a dormant timer with 300, armed at frame 1000,
        // fires at 1300. The sum is stored in the table entry itself.
        if (size_t(effect.Index) < m_tables->Timers.size()) m_tables->Timers[size_t(effect.Index)].Frame += m_frame;
        return;
    }
    if (effect.Table != kTablePrimary && effect.Table != kTableSecondary) return;
    ConsoleSystem* console = m_world->GetConsole();
    // Without a console the state has still changed; only the panel line stays as it was. Reaching
    // the fired state neither shows nor hides a line.
    if (!console || value == kScriptFired) return;
    CObjectivePanel* panel = console->GetObjectivePanel();
    const bool primary = effect.Table == kTablePrimary;
    if (value == kScriptArmed) {
        primary ? panel->ShowPrimary(effect.Index) : panel->ShowSecondary(effect.Index);
    } else {
        primary ? panel->HidePrimary(effect.Index) : panel->HideSecondary(effect.Index);
    }
}

// ---- triggers

void CMissionScriptEngine::RunTimers() {
    std::vector<int32_t>& states = m_states[kTableTimers];
    const size_t count = Walkable(m_tables->Timers, states);
    for (size_t i = 0; i < count; ++i) {
        const TimerTrigger& timer = m_tables->Timers[i];
        // Compares with "at or before", so a timer still fires if the pass for its exact frame did
        // not happen.
        if (states[i] == kScriptArmed && timer.Frame <= m_frame) Fire(states[i], timer.Message);
    }
}

bool CMissionScriptEngine::InsideArea(const AreaTrigger& area, float x, float z) const {
    const float* a = area.Area;
    // The edges count as outside. With Area {100, 200, 80, 50}, the point x 150, z 60 is inside
    // and x 100, z 60 is not. Height plays no part.
    if (area.Shape == kAreaRect) return a[0] < x && x < a[1] && a[3] < z && z < a[2];
    if (area.Shape == kAreaCircle) {
        const float dx = x - a[0];
        const float dz = z - a[1];
        return FastSqrt(dx * dx + dz * dz) < a[2];
    }
    // A position is inside no area of unknown shape, so with a non-zero mode every slot counts as
    // outside it.
    return false;
}

void CMissionScriptEngine::RunAreaTriggers() {
    std::vector<int32_t>& states = m_states[kTableAreas];
    const size_t count = Walkable(m_tables->Areas, states);
    for (size_t i = 0; i < count; ++i) {
        const AreaTrigger& area = m_tables->Areas[i];
        const CSquad* squad = m_world->GetSquadAt(area.Squad);
        if (states[i] != kScriptArmed || !squad) continue;
        // The side the trigger waits for; a slot is flagged when its own side matches.
        const bool inside = area.Mode == 0;
        MemberFlags flags;
        for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
            const CUnit* unit = UnitAt(squad, slot);
            flags.HasUnit[slot] = unit != nullptr;
            // A slot without a unit is not inside, so it counts as outside.
            const bool in = unit && InsideArea(area, unit->GetPosition().x, unit->GetPosition().z);
            flags.Flag[slot] = in == inside;
        }
        if (Selected(flags, area.Members)) Fire(states[i], area.Message);
    }
}

void CMissionScriptEngine::RunUnitEvents() {
    for (size_t set = 0; set < m_unitEvents.size() && set < m_tables->UnitEvents.size(); ++set) {
        UnitEventStates& states = m_unitEvents[set];
        for (int event = 0; event < kUnitEventsPerSet; ++event) {
            if (states.States[event] != kScriptArmed || !states.Pending[event]) continue;
            Deliver(m_tables->UnitEvents[set].Events[event].Message);
            states.States[event] = kScriptFired;
            // Clears the old report, so a rule that arms the event again does not make it fire
            // without a new one.
            states.Pending[event] = 0;
        }
    }
}

float CMissionScriptEngine::StandingFraction(const CBuildingObject* first) {
    int32_t total = 0;
    int32_t destroyed = 0;
    for (const CBuildingObject* o = first; o; o = static_cast<const CBuildingObject*>(o->GetNext())) {
        if (!o->IsDestructible()) continue;
        ++total;
        if (o->GetDurability() <= 0) ++destroyed;
    }
    // With 8 destructible objects, 2 of them at zero durability or less, the result is 0.75.
    // Indestructible objects count on neither side.
    return total > 0 ? float(total - destroyed) / float(total) : -1.0f;
}

void CMissionScriptEngine::RunStrengthTriggers() {
    std::vector<int32_t>& states = m_states[kTableStrength];
    const size_t count = Walkable(m_tables->Strength, states);
    for (size_t i = 0; i < count; ++i) {
        const StrengthTrigger& trigger = m_tables->Strength[i];
        if (states[i] != kScriptArmed) continue;
        const CSquad* squad = m_world->GetSquadAt(trigger.Squad);
        // Keeps the map-object value 128 out of the member test; the squad does not matter for
        // that kind.
        if (trigger.Members < 64 && squad) {
            MemberFlags flags;
            for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
                const CUnit* unit = UnitAt(squad, slot);
                flags.HasUnit[slot] = unit != nullptr;
                // An empty slot is never flagged, so a slot mask that names one cannot fire, while
                // the all and any selections skip it.
                flags.Flag[slot] = unit && unit->GetLifeRatio() <= trigger.Threshold;
            }
            if (Selected(flags, trigger.Members)) Fire(states[i], trigger.Message);
        }
        if (trigger.Members != kMembersMapObjects) continue;
        // Without destructible objects there is no fraction to reach.
        const CBattleMap* map = m_world->GetMap();
        const float standing = StandingFraction(map ? map->GetFirstMapObject() : nullptr);
        // Changes only the state and sends no message. The lower bound rejects the -1 that stands
        // for no destructible objects.
        if (standing >= 0.0f && standing <= trigger.Threshold) states[i] = kScriptFired;
    }
}

void CMissionScriptEngine::RunDetectionTriggers() {
    std::vector<int32_t>& states = m_states[kTableDetection];
    const size_t count = Walkable(m_tables->Detection, states);
    for (size_t i = 0; i < count; ++i) {
        const DetectionTrigger& trigger = m_tables->Detection[i];
        const CSquad* squad = m_world->GetSquadAt(trigger.Squad);
        if (states[i] != kScriptArmed || !squad) continue;
        // Without this test an unknown kind would fall into the else branch below and be treated
        // as targeted.
        if (trigger.Kind != kDetectScanned && trigger.Kind != kDetectTargeted) continue;
        MemberFlags flags;
        const CUnit* player = m_world->GetPlayerUnit();
        for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
            const CUnit* unit = UnitAt(squad, slot);
            flags.HasUnit[slot] = unit != nullptr;
            if (!unit) continue;
            if (trigger.Kind == kDetectScanned) {
                // Scans are judged by the player unit's contacts alone, so without a player unit
                // no slot is flagged.
                for (int c = 0; player && c < kMaxUnits && !flags.Flag[slot]; ++c) {
                    const UnitContact& contact = player->GetContacts()[c];
                    flags.Flag[slot] = contact.Unit == unit && contact.ScanProgress >= kScanned;
                }
            } else {
                for (const CUnit* u = m_world->GetFirstUnit(); u && !flags.Flag[slot];
                     u = static_cast<const CUnit*>(u->GetNext())) {
                    // One living unit of another side that has this member as its target is
                    // enough.
                    flags.Flag[slot] = u->IsAlive() && u->GetSide() != squad->GetCountry() && u->GetTarget() == unit;
                }
            }
        }
        if (Selected(flags, trigger.Members)) Fire(states[i], trigger.Message);
    }
}

bool CMissionScriptEngine::Selected(const MemberFlags& flags, int32_t members) {
    // A slot mask needs every named slot flagged: 5 names slots 0 and 2. Mask 0 names none and is
    // therefore met at once.
    if (members >= 0 && members < kMembersAll) {
        for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
            if ((members & (1 << slot)) && !flags.Flag[slot]) return false;
        }
        return true;
    }
    // The low four bits are ignored here, so 16 to 31 mean all and 32 to 47 mean any. Other values
    // select nothing.
    const int32_t mode = members & ~0xF;
    if (mode != kMembersAll && mode != kMembersAny) return false;
    // For a squad in which no slot has a unit, "all" stays true and "any" stays false.
    bool all = true;
    bool any = false;
    for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
        if (!flags.HasUnit[slot]) continue;
        all = all && flags.Flag[slot];
        any = any || flags.Flag[slot];
    }
    return mode == kMembersAll ? all : any;
}

// ---- objective panel

void CMissionScriptEngine::FillObjectivePanel(const MissionScriptTables& tables, CObjectivePanel* panel) {
    if (!panel) return;
    // Objectives past the panel's last line are not shown, and lines without an objective are left
    // untouched.
    for (int32_t i = 0; i < CObjectivePanel::kObjectiveLines; ++i) {
        char text[160] = {};
        if (size_t(i) < tables.Primary.size()) {
            const ObjectiveEntry& entry = tables.Primary[size_t(i)];
            // The precision stops reading at the end of Text even if it has no terminator. Prefix,
            // 128 bytes and terminator make 132, which fits the buffer.
            std::snprintf(text, sizeof text, "PT:%.*s", int(sizeof entry.Text), entry.Text);
            // Visibility comes from the initial state, not the current one; later changes reach
            // the panel through Apply.
            panel->SetPrimary(i, text, entry.InitialState != kScriptDormant);
        }
        if (size_t(i) < tables.Secondary.size()) {
            const ObjectiveEntry& entry = tables.Secondary[size_t(i)];
            std::snprintf(text, sizeof text, "ST:%.*s", int(sizeof entry.Text), entry.Text);
            panel->SetSecondary(i, text, entry.InitialState != kScriptDormant);
        }
    }
}
