#pragma once
// Sprite manager: owns the sprite batches (filled by the sprite step).
#include "engine/core/RefList.h"

class CY3DVisualContext;

class SpriteMgr {
public:
    explicit SpriteMgr(CY3DVisualContext* context);
    virtual ~SpriteMgr();
    SpriteMgr(const SpriteMgr&) = delete;
    SpriteMgr& operator=(const SpriteMgr&) = delete;

private:
    CY3DVisualContext* m_context;
    CRefList m_sprites;
};
