#pragma once
// The tables of a mission script: objectives, timers, area triggers, unit events, a spare
// table, strength triggers, detection triggers and rules. The mission data holds them (with
// the radio messages); the battle world keeps one state per entry and runs them every step.
// Every entry starts zeroed; the messages in them are plain CMessage records.
#include <cstdint>
#include <vector>

#include "game/battle/Message.h"

// The state of one script entry.
enum ScriptState : int32_t {
    kScriptArmed = 0,     // a trigger is evaluated; an objective is shown
    kScriptDormant = 1,   // a trigger waits for a rule; an objective is hidden
    kScriptRuleArmed = 2, // every rule starts here
    kScriptFired = 3,     // fired, run or achieved
};

// The state arrays a rule term addresses.
enum ScriptTable : int32_t {
    kTableTimers = 0,
    kTableAreas = 1,
    kTableUnitEvents = 2,  // index = set * 16 + event
    kTableSpare = 3,
    kTableStrength = 4,
    kTableDetection = 5,
    kTableRules = 6,
    kTablePrimary = 7,
    kTableSecondary = 8,
    kScriptTableCount = 9,
};

// Which members of a squad a trigger watches: 0-15 a mask of slots, these two for all or
// any member with a unit; the strength trigger's map-object test uses its own value.
enum ScriptMembers : int32_t {
    kMembersAll = 16,
    kMembersAny = 32,
    kMembersMapObjects = 128,
};

enum AreaShape : int32_t { kAreaRect = 0, kAreaCircle = 1 };

enum DetectionKind : int32_t { kDetectScanned = 1, kDetectTargeted = 2 };

constexpr int kUnitEventsPerSet = 16;
constexpr int kRuleMessages = 3;

struct ObjectiveEntry {
    int32_t InitialState = kScriptArmed;
    int32_t Points = 0;
    char Text[128]{};
};

struct TimerTrigger {
    int32_t InitialState = kScriptArmed;
    uint32_t Frame = 0;  // a rule arming the timer adds the current frame
    CMessage Message;
};

struct AreaTrigger {
    int32_t InitialState = kScriptArmed;
    int32_t Shape = kAreaRect;
    int32_t Mode = 0;  // 0 fires on members inside, any other value on members outside
    int32_t Members = 0;
    int32_t Squad = 0;
    float Area[4]{};  // rectangle {MinX, MaxX, MaxZ, MinZ}; circle {CentreX, CentreZ, Radius, -}
    CMessage Message;
};

struct UnitEvent {
    int32_t InitialState = kScriptArmed;
    CMessage Message;
};

struct UnitEventSet {
    UnitEvent Events[kUnitEventsPerSet];
};

struct SpareEntry {
    int32_t InitialState = kScriptArmed;
};

struct StrengthTrigger {
    int32_t InitialState = kScriptArmed;
    float Threshold = 0.0f;  // life ratio at or below; standing fraction for the map objects
    int32_t Members = 0;
    int32_t Squad = 0;
    CMessage Message;
};

struct DetectionTrigger {
    int32_t InitialState = kScriptArmed;
    int32_t Kind = 0;  // a DetectionKind; others never fire
    int32_t Members = 0;
    int32_t Squad = 0;
    CMessage Message;
};

// A condition holds when the addressed state equals Value; an effect sets the state to 0, 1
// or 3 for Value 0, 1 or 2.
struct ScriptTerm {
    int32_t Table = 0;
    int32_t Index = 0;
    int32_t Value = 0;
};

struct ScriptRule {
    std::vector<ScriptTerm> Conditions;
    std::vector<ScriptTerm> Effects;
    CMessage Messages[kRuleMessages];
};

struct MissionScriptTables {
    std::vector<ObjectiveEntry> Primary;
    std::vector<ObjectiveEntry> Secondary;
    std::vector<TimerTrigger> Timers;
    std::vector<AreaTrigger> Areas;
    std::vector<UnitEventSet> UnitEvents;
    std::vector<SpareEntry> Spare;
    std::vector<StrengthTrigger> Strength;
    std::vector<DetectionTrigger> Detection;
    std::vector<ScriptRule> Rules;
};
