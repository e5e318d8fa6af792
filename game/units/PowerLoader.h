#pragma once
// The power loader (unit type 0): what the squads use of it.
#include "game/units/Unit.h"

constexpr int kCrewSkills = 6;

class CPowerLoader : public CUnit {
public:
    // The crew's six skill factors (1.0 neutral), in skill order.
    virtual bool ApplyCrewSkill(const float factors[kCrewSkills]) = 0;
};
