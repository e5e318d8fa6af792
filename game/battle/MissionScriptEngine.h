#pragma once
// Runs a mission script: keeps one state per script entry and makes one pass over the tables
// per battle step. Triggers watch the battle and send their message when they fire; rules
// combine states, change them and send up to three messages. Messages leave only through
// the world's DeliverMessage, objective lines change only through the console's objective
// panel. All state is made when the script starts; a pass allocates nothing.
//
// Terms and triggers that name an entry, squad or member the battle does not have are
// skipped: a condition on a missing entry holds, an effect on it does nothing, a trigger on
// a missing squad never fires.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "game/battle/MissionScript.h"

class CBattleWorld;
class CBuildingObject;
class CObjectivePanel;
class CSquad;

class CMissionScriptEngine {
public:
    // The states of one unit-event set: 16 states, then 16 pending flags.
    struct UnitEventStates {
        int32_t States[kUnitEventsPerSet];
        uint8_t Pending[kUnitEventsPerSet];
    };

    // Makes every state array from the tables' initial states (rules start at 2). The tables
    // stay the caller's and must outlive the script; timers' frames change in them.
    void Start(MissionScriptTables* tables);
    // Frees every state array; the script does nothing until started again.
    void Release();
    // One pass over the tables for the world's step `frame`. Always true.
    bool Run(CBattleWorld& world, uint32_t frame);
    // Marks unit event `event` of set `set` pending when it is armed; a negative set is
    // ignored. Always true.
    bool ReportUnitEvent(int32_t set, int32_t event);

    // The states of one table (empty for an unknown table); unit events read through
    // GetUnitEventStates.
    std::span<const int32_t> GetStates(int32_t table) const;
    std::span<const int32_t> GetPrimaryStates() const { return GetStates(kTablePrimary); }
    std::span<const int32_t> GetSecondaryStates() const { return GetStates(kTableSecondary); }
    std::span<const UnitEventStates> GetUnitEventStates() const { return m_unitEvents; }
    // The first state of a table that has entries; null otherwise.
    int32_t* GetStateArray(int32_t table);
    // -1 when the table has no such entry.
    int32_t GetState(int32_t table, int32_t index) const;

    // Writes the objective texts ("PT:" / "ST:") into the panel's lines, hidden where the
    // objective starts hidden.
    static void FillObjectivePanel(const MissionScriptTables& tables, CObjectivePanel* panel);
    // The standing fraction of the destructible map objects from `first` on; -1 when there
    // is none.
    static float StandingFraction(const CBuildingObject* first);

private:
    // Null for a term that names no entry.
    int32_t* StateOf(int32_t table, int32_t index);

    void RunRules();
    bool Holds(const ScriptTerm& condition);
    void Apply(const ScriptTerm& effect);
    void RunTimers();
    void RunAreaTriggers();
    void RunUnitEvents();
    void RunStrengthTriggers();
    void RunDetectionTriggers();
    void Fire(int32_t& state, const CMessage& message);
    void Deliver(const CMessage& message);

    // Flags of the four slots; `hasUnit` marks the slots whose member has a unit.
    struct MemberFlags {
        bool Flag[4]{};
        bool HasUnit[4]{};
    };
    static bool Selected(const MemberFlags& flags, int32_t members);
    bool InsideArea(const AreaTrigger& area, float x, float z) const;

    MissionScriptTables* m_tables = nullptr;
    CBattleWorld* m_world = nullptr;
    uint32_t m_frame = 0;
    std::array<std::vector<int32_t>, kScriptTableCount> m_states;  // unit events' stays empty
    std::vector<UnitEventStates> m_unitEvents;
};
