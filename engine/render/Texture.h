#pragma once
// A texture of the texture manager (loading, blanks, locks and quads come with the texture
// step).
#include "engine/core/RefObject.h"

namespace gfx {
class Texture;
}

class CTexture : public CRefObject {
public:
    // The device texture (no new reference).
    virtual gfx::Texture* GetD3DTexture() const { return m_texture; }

protected:
    gfx::Texture* m_texture = nullptr;
};
