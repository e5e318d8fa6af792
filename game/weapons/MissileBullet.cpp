#include "game/weapons/MissileBullet.h"

#include "engine/render/Model.h"
#include "game/units/Unit.h"

namespace {

float SteerDot(const CMatrix& m, int row, const CVector3& v) {
    return m.Get(row, 1) * v.x + m.Get(row, 2) * v.y + m.Get(row, 3) * v.z;
}

// A turn for a component of the direction: toward positive gives `positive`, toward negative
// its opposite, inside the dead zone none.
int32_t TurnFor(float component, int32_t positive) {
    if (component < -CMissileBullet::kDeadZone) {
        return -positive;
    }
    if (component > CMissileBullet::kDeadZone) {
        return positive;
    }
    return 0;
}

}  // namespace

void CMissileBullet::Fly(int32_t index) {
    Steer(index);
    StepEntry(index);
}

void CMissileBullet::Steer(int32_t index) {
    ProjectileEntry& entry = m_entries[size_t(index)];
    const CModel* target = entry.Target != nullptr ? entry.Target->GetModel() : nullptr;
    if (target == nullptr) {
        return;
    }
    CVector3 centre;
    target->GetCenter(&centre);
    const CVector3 d = centre - m_current[size_t(index)];
    const CMatrix& m = entry.Matrix;
    CVector3 local(SteerDot(m, 1, d), SteerDot(m, 2, d), SteerDot(m, 3, d));
    if (local.LengthSq() == 0.0f) {
        return;  // at the target's centre: keep the heading
    }
    local.Normalize();
    CMatrix yaw;
    CMatrix pitch;
    yaw.RotationY(TurnFor(local.x, kTurn));
    pitch.RotationX(TurnFor(local.y, -kTurn));
    const CMatrix turned = yaw * pitch * m;
    entry.Matrix = turned;
}
