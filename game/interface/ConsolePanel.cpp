/*
 * Walks from panel to console to battle to player unit, giving null at the first missing link.
 */
#include "game/interface/ConsolePanel.h"

#include "game/battle/BattleWorld.h"
#include "game/interface/ConsoleSystem.h"

CBattleWorld* CConsolePanel::World() const { return m_console ? m_console->GetWorld() : nullptr; }

CUnit* CConsolePanel::PlayerUnit() const {
    const CBattleWorld* world = World();
    return world ? world->GetPlayerUnit() : nullptr;
}
