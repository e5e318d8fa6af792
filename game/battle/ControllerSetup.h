#pragma once
// The request the battle set-up hands to the AI manager's controller factories.
#include <cstdint>

class CSquad;
class CSquadMember;
class CUnit;

struct ControllerSetup {
    int32_t Kind = 0;  // 0 inert, 1 local player, 2 AI, 3 remote player
    int32_t Side = 0;  // the squad's country
    CSquad* Squad = nullptr;
    CSquadMember* Member = nullptr;
    CUnit* Unit = nullptr;
    char Name[64]{};
    int32_t AiParam = 0;
    int32_t AiNumber = 0;
    int32_t AiSetting = 0;
};
