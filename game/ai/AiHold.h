#pragma once
// The computer controller of the unit classes whose own AI does not exist yet: it keeps its
// unit still (an all-zero control block every frame) and remembers the last order.
#include "game/ai/AiBase.h"
#include "game/units/Unit.h"

class CAiHold : public CAiBase {
public:
    // standsFor: the class name of the AI this controller stands in for.
    explicit CAiHold(CBattleWorld* world, const char* standsFor = "") : CAiBase(world), m_standsFor(standsFor) {}

    const char* GetStandsFor() const { return m_standsFor; }

    bool Update() override {
        Control = ControlBlock{};
        if (Unit) {
            Unit->SetControl(&Control);
        }
        return true;
    }
    bool HandleOrder(const CMessage& order) override {
        LastOrder = order;
        return true;
    }
    bool SetControl(const ControlBlock* control) override {
        Control = *control;
        if (Unit) {
            Unit->SetControl(&Control);
        }
        return true;
    }
    ControlBlock* GetControl() override { return &Control; }
    bool UpdateReverseFlag(int32_t, int32_t, int32_t) override { return true; }
    bool HoldStep() override { return true; }
    bool Report(int32_t) override { return true; }

private:
    const char* m_standsFor;
};
