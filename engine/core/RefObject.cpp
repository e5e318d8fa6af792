/*
 * Counts references and deletes the object at zero, unlinking it from its list.
 */
#include "engine/core/RefObject.h"

#include "engine/core/RefList.h"

int32_t CRefObject::Release() {
    // Kept in a local, since no member may be read after delete this.
    const int32_t count = --m_refCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

int32_t CRefObject::AddRef() { return ++m_refCount; }

CRefObject::~CRefObject() {
    if (m_owner) {
        m_owner->Erase(this);
    }
}
