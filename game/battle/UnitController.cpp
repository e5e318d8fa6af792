/*
 * Copies skill values into a controller; the source must hold kSkillValues of them.
 */
#include "game/battle/UnitController.h"

#include <algorithm>

void CUnitController::SetSkills(const int32_t skills[kSkillValues]) {
    std::copy_n(skills, kSkillValues, Skills);
}
