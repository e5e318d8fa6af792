// The mission manager's choice of the built-in mission script.
#include "game/battle/MissionMgr.h"

void CMissionMgr::FillScript(int32_t index, const SquadSetup* setups) {}
