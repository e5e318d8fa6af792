#pragma once
// Sprite manager: creates the sprite batches and keeps them until they are released.
#include <cstdint>

#include "engine/core/RefList.h"

class CSprite;
class CY3DVisualContext;

class SpriteMgr {
public:
    explicit SpriteMgr(CY3DVisualContext* context);
    virtual ~SpriteMgr();
    SpriteMgr(const SpriteMgr&) = delete;
    SpriteMgr& operator=(const SpriteMgr&) = delete;

    // A batch of `capacity` entries with one reference for the caller; null for a capacity
    // above CSprite::kMaxCapacity, whose quads 16-bit indices cannot reach.
    CSprite* CreateSprite(uint32_t capacity, uint32_t blendType);

    const CRefList& GetSprites() const { return m_sprites; }

private:
    CY3DVisualContext* m_context;
    CRefList m_sprites;
};
