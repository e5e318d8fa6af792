#pragma once
// A mesh material (stage textures, blend types and texture animations come with the
// material step).
#include "engine/core/RefObject.h"
#include "platform/gfx/D3D9Types.h"

class CMaterial : public CRefObject {
public:
    virtual void SetMaterial(const gfx::D3DMATERIAL9& material) { m_material = material; }
    virtual const gfx::D3DMATERIAL9* GetMaterialPointer() const { return &m_material; }

protected:
    gfx::D3DMATERIAL9 m_material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f};
};
