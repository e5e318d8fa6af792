#pragma once
// Texture manager: makes and shares the textures (filled by the texture step).
#include "engine/core/RefList.h"

class CY3DVisualContext;

class TextureMgr {
public:
    explicit TextureMgr(CY3DVisualContext* context);
    virtual ~TextureMgr();
    TextureMgr(const TextureMgr&) = delete;
    TextureMgr& operator=(const TextureMgr&) = delete;

private:
    CY3DVisualContext* m_context;
    CRefList m_textures;
};
