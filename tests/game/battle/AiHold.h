#pragma once
// A computer controller for tests: it keeps its unit still (an all-zero control block every
// frame) and remembers the last order.
#include "game/ai/AiBase.h"

class CAiHold : public CAiBase {
public:
    // standsFor: the class name of the AI this controller stands in for.
    explicit CAiHold(CBattleWorld* world, const char* standsFor = "") : CAiBase(world), m_standsFor(standsFor) {}

    const char* GetStandsFor() const { return m_standsFor; }

    // The base frame: the block is cleared and handed over; nothing thinks, drives or attacks.
    void Think() override {}
    bool HandleOrder(const CMessage& order) override {
        LastOrder = order;
        return true;
    }
    bool UpdateReverseFlag(int32_t, int32_t, int32_t) override { return true; }
    bool HoldStep() override { return true; }
    bool Report(int32_t) override { return true; }

protected:
    void MoveStep() override {}
    void AttackModeStep() override {}

private:
    const char* m_standsFor;
};
