#pragma once
// Owner of every unit of a battle. Loads the unit list, builds each unit the mission asks for
// (one creator per unit class), keeps the units in one list whose order is the unit index,
// gives the battle map to every unit and rebuilds the contact tables once per frame.
//
// A unit's position in the list is its unit index, fixed for the whole battle: units are only
// appended and never leave during a battle. A battle holds at most kMaxUnits units: the
// contact tables have one entry per unit, so a further unit is refused.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/RefList.h"
#include "game/units/ContactTables.h"

class CBattleMap;
class CBattleWorld;
class CModelMgr;
class CUnit;
class CUnitData;
class CY3DVisualContext;
class EffectMgr;
class SoundEffectMgr;
struct UnitRecord;
struct UnitSetup;

// What the unit manager takes from the world. Without a visual context the models come from
// `models` (headless runs); without effects or sounds units get none.
struct UnitMgrLinks {
    CY3DVisualContext* visual = nullptr;
    CModelMgr* models = nullptr;  // null: the visual context's model manager
    EffectMgr* effects = nullptr;
    SoundEffectMgr* sounds = nullptr;
    const char* baseDirectory = "";
};

class UnitMgr {
public:
    explicit UnitMgr(CBattleWorld* world);
    explicit UnitMgr(const UnitMgrLinks& links);
    UnitMgr(const UnitMgr&) = delete;
    UnitMgr& operator=(const UnitMgr&) = delete;
    ~UnitMgr();

    // Stores the map and gives it to every unit already made.
    void SetMap(CBattleMap* map);
    CBattleMap* GetMap() const { return m_map; }

    // Builds one unit by the setup's type; null for a type without a class, a key the unit
    // list does not hold, or a full battle.
    CUnit* CreateUnit(const UnitSetup* setup);
    // Whether CreateUnit would build a unit for the setup.
    bool Creates(const UnitSetup& setup) const;
    // Destroys the unit at once, whatever its reference count (it leaves the list).
    void DeleteUnit(CUnit* unit);
    // Appends a unit made elsewhere (the list takes over its reference); returns its unit
    // index, or -1 (and the unit untouched) for null or a full battle.
    int32_t AddUnit(CUnit* unit);

    // Rebuilds every unit's contact table; once per battle frame, after the map's update.
    void UpdateContacts();

    CUnit* GetHead() const;
    int32_t GetCount() const { return m_units.GetCount(); }
    // Null for a negative index or one past the end.
    CUnit* GetAt(int32_t index) const;
    // -1 when absent.
    int32_t IndexOf(const CUnit* unit) const;
    CRefList& GetUnitList() { return m_units; }
    const CUnitData* GetUnitData() const { return m_unitData.get(); }

    // What one creator does differently from the others.
    struct Recipe;

private:
    bool Full() const;
    CUnit* Create(const UnitSetup& setup, const Recipe& recipe);
    void FillIdentity(CUnit* unit, const UnitSetup& setup, const UnitRecord& record) const;
    void CopySpec(CUnit* unit, const UnitRecord& record) const;
    void LoadModel(CUnit* unit, const UnitRecord& record, const Recipe& recipe) const;
    void PlaceModel(CUnit* unit) const;
    void FindGripFrames(CUnit* unit) const;
    void MakeKillEffect(CUnit* unit, const UnitRecord& record) const;
    void MakeSounds(CUnit* unit, const UnitRecord& record, const Recipe& recipe) const;

    CRefList m_units;
    std::string m_folder;  // the program folder followed by "\Data\Unit\"
    CY3DVisualContext* m_visual = nullptr;
    CModelMgr* m_models = nullptr;
    EffectMgr* m_effects = nullptr;
    SoundEffectMgr* m_sounds = nullptr;
    std::unique_ptr<CUnitData> m_unitData;
    CBattleMap* m_map = nullptr;
    UnitSightPaths m_sightPaths;
};
