#pragma once
// Missiles: rockets that turn toward their target's centre every frame, at most 70 angle
// units (of 65536 a turn) to each side and up or down, with a small dead zone ahead.
#include "game/weapons/ModelBullet.h"

class CMissileBullet : public CModelBullet {
public:
    static constexpr int32_t kTurn = 70;
    static constexpr float kDeadZone = 0.01f;

    explicit CMissileBullet(CY3DVisualContext* context = nullptr) : CModelBullet(kBulletMissile, context) {}

protected:
    void Fly(int32_t index) override;
    bool HasFlame() const override { return true; }

private:
    // Turns the entry toward its target; nothing without a target model, or with the missile
    // at the target's very centre (no direction to turn to).
    void Steer(int32_t index);
};
