/*
 * A simple unit that moves straight ahead at a fixed speed while it has durability left.
 * Constructor and Update both go through PlaceModel, which keeps model, height and axes in step
 * with Position and Yaw.
 */
#include "apps/unittool/ProbeUnit.h"

#include <numbers>

#include "engine/core/MathTable.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/units/UnitNumbers.h"

CProbeUnit::CProbeUnit(const ProbeDesc& desc) : m_speed(desc.speed), m_clearance(desc.position.y) {
    Model = new CModel(nullptr);
    Position = desc.position;
    // Yaw counts 65536 to a full turn: 90 degrees becomes 16384.
    Yaw = TruncateToInt(desc.yawDegrees / 360.0 * 65536.0);
    Spec.SensorRange = desc.sensorRange;
    Spec.SensorAngle = desc.sensorDegrees * std::numbers::pi_v<float> / 180.0f;
    Spec.RadarRange = desc.radarRange;
    Spec.MaxDurability = desc.durability;
    Spec.Concealment = desc.concealment;
    RadarOn = desc.radarOn && desc.radarRange > 0.0f ? 1 : 0;
    Squad = desc.squad;
    SetDurability(desc.durability);
    PlaceModel();
}

bool CProbeUnit::Update() {
    if (Durability > 0 && m_speed != 0.0f) {
        Position.x += Front.x * m_speed;
        Position.z += Front.z * m_speed;
        PlaceModel();
    }
    return CMapObjectUnit::Update();
}

void CProbeUnit::PlaceModel() {
    const float ground = Map ? Map->GetGroundHeight(Position.x, Position.z) : 0.0f;
    // The described y is a height above ground, so it is added anew after each move.
    Position.y = ground + m_clearance;
    Model->ResetTransform();
    Model->RotateY(Yaw);
    Model->Move(Position.x, Position.y, Position.z);
    Model->UpdateMatrix(0);
    TakeModelAxes();
}
