/*
 * Copies vertex elements and shader tokens, so the caller's arrays may go afterwards.
 */
#include "platform/gfx/VertexDeclaration.h"

namespace gfx {

VertexDeclaration::VertexDeclaration(Device* device, const D3DVERTEXELEMENT9* elements) : Resource(device) {
    constexpr size_t kMaxElements = 64;
    // Stops at the 0xFF end marker or after 64 elements; a null list gives none.
    for (size_t i = 0; elements && i < kMaxElements && elements[i].Stream != 0xFF; ++i)
        m_elements.push_back(elements[i]);
}

VertexShader::VertexShader(Device* device, const uint32_t* tokens, size_t count)
    : Resource(device), m_tokens(tokens, tokens + count) {}

}  // namespace gfx
