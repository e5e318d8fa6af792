/*
 * Builds a script by appending: the constructor empties the mission data's tables, and each call
 * after that pushes one entry at the end of its table. An entry's index is therefore the number of
 * earlier entries in that table, and rule terms refer to entries by this index, so reordering
 * calls changes what the rules mean. The free functions make the messages and terms that are
 * passed in. Script entries go straight into the mission data, while radio messages collect in the
 * builder and are handed over only by its destructor.
 */
#include "game/battle/MissionScriptBuilder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/encoding/Encoding.h"

namespace {

// The cut leaves room for the terminator and keeps a two-byte character whole; the memset supplies
// the terminator and clears the rest. Null gives an empty text.
void CopyCp932Text(char* field, size_t size, const char* utf8) {
    const std::string cp932 = platform::Utf8ToCp932(utf8 ? utf8 : "");
    const std::string_view cut = platform::CutAtCharBoundary(cp932, size - 1);
    std::memset(field, 0, size);
    std::memcpy(field, cut.data(), cut.size());
}

CMessage Make(int32_t code, int32_t destination, int32_t squad, int32_t param = 0) {
    CMessage message;
    message.Code = code;
    message.Issuer = kIssuerScript;
    message.Destination = destination;
    message.Squad = squad;
    message.Param = param;
    message.Target = -1;
    return message;
}

CMessage ToPlayerSquad(int32_t code, int32_t param) { return Make(code, kChannelSquad, 0, param); }

// A member from 0 to 3 becomes a slot bit, so member 2 gives destination 4. Any other number
// addresses the whole squad.
CMessage To(ScriptAddress to, int32_t code, int32_t param = 0) {
    const bool member = to.Member >= 0 && to.Member < 4;
    return Make(code, member ? 1 << to.Member : kChannelSquad, to.Squad, param);
}

ObjectiveEntry Objective(const char* utf8, int32_t points, bool hidden) {
    ObjectiveEntry entry;
    entry.InitialState = hidden ? kScriptDormant : kScriptArmed;
    entry.Points = points;
    CopyCp932Text(entry.Text, sizeof entry.Text, utf8);
    return entry;
}

// An effect's value for a state: 0, 1 or 2 for states 0, 1 or 3.
int32_t EffectValue(int32_t state) { return state == kScriptFired ? 2 : state; }

}  // namespace

