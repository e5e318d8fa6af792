#pragma once
// Base of the computer-driven controllers: what the squads read of them.
#include <cstdint>

#include "game/battle/UnitController.h"

class CAiBase : public CUnitController {
public:
    // The standing order being carried out.
    int32_t GetOrderState() const { return OrderState; }

protected:
    explicit CAiBase(CBattleWorld* world) : CUnitController(world) {}

    int32_t OrderState = 0;
};
