#pragma once
// Base of the objects placed on a battle map. They are not units: they stand, are drawn by
// the map, block units and projectiles and may be destroyed by hits.
#include "engine/core/RefObject.h"

#include <cstdint>

class CMapObject : public CRefObject {
public:
    // Answers true; no caller asks more of it.
    virtual bool Check(uint32_t value) = 0;
    // One frame of the object.
    virtual bool Update() = 0;
    // A hit for amount points of durability.
    virtual bool Damage(int32_t amount) = 0;
};
