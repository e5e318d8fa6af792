/*
 * Counts references and deletes the object when the last one goes.
 */
#include "platform/gfx/Unknown.h"

namespace gfx {

uint32_t Unknown::AddRef() { return ++m_refs; }

uint32_t Unknown::Release() {
    if (m_refs == 0) return 0;
    // Kept in a local because the member is gone after the delete.
    uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

}  // namespace gfx
