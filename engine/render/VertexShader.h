#pragma once
// A generated vertex shader (source generation and assembly come with the shader step).
#include "engine/core/RefObject.h"

namespace gfx {
class VertexShader;
}

class CVertexShader : public CRefObject {
public:
    // The device shader bound by the render context.
    virtual gfx::VertexShader* GetShader() const { return m_shader; }

protected:
    gfx::VertexShader* m_shader = nullptr;
};
