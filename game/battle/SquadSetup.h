#pragma once
// The players' squad set-up the battle scene fills and hands to the mission manager: one
// record per player squad.
#include <cstdint>

#include "game/battle/MissionData.h"

struct MemberSetup {
    char Name[64]{};
    int32_t Country = 0;
    int32_t Type = -1;  // -1: an empty member
    int32_t Reg = 0;
    MissionWeaponSlot Weapons[kUnitWeaponSlots]{};
    int32_t ControllerKind = kControllerPlayer;  // 1 local player, 3 remote player
    char CrewName[64]{};
    int32_t AiParam = 0;
    int32_t AiNumber = 0;
    int32_t NetSlot = 0;  // network play: the player id of the lobby slot
};

struct SquadSetup {
    int32_t Side = 0;  // 0 Fox, 1 Hound
    char Name[64]{};
    MemberSetup Members[kMissionSquadMembers];
};
