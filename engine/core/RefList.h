#pragma once
// Intrusive doubly linked list of CRefObjects. The list takes no reference of its own: the
// reference an object is born with is the one the list's owner holds. Adding an object takes
// it out of the list it was in (also when that is this list: it moves).
// Not thread-safe. An object's destructor must not release other objects of the same list
// while ReleaseAll runs (the walk has already read the next link).
#include <cstdint>

class CRefObject;

class CRefList {
public:
    CRefList() = default;
    CRefList(const CRefList&) = delete;
    CRefList& operator=(const CRefList&) = delete;
    // Releases every object; survivors (count above 1) are unlinked and no longer name this
    // list as their owner.
    ~CRefList();

    // Forgets every object without touching them (they keep naming this list as owner).
    void Clear();
    // Destroys objects with a count of 1, releases the others once; first to last.
    void ReleaseAll();
    // What an owner does when it gives up its objects for good: ReleaseAll, then unlinks the
    // survivors, so that a later ReleaseAll (the list's own destructor) releases none of them
    // a second time.
    void ReleaseAllAndUnlink();

    CRefObject* GetHead() const { return m_head; }
    CRefObject* GetTail() const { return m_tail; }
    int32_t GetCount() const { return m_count; }

    int32_t AddHead(CRefObject* obj);
    int32_t AddTail(CRefObject* obj);
    // Links obj right after `after`; with a null `after`, links it first. An `after` that is
    // not in this list (or is obj itself) is refused: nothing changes.
    int32_t InsertAfter(CRefObject* obj, CRefObject* after);
    // Unlinks obj; an object of another list (or of none) is refused and nothing changes.
    // The erased object keeps its own prev/next links, so a walk that erases the object it
    // stands on can still step to the next one.
    int32_t Erase(CRefObject* obj);

    // Null when index is negative or not below the count. Linear.
    CRefObject* GetAt(int32_t index) const;
    // 0-based position, -1 when absent (also for null). Linear.
    int32_t IndexOf(const CRefObject* obj) const;

private:
    void TakeFromOwner(CRefObject* obj);
    void UnlinkSurvivors();

    CRefObject* m_head = nullptr;
    CRefObject* m_tail = nullptr;
    int32_t m_count = 0;
};
