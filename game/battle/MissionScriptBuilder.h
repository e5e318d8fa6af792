#pragma once
// Writes a mission script into the mission data entry by entry, in table order: texts come
// as UTF-8 and are stored as CP932; messages are made by the helpers below with issuer 5 and
// target -1, and every field they do not name stays zero.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/Vector3.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionScript.h"

// Who a message addresses: a whole squad or one member of it.
struct ScriptAddress {
    int32_t Squad = 0;
    int32_t Member = -1;  // -1 for the whole squad
};
inline ScriptAddress SquadOf(int32_t squad) { return {squad, -1}; }
inline ScriptAddress MemberOf(int32_t squad, int32_t member) { return {squad, member}; }

namespace script {

CMessage Radio(int32_t message);
CMessage TickPrimary(int32_t objective);
CMessage TickSecondary(int32_t objective);
CMessage Success();
CMessage Failure();
CMessage SwitchOn(ScriptAddress to);
CMessage SwitchOff(ScriptAddress to);
// At most five points; more are dropped.
CMessage Route(ScriptAddress to, std::initializer_list<CVector3> points);
CMessage Attack(ScriptAddress to, int32_t unit);

// Member selections of one slot, all members or any member.
inline int32_t Slot(int32_t slot) { return 1 << slot; }

using Terms = std::vector<ScriptTerm>;
// Conditions: each named entry of `table` is in `state`.
Terms Is(ScriptTable table, std::initializer_list<int32_t> indexes, int32_t state);
Terms IsRange(ScriptTable table, int32_t first, int32_t last, int32_t state);
// Effects: each named entry of `table` becomes `state` (0, 1 or 3).
Terms Set(ScriptTable table, std::initializer_list<int32_t> indexes, int32_t state);
Terms SetRange(ScriptTable table, int32_t first, int32_t last, int32_t state);
Terms operator+(Terms a, const Terms& b);

}  // namespace script

class MissionScriptBuilder {
public:
    // Empties the data's script tables and radio messages.
    explicit MissionScriptBuilder(CMissionData& data);
    ~MissionScriptBuilder();
    MissionScriptBuilder(const MissionScriptBuilder&) = delete;
    MissionScriptBuilder& operator=(const MissionScriptBuilder&) = delete;

    void Primary(const char* utf8, int32_t points, bool hidden = false);
    void Secondary(const char* utf8, int32_t points, bool hidden = false);
    void Radio(const char* utf8, int32_t next = -1);
    void Timer(uint32_t frame, const CMessage& message = {}, int32_t state = kScriptArmed);
    void Rect(int32_t squad, int32_t members, float minX, float maxX, float minZ, float maxZ,
              const CMessage& message = {}, int32_t state = kScriptArmed);
    void Strength(int32_t squad, int32_t members, const CMessage& message = {}, float threshold = 0.0f);
    // The standing fraction of destructible map objects at or below `threshold`.
    void MapObjects(float threshold);
    void Detection(int32_t kind, int32_t squad, int32_t members, const CMessage& message = {},
                   int32_t state = kScriptArmed);
    void Rule(const script::Terms& conditions, const script::Terms& effects,
              std::initializer_list<CMessage> messages = {});

private:
    CMissionData& m_data;
    MissionScriptTables& m_tables;
    std::vector<RadioMessage> m_radio;
};
