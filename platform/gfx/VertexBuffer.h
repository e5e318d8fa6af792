#pragma once
// Vertex buffer with the FVF it was made for.
#include "platform/gfx/Buffer.h"

namespace gfx {

class VertexBuffer : public Buffer {
public:
    VertexBuffer(Device* device, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool)
        : Buffer(device, length, usage, pool), m_fvf(fvf) {}
    uint32_t GetFVF() const { return m_fvf; }

private:
    uint32_t m_fvf;
};

}  // namespace gfx
