#pragma once
// Reference count of every device object: born with one reference, deleted by the last
// Release.
#include <cstdint>

namespace gfx {

class Unknown {
public:
    Unknown() = default;
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    virtual uint32_t AddRef();
    virtual uint32_t Release();
    uint32_t GetRefCount() const { return m_refs; }

protected:
    virtual ~Unknown() = default;

private:
    uint32_t m_refs = 1;
};

// Adds a reference to a new value and drops the old one (self-assignment safe).
template <class T>
void AssignRef(T*& slot, T* value) {
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

}  // namespace gfx
