#pragma once
// Reference-counted base of engine and game objects. A new object holds one reference (the
// one its creator or its list's owner keeps). An object sits in at most one CRefList; the
// links are read by code that walks a list and written only by CRefList.
// Not thread-safe: code that shares an object between threads locks around it.
#include <cstdint>

class CRefList;

class CRefObject {
public:
    CRefObject() = default;
    CRefObject(const CRefObject&) = delete;
    CRefObject& operator=(const CRefObject&) = delete;

    // Drops one reference; at exactly 0 the object deletes itself. Returns the new count.
    virtual int32_t Release();
    // Adds one reference; returns the new count.
    virtual int32_t AddRef();
    // Unlinks the object from its list first.
    virtual ~CRefObject();

    int32_t GetRefCount() const { return m_refCount; }
    CRefList* GetOwner() const { return m_owner; }
    CRefObject* GetPrev() const { return m_prev; }
    CRefObject* GetNext() const { return m_next; }

private:
    friend class CRefList;

    int32_t m_refCount = 1;
    CRefList* m_owner = nullptr;
    CRefObject* m_prev = nullptr;
    CRefObject* m_next = nullptr;
};
