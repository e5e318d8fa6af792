#include "game/units/UnitMgr.h"

#include "game/units/Unit.h"

UnitMgr::~UnitMgr() {
    m_units.ReleaseAllAndUnlink();
}

int32_t UnitMgr::AddUnit(CUnit* unit) {
    return unit ? m_units.AddTail(unit) - 1 : -1;
}

CUnit* UnitMgr::GetHead() const {
    return static_cast<CUnit*>(m_units.GetHead());
}

CUnit* UnitMgr::GetAt(int32_t index) const {
    return static_cast<CUnit*>(m_units.GetAt(index));
}

int32_t UnitMgr::IndexOf(const CUnit* unit) const {
    return m_units.IndexOf(unit);
}
