// The mission script's part of the battle world.
#include "game/battle/BattleWorld.h"

void CBattleWorld::InitScriptStates() {}

void CBattleWorld::ReleaseScriptStates() {
    for (std::vector<int32_t>& states : m_scriptStates) {
        states.clear();
    }
}

void CBattleWorld::RunMissionScript() {}
