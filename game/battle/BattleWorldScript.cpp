// The mission script's part of the battle world.
#include "game/battle/BattleWorld.h"

#include "game/battle/MissionData.h"
#include "game/interface/ConsoleSystem.h"

// Reads m_missionData, so SetupMission has to store the new data before calling this; null data
// starts the engine without a script.
void CBattleWorld::InitScriptStates() { m_script.Start(m_missionData ? &m_missionData->Script() : nullptr); }

void CBattleWorld::ReleaseScriptStates() { m_script.Release(); }

// StepBattle has already advanced m_frame, so the first run gets 1.
void CBattleWorld::RunMissionScript() { m_script.Run(*this, m_frame); }

void CBattleWorld::ShowObjectives() {
    // Does nothing until both console and mission data are there.
    if (m_console && m_missionData) {
        CMissionScriptEngine::FillObjectivePanel(m_missionData->Script(), m_console->GetObjectivePanel());
    }
}

int32_t* CBattleWorld::GetPrimaryStates() { return m_script.GetStateArray(kTablePrimary); }

int32_t* CBattleWorld::GetSecondaryStates() { return m_script.GetStateArray(kTableSecondary); }
