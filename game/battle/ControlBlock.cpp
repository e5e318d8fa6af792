#include "game/battle/ControlBlock.h"

#include "game/shell/ActionState.h"
#include "game/units/Unit.h"

ControlBlock ControlFromActions(const ActionState& actions, CUnit* unit) {
    ControlBlock block;
    block.Forward = actions.Forward;
    block.Turn = actions.MouseX;
    block.Pitch = actions.MouseY;
    block.Strafe = actions.Strafe;
    block.Dash = actions.Actions[kActDash];
    block.Fire = actions.Actions[kActFire];
    block.RangeCycle = actions.Actions[kActRangeCycle];
    block.RadarToggle = actions.Actions[kActRadarToggle];
    if (unit) {
        int32_t slot = unit->GetSelectedWeapon();
        if (actions.Actions[kActNextWeapon1] || actions.Actions[kActNextWeapon2]) {
            slot = unit->NextWeapon();
        }
        if (slot >= 0 && slot < kWeaponSlots) {
            block.WeaponSelect[slot] = 1;
        }
    }
    return block;
}
