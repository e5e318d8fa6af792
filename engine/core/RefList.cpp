/*
 * Keeps reference-counted objects in a doubly linked list whose links and owner pointer sit in the
 * objects themselves. An object can therefore be in one list at a time, and adding it first takes
 * it out of its present list. Adding and erasing leave the reference count alone; ReleaseAll is
 * what gives up one reference per object. The count, both ends and the owner pointers must change
 * together.
 */
#include "engine/core/RefList.h"

#include "engine/core/DebugLog.h"
#include "engine/core/RefObject.h"

CRefList::~CRefList() { ReleaseAllAndUnlink(); }

void CRefList::ReleaseAllAndUnlink() {
    ReleaseAll();
    UnlinkSurvivors();
}

void CRefList::Clear() {
    m_head = nullptr;
    m_tail = nullptr;
    m_count = 0;
}

void CRefList::ReleaseAll() {
    CRefObject* obj = m_head;
    while (obj) {
        // Read before the object can be deleted.
        CRefObject* next = obj->m_next;
        if (obj->m_refCount == 1) {
            Erase(obj);
            delete obj;
        } else {
            // Others still hold references, so the object stays linked here until UnlinkSurvivors
            // or Erase.
            obj->Release();
        }
        obj = next;
    }
}

void CRefList::UnlinkSurvivors() {
    for (CRefObject* obj = m_head; obj; obj = obj->m_next) {
        // Without this, a surviving object would point to a destroyed list, and its next insertion
        // would call Erase on that list.
        obj->m_owner = nullptr;
    }
    Clear();
}

void CRefList::TakeFromOwner(CRefObject* obj) {
    if (obj->m_owner) {
        obj->m_owner->Erase(obj);
    }
}

int32_t CRefList::AddHead(CRefObject* obj) {
    // Must come before m_head is read: if obj is already the head, it would otherwise be linked to
    // itself.
    TakeFromOwner(obj);
    obj->m_owner = this;
    obj->m_prev = nullptr;
    obj->m_next = m_head;
    if (m_head) {
        m_head->m_prev = obj;
    } else {
        m_tail = obj;
    }
    m_head = obj;
    return ++m_count;
}

int32_t CRefList::AddTail(CRefObject* obj) {
    TakeFromOwner(obj);
    obj->m_owner = this;
    obj->m_prev = m_tail;
    obj->m_next = nullptr;
    if (m_tail) {
        m_tail->m_next = obj;
    } else {
        m_head = obj;
    }
    m_tail = obj;
    return ++m_count;
}

int32_t CRefList::InsertAfter(CRefObject* obj, CRefObject* after) {
    if (!after) {
        return AddHead(obj);
    }
    // A refused insertion changes nothing and returns the present count, so the result alone does
    // not show success.
    if (after == obj || after->m_owner != this) {
        return m_count;
    }
    TakeFromOwner(obj);
    obj->m_owner = this;
    obj->m_prev = after;
    // Read after TakeFromOwner, because obj may have been the very neighbour that follows.
    obj->m_next = after->m_next;
    if (after->m_next) {
        after->m_next->m_prev = obj;
    } else {
        m_tail = obj;
    }
    after->m_next = obj;
    return ++m_count;
}

int32_t CRefList::Erase(CRefObject* obj) {
    if (m_count == 0) {
        DebugPrint("CRefList::Erase 不正な削除要求エラー");
        return 0;
    }
    if (!obj) {
        DebugPrint("CRefList::Erase 不正な引数エラー");
        return 0;
    }
    // Unlinking an object of another list would corrupt that list's ends and this one's count.
    if (obj->m_owner != this) {
        DebugPrint("CRefList::Erase 不正な引数エラー");
        return m_count;
    }
    obj->m_owner = nullptr;
    CRefObject* prev = obj->m_prev;
    CRefObject* next = obj->m_next;
    // A missing neighbour means obj was at that end, so the list's own pointer moves instead.
    // Erasing the sole object sets both ends to null.
    if (prev) {
        prev->m_next = next;
    } else {
        m_head = next;
    }
    if (next) {
        next->m_prev = prev;
    } else {
        m_tail = prev;
    }
    return --m_count;
}

CRefObject* CRefList::GetAt(int32_t index) const {
    if (index < 0 || index >= m_count) {
        return nullptr;
    }
    CRefObject* obj = m_head;
    for (int32_t i = 0; i < index; ++i) {
        obj = obj->m_next;
    }
    return obj;
}

// Compares addresses and reads nothing from obj, so null or an object of another list simply gives
// -1.
int32_t CRefList::IndexOf(const CRefObject* obj) const {
    int32_t index = 0;
    for (const CRefObject* it = m_head; it; it = it->m_next, ++index) {
        if (it == obj) {
            return index;
        }
    }
    return -1;
}
