#pragma once
// A unit for headless contact runs: a static unit whose sensors, radar, concealment and squad
// are given directly rather than by a unit-list record, with a model of no meshes whose
// centre is its position. It can drive straight ahead at a fixed speed.
#include "game/units/StaticUnit.h"

struct ProbeDesc {
    CVector3 position;
    float yawDegrees = 0.0f;
    float sensorRange = 0.0f;
    float sensorDegrees = 60.0f;
    float radarRange = 0.0f;
    bool radarOn = false;
    int32_t concealment = 0;
    CSquad* squad = nullptr;
    float speed = 0.0f;  // units per frame along the heading
    int32_t durability = 800;
};

class CProbeUnit : public CMapObjectUnit {
public:
    explicit CProbeUnit(const ProbeDesc& desc);

    // Moves by the speed along the heading, on the ground's height plus the start's clearance.
    bool Update() override;
    // Stands the unit on the map's ground with the start's clearance (y of the description).
    void PlaceModel();

private:
    float m_speed;
    float m_clearance;
};
