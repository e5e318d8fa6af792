/*
 * Turns one frame of a player's actions into a fresh control block, asking the unit only for the
 * weapon slot to select.
 */
#include "game/battle/ControlBlock.h"

#include "game/shell/InputRecorder.h"
#include "game/units/Unit.h"

ControlBlock ControlFromActions(const ActionState& actions, CUnit* unit) {
    ControlBlock block;
    block.Forward = actions.forward;
    block.Turn = actions.mouseX;
    block.Pitch = actions.mouseY;
    block.Strafe = actions.strafe;
    block.Dash = actions.actions[kActDash];
    block.Fire = actions.actions[kActFire];
    block.RangeCycle = actions.actions[kActRangeCycle];
    block.RadarToggle = actions.actions[kActRadarToggle];
    if (unit) {
        int32_t slot = unit->GetSelectedWeapon();
        if (actions.actions[kActNextWeapon1] || actions.actions[kActNextWeapon2]) {
            slot = unit->NextWeapon();
        }
        // A slot outside 0 to 10 selects nothing; without this check it would write outside
        // WeaponSelect.
        if (slot >= 0 && slot < kWeaponSlots) {
            block.WeaponSelect[slot] = 1;
        }
    }
    return block;
}
