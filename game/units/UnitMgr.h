#pragma once
// Owner of every unit of a battle. A unit's position in the list is its unit index, fixed for
// the whole battle: units are only appended and never leave during a battle.
#include <cstdint>

#include "engine/core/RefList.h"

class CBattleWorld;
class CUnit;

class UnitMgr {
public:
    explicit UnitMgr(CBattleWorld* world) : m_world(world) {}
    UnitMgr(const UnitMgr&) = delete;
    UnitMgr& operator=(const UnitMgr&) = delete;
    ~UnitMgr();

    // Appends a created unit (the list takes over its reference); returns its unit index.
    int32_t AddUnit(CUnit* unit);

    CUnit* GetHead() const;
    int32_t GetCount() const { return m_units.GetCount(); }
    // Null for a negative index or one past the end.
    CUnit* GetAt(int32_t index) const;
    // -1 when absent.
    int32_t IndexOf(const CUnit* unit) const;

private:
    CRefList m_units;
    CBattleWorld* m_world;
};