namespace script {

CMessage Radio(int32_t message) { return ToPlayerSquad(kMsgRadio, message); }
CMessage TickPrimary(int32_t objective) { return ToPlayerSquad(kMsgPrimaryAchieved, objective); }
CMessage TickSecondary(int32_t objective) { return ToPlayerSquad(kMsgSecondaryAchieved, objective); }
CMessage Success() { return Make(kMsgSuccess, kChannelWorld, 0); }
CMessage Failure() { return Make(kMsgFailure, kChannelWorld, 0); }
CMessage SwitchOn(ScriptAddress to) { return To(to, kMsgSwitchOn); }
CMessage SwitchOff(ScriptAddress to) { return To(to, kMsgSwitchOff); }
CMessage Attack(ScriptAddress to, int32_t unit) { return To(to, kMsgAttack, unit); }

CMessage Route(ScriptAddress to, std::initializer_list<CVector3> points) {
    // Param carries the number of points stored, not the number passed in, so it agrees with the
    // entries marked Used.
    const int32_t count = int32_t(std::min<size_t>(points.size(), kRoutePoints));
    CMessage message = To(to, kMsgRoute, count);
    int32_t i = 0;
    for (const CVector3& point : points) {
        if (i == count) break;
        message.Route[i].Used = 1;
        message.Route[i].Position = point;
        ++i;
    }
    return message;
}

Terms Is(ScriptTable table, std::initializer_list<int32_t> indexes, int32_t state) {
    Terms terms;
    for (int32_t index : indexes) terms.push_back({table, index, state});
    return terms;
}

// Both ends are included: 2 to 4 gives three terms. A first above last gives none.
Terms IsRange(ScriptTable table, int32_t first, int32_t last, int32_t state) {
    Terms terms;
    for (int32_t index = first; index <= last; ++index) terms.push_back({table, index, state});
    return terms;
}

Terms Set(ScriptTable table, std::initializer_list<int32_t> indexes, int32_t state) {
    // Effects number their values differently from conditions: state 3 is stored as 2, which the
    // engine's Apply turns back into 3.
    Terms terms = Is(table, indexes, EffectValue(state));
    return terms;
}

Terms SetRange(ScriptTable table, int32_t first, int32_t last, int32_t state) {
    return IsRange(table, first, last, EffectValue(state));
}

Terms operator+(Terms a, const Terms& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace script

MissionScriptBuilder::MissionScriptBuilder(CMissionData& data) : m_data(data), m_tables(data.Script()) {
    // Assigns through the reference, so the mission data's own tables are emptied. The data must
    // outlive the builder.
    m_tables = MissionScriptTables{};
}

// Until the builder is destroyed, the mission data has none of the new radio messages.
MissionScriptBuilder::~MissionScriptBuilder() { m_data.SetRadioMessages(std::move(m_radio)); }

void MissionScriptBuilder::Primary(const char* utf8, int32_t points, bool hidden) {
    m_tables.Primary.push_back(Objective(utf8, points, hidden));
}

void MissionScriptBuilder::Secondary(const char* utf8, int32_t points, bool hidden) {
    m_tables.Secondary.push_back(Objective(utf8, points, hidden));
}

void MissionScriptBuilder::Radio(const char* utf8, int32_t next) {
    RadioMessage message;
    CopyCp932Text(message.Text, sizeof message.Text, utf8);
    message.Next = next;
    m_radio.push_back(message);
}

// For a timer that starts armed, the frame is absolute. For a dormant one it works as a delay,
// because the arming rule adds the frame of that moment.
void MissionScriptBuilder::Timer(uint32_t frame, const CMessage& message, int32_t state) {
    TimerTrigger timer;
    timer.InitialState = state;
    timer.Frame = frame;
    timer.Message = message;
    m_tables.Timers.push_back(timer);
}

void MissionScriptBuilder::Rect(int32_t squad, int32_t members, float minX, float maxX, float minZ, float maxZ,
                                const CMessage& message, int32_t state) {
    AreaTrigger area;
    area.InitialState = state;
    area.Shape = kAreaRect;
    area.Mode = 0;
    area.Members = members;
    area.Squad = squad;
    area.Area[0] = minX;
    area.Area[1] = maxX;
    // The larger Z comes before the smaller one, the order InsideArea reads.
    area.Area[2] = maxZ;
    area.Area[3] = minZ;
    area.Message = message;
    m_tables.Areas.push_back(area);
}

// There is no state parameter, so the trigger is armed from the first pass.
void MissionScriptBuilder::Strength(int32_t squad, int32_t members, const CMessage& message, float threshold) {
    StrengthTrigger trigger;
    trigger.Threshold = threshold;
    trigger.Members = members;
    trigger.Squad = squad;
    trigger.Message = message;
    m_tables.Strength.push_back(trigger);
}

// The engine sends no message for this kind of trigger, so a rule has to read its state.
void MissionScriptBuilder::MapObjects(float threshold) { Strength(0, kMembersMapObjects, {}, threshold); }

void MissionScriptBuilder::Detection(int32_t kind, int32_t squad, int32_t members, const CMessage& message,
                                     int32_t state) {
    DetectionTrigger trigger;
    trigger.InitialState = state;
    trigger.Kind = kind;
    trigger.Members = members;
    trigger.Squad = squad;
    trigger.Message = message;
    m_tables.Detection.push_back(trigger);
}

// A rule without conditions runs in the first pass. Messages beyond kRuleMessages are dropped.
void MissionScriptBuilder::Rule(const script::Terms& conditions, const script::Terms& effects,
                                std::initializer_list<CMessage> messages) {
    ScriptRule rule;
    rule.Conditions = conditions;
    rule.Effects = effects;
    int32_t i = 0;
    for (const CMessage& message : messages) {
        if (i == kRuleMessages) break;
        rule.Messages[i++] = message;
    }
    m_tables.Rules.push_back(rule);
}
