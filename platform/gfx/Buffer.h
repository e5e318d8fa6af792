#pragma once
// Bytes of a vertex or index buffer, kept in memory: drawn from there, and readable also
// when the buffer was made write-only.
#include <cstdint>
#include <vector>

#include "platform/gfx/Resource.h"

namespace gfx {

class Buffer : public Resource {
public:
    // size 0 locks to the end of the buffer.
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    HRESULT Unlock() { return D3D_OK; }

    uint32_t GetLength() const { return uint32_t(m_data.size()); }
    uint32_t GetUsage() const { return m_usage; }
    uint32_t GetPool() const { return m_pool; }
    const uint8_t* GetData() const { return m_data.data(); }

protected:
    Buffer(Device* device, uint32_t length, uint32_t usage, uint32_t pool)
        : Resource(device), m_data(length), m_usage(usage), m_pool(pool) {}

private:
    std::vector<uint8_t> m_data;
    uint32_t m_usage, m_pool;
};

}  // namespace gfx
