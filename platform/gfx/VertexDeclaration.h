#pragma once
// Vertex declaration: the element list, kept as given (up to the end marker).
#include <cstddef>
#include <vector>

#include "platform/gfx/D3D9Types.h"
#include "platform/gfx/Resource.h"

namespace gfx {

class VertexDeclaration : public Resource {
public:
    VertexDeclaration(Device* device, const D3DVERTEXELEMENT9* elements);
    const std::vector<D3DVERTEXELEMENT9>& GetElements() const { return m_elements; }

private:
    std::vector<D3DVERTEXELEMENT9> m_elements;
};

// Vertex shader: its token stream is kept; drawing uses the fixed-function pipeline.
class VertexShader : public Resource {
public:
    VertexShader(Device* device, const uint32_t* tokens, size_t count);
    const std::vector<uint32_t>& GetTokens() const { return m_tokens; }

private:
    std::vector<uint32_t> m_tokens;
};

}  // namespace gfx
