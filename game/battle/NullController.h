#pragma once
// The inert controller: its unit receives no control block and orders are ignored.
#include "game/battle/UnitController.h"

class CNullController : public CUnitController {
public:
    explicit CNullController(CBattleWorld* world) : CUnitController(world) {}

    bool Update() override { return true; }
    bool HandleOrder(const CMessage&) override { return true; }
};
