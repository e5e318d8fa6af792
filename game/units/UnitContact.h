#pragma once
// What one unit knows about another: entry i of every unit's table is about the unit of
// unit index i.
#include <cstdint>

#include "engine/core/Vector3.h"

class CUnit;

constexpr int kMaxUnits = 128;

struct UnitContact {
    CUnit* Unit = nullptr;  // null while no unit ever stood at that index
    CVector3 LocalDir;
    CVector3 WorldDir;
    float Distance = 0.0f;  // -1 no live unit, -2 the unit's own entry
    uint8_t InRadarRange = 0;
    uint8_t InSensorAngle = 0;
    uint8_t InSensorRange = 0;
    uint8_t InWeaponRange[11]{};
    uint8_t InAimCone = 0;
    uint8_t KnownToSquad = 0;
    // The fields above are rewritten whole every frame; those below partly kept.
    uint8_t Detected = 0;
    uint8_t TargetedBy = 0;
    uint8_t SightBlocked = 0;
    uint8_t AttackedBy = 0;
    uint8_t SeenBy = 0;
    int32_t ScanProgress = 0;  // 1000 or more: scanned
};
