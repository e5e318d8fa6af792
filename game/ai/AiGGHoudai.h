#pragma once
// The computer gunner of a fixed gun battery: every 60 frames it picks a target from its own
// unit's contacts (anything that has hit it, else the nearest unit its sensors detect), turns
// the turret until the target lies straight ahead and fires its tank gun or missiles. Ground
// targets behind a blocked grid line are held fire on; aircraft are not. The battery never
// moves: orders other than attack only set the order state the console shows.
#include <cstdint>

#include "game/ai/AiBase.h"

class CAiGGHoudai : public CAiBase {
public:
    // Attack modes: the attack runs only in the mode a think step sets.
    static constexpr int32_t kIdleMode = 0;
    static constexpr int32_t kEngageMode = 1;

    explicit CAiGGHoudai(CBattleWorld* world) : CAiBase(world) {}

    bool HandleOrder(const CMessage& order) override;
    bool UpdateReverseFlag(int32_t, int32_t, int32_t) override { return true; }
    bool HoldStep() override { return true; }
    bool Report(int32_t) override { return true; }

    // Target choice, every 60 updates.
    void Think() override;
    // Line check, radar, turret turn and fire.
    void AttackStep();
    // The battery does not move.
    void MoveStep() override {}

protected:
    void AttackModeStep() override;
};
