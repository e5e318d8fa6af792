#pragma once
// The computer controller of every unit class until the classes' own AI exists: it keeps its
// unit still (an all-zero control block every frame) and remembers the last order.
#include "game/ai/AiBase.h"
#include "game/battle/ControlBlock.h"
#include "game/units/Unit.h"

class CAiHold : public CAiBase {
public:
    explicit CAiHold(CBattleWorld* world) : CAiBase(world) {}

    bool Update() override {
        if (Unit) {
            const ControlBlock still{};
            Unit->SetControl(&still);
        }
        return true;
    }
    bool HandleOrder(const CMessage& order) override {
        LastOrder = order;
        return true;
    }
};
