// The mission manager's choice of the built-in mission script.
#include "game/battle/MissionMgr.h"

#include "game/battle/BuiltInMissionScripts.h"
#include "game/battle/MissionData.h"
#include "game/battle/SquadSetup.h"

namespace {

// A set-up holds the local player when one of its members (with a unit) is driven by him.
bool HasLocalPlayer(const SquadSetup& setup) {
    for (const MemberSetup& member : setup.Members) {
        if (member.Type >= 0 && member.ControllerKind == kControllerPlayer) return true;
    }
    return false;
}

}  // namespace

void CMissionMgr::FillScript(int32_t index, const SquadSetup* setups) {
    if (!m_missionData) return;
    const int32_t networkSquad = setups ? NetworkScriptSquad(HasLocalPlayer(setups[0]), HasLocalPlayer(setups[1])) : 0;
    BuildMissionScript(*m_missionData, index, networkSquad);
}
