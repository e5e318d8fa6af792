#pragma once
// Bytes of a vertex or index buffer, kept in memory (readable also when the buffer was made
// write-only); the backend keeps its own copy and is sent the bytes written through a lock
// when the buffer is next drawn from.
#include <cstdint>
#include <vector>

#include "platform/gfx/Resource.h"

namespace gfx {

class Buffer : public Resource {
public:
    // size 0 locks to the end of the buffer. A lock that may write marks its bytes changed.
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    HRESULT Unlock() { return D3D_OK; }

    uint32_t GetLength() const { return uint32_t(m_data.size()); }
    uint32_t GetUsage() const { return m_usage; }
    uint32_t GetPool() const { return m_pool; }
    const uint8_t* GetData() const { return m_data.data(); }

    // Backend bookkeeping: object name (0: none yet) and the changed bytes [begin, end) not
    // yet sent to it.
    uint32_t backendName = 0;
    uint32_t changedBegin = 0;
    uint32_t changedEnd = 0;
    bool HasChanges() const { return changedBegin < changedEnd; }
    void MarkSent() { changedBegin = changedEnd = 0; }

    void DetachFromDevice() override;

protected:
    Buffer(Device* device, uint32_t length, uint32_t usage, uint32_t pool)
        : Resource(device), changedEnd(length), m_data(length), m_usage(usage), m_pool(pool) {}
    ~Buffer() override;

private:
    std::vector<uint8_t> m_data;
    uint32_t m_usage, m_pool;
};

}  // namespace gfx
