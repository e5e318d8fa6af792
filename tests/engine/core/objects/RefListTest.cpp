/*
 * Checks reference-counted objects that carry their own list links, and the list that strings them
 * together. A list takes over the one reference a new object starts with, and an object belongs to
 * at most one list at a time. The named test object logs its Release calls and its destruction
 * into the fixture's event list, which shows whether the list destroyed an object directly or
 * through Release. A shared walker verifies links, owner, tail and count after changes.
 */
#include "engine/core/RefList.h"
#include "engine/core/RefObject.h"
#include "engine/core/DebugLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An object with a name that records its destruction and its Release calls.
class CNamed : public CRefObject {
public:
    CNamed(std::string name, std::vector<std::string>& events) : m_name(std::move(name)), m_events(events) {}
    ~CNamed() override { m_events.push_back("~" + m_name); }
    // Logs first, because the base call may destroy this object; no member may be touched after
    // it.
    int32_t Release() override {
        m_events.push_back("Release " + m_name);
        return CRefObject::Release();
    }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    std::vector<std::string>& m_events;
};

// Walks the list both ways, checks its invariants and returns the names in order.
std::vector<std::string> Contents(const CRefList& list) {
    std::vector<std::string> names;
    const CRefObject* prev = nullptr;
    // The cast to CNamed below is valid only because these tests put nothing else into their
    // lists.
    for (const CRefObject* it = list.GetHead(); it; it = it->GetNext()) {
        EXPECT_EQ(it->GetOwner(), &list);
        EXPECT_EQ(it->GetPrev(), prev);
        names.push_back(static_cast<const CNamed*>(it)->Name());
        prev = it;
    }
    // `prev` is now the last node visited, or null for an empty list, which must have a null tail
    // too.
    EXPECT_EQ(list.GetTail(), prev);
    EXPECT_EQ(list.GetCount(), static_cast<int32_t>(names.size()));
    return names;
}

using Names = std::vector<std::string>;

class RefListTest : public ::testing::Test {
protected:
    CNamed* Make(const std::string& name) { return new CNamed(name, events); }
    CNamed* AddTo(CRefList& list, const std::string& name) {
        CNamed* obj = Make(name);
        list.AddTail(obj);
        return obj;
    }
    // The log sink is global and one test points it at a local vector, so it has to be removed
    // before another test logs.
    void TearDown() override { DebugLog.SetSink(nullptr); }

    // Lives in the fixture, so it is still there when lists local to a test body destroy their
    // objects at its end.
    std::vector<std::string> events;
};

TEST_F(RefListTest, CountingAndReleaseToZeroDestroysAndUnlinks) {
    CRefList list;
    CNamed* a = AddTo(list, "a");
    AddTo(list, "b");
    // Adding to the list did not raise the count: the creator's reference has become the list's.
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(a->AddRef(), 2);
    EXPECT_EQ(a->Release(), 1);
    EXPECT_TRUE(events == Names({"Release a"}));
    EXPECT_EQ(a->Release(), 0);
    EXPECT_TRUE(events == Names({"Release a", "Release a", "~a"}));
    EXPECT_EQ(Contents(list), Names({"b"}));
}

TEST_F(RefListTest, DeletingALinkedObjectDirectlyUnlinksIt) {
    CRefList list;
    AddTo(list, "a");
    CNamed* b = AddTo(list, "b");
    AddTo(list, "c");
    // Deleting skips the reference count, so the object's destructor has to take it out of the
    // list by itself.
    delete b;
    EXPECT_EQ(Contents(list), Names({"a", "c"}));
}

TEST_F(RefListTest, AddingMovesBetweenListsAndWithinOne) {
    CRefList a;
    CRefList b;
    AddTo(a, "x");
    CNamed* y = AddTo(a, "y");
    AddTo(a, "z");
    AddTo(b, "w");

    // The object leaves list a before it joins b. The return value is the new size of the
    // receiving list, and the reference count stays 1 through the move.
    EXPECT_EQ(b.AddTail(y), 2);
    EXPECT_EQ(Contents(a), Names({"x", "z"}));
    EXPECT_EQ(Contents(b), Names({"w", "y"}));
    EXPECT_EQ(y->GetRefCount(), 1);

    CNamed* w = static_cast<CNamed*>(b.GetHead());
    // Adding an object to the list it is already in only reorders it; the size must stay 2.
    EXPECT_EQ(b.AddTail(w), 2);
    EXPECT_EQ(Contents(b), Names({"y", "w"}));

    EXPECT_EQ(a.AddHead(w), 3);
    EXPECT_EQ(Contents(a), Names({"w", "x", "z"}));
    EXPECT_EQ(Contents(b), Names({"y"}));
}

TEST_F(RefListTest, InsertAfter) {
    CRefList list;
    CNamed* a = AddTo(list, "a");
    CNamed* b = AddTo(list, "b");

    // The predecessor is the tail here, so the tail has to move on to the new object; the next
    // insert lands in the middle.
    EXPECT_EQ(list.InsertAfter(Make("c"), b), 3);
    EXPECT_EQ(Contents(list), Names({"a", "b", "c"}));

    EXPECT_EQ(list.InsertAfter(Make("d"), a), 4);
    EXPECT_EQ(Contents(list), Names({"a", "d", "b", "c"}));

    // A null predecessor means the front of the list.
    EXPECT_EQ(list.InsertAfter(Make("e"), nullptr), 5);
    EXPECT_EQ(Contents(list), Names({"e", "a", "d", "b", "c"}));

    // Moving within the list keeps the count.
    EXPECT_EQ(list.InsertAfter(a, b), 5);
    EXPECT_EQ(Contents(list), Names({"e", "d", "b", "a", "c"}));
}

TEST_F(RefListTest, InsertAfterAForeignOrSelfPredecessorChangesNothing) {
    CRefList list;
    CRefList other;
    CNamed* a = AddTo(list, "a");
    CNamed* b = AddTo(other, "b");
    // Refused calls return the unchanged size of 1. A predecessor has to belong to this list and
    // must not be the object itself, since unlinking the object first would leave nothing to
    // insert after.
    EXPECT_EQ(list.InsertAfter(b, b), 1);
    EXPECT_EQ(list.InsertAfter(a, b), 1);
    EXPECT_EQ(list.InsertAfter(a, a), 1);
    EXPECT_EQ(Contents(list), Names({"a"}));
    EXPECT_EQ(Contents(other), Names({"b"}));
}

TEST_F(RefListTest, EraseRefusals) {
    std::vector<std::string> lines;
    DebugLog.SetSink([&](const std::string& line) { lines.push_back(line); });
    CRefList empty;
    CRefList list;
    CNamed* a = AddTo(list, "a");

    // A refused erase returns the current size, 0 for the empty list, and logs a line. A null
    // argument gets a different line from an object the list cannot give up.
    EXPECT_EQ(empty.Erase(a), 0);
    EXPECT_EQ(a->GetOwner(), &list);
    EXPECT_EQ(list.Erase(nullptr), 0);
    EXPECT_EQ(Contents(list), Names({"a"}));
    EXPECT_TRUE(lines == Names({"CRefList::Erase 不正な削除要求エラー", "CRefList::Erase 不正な引数エラー"}));

    // An object of another list is refused too.
    CRefList other;
    CNamed* b = AddTo(other, "b");
    EXPECT_EQ(list.Erase(b), 1);
    EXPECT_EQ(Contents(list), Names({"a"}));
    EXPECT_EQ(Contents(other), Names({"b"}));
}

TEST_F(RefListTest, EraseKeepsTheErasedLinksForWalkers) {
    CRefList list;
    std::vector<CRefObject*> all;
    for (const char* name : {"a", "b", "c", "d"}) {
        all.push_back(AddTo(list, name));
    }
    // Erase only unlinks. It neither releases nor destroys, so the object stays valid with its
    // owner cleared.
    EXPECT_EQ(list.Erase(all[1]), 3);
    EXPECT_EQ(all[1]->GetNext(), all[2]);
    EXPECT_EQ(all[1]->GetOwner(), nullptr);

    Names visited;
    // The loop step reads the next link of an object that was just erased. It works only because
    // Erase leaves that link in place; clearing it would end the walk after "a".
    for (CRefObject* it = list.GetHead(); it; it = it->GetNext()) {
        visited.push_back(static_cast<CNamed*>(it)->Name());
        list.Erase(it);
    }
    EXPECT_EQ(visited, Names({"a", "c", "d"}));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    // Erasing dropped no reference, so the test still has to free the four objects.
    for (CRefObject* obj : all) {
        delete obj;
    }
}

TEST_F(RefListTest, ReleaseAllDestroysSingleReferencesDirectly) {
    CRefList list;
    AddTo(list, "a");
    // Raised to two references, "b" survives ReleaseAll with one and stays linked.
    AddTo(list, "b")->AddRef();
    AddTo(list, "c");
    list.ReleaseAll();
    // "b" is released once; "a" and "c" are deleted without their Release being called.
    EXPECT_EQ(events, Names({"~a", "Release b", "~c"}));
    EXPECT_EQ(Contents(list), Names({"b"}));
    EXPECT_EQ(list.GetHead()->GetRefCount(), 1);
}

TEST_F(RefListTest, DestructorUnlinksSurvivors) {
    CNamed* survivor = nullptr;
    {
        CRefList list;
        AddTo(list, "a");
        survivor = AddTo(list, "b");
        survivor->AddRef();
        survivor->AddRef();
    }
    // The list gave up its one reference of three and cleared the owner. An owner left behind
    // would point to a dead list when the object is destroyed later.
    EXPECT_EQ(survivor->GetOwner(), nullptr);
    EXPECT_EQ(survivor->GetRefCount(), 2);
    EXPECT_EQ(survivor->Release(), 1);
    EXPECT_EQ(survivor->Release(), 0);
    EXPECT_EQ(events, Names({"~a", "Release b", "Release b", "Release b", "~b"}));
}

// An owner that gives up its objects in its own destructor and then lets its list member be
// destroyed too: an object someone else still holds is released once, not twice.
TEST_F(RefListTest, OwnerReleasingBeforeItsListReleasesSurvivorsOnce) {
    struct Owner {
        CRefList list;
        // This body runs before the destructor of the `list` member. "b" goes from 2 references to
        // 1 here and is unlinked, so the member's destructor no longer finds it. If it stayed
        // linked, it would be released again, down to 0, while the test still holds it.
        ~Owner() { list.ReleaseAllAndUnlink(); }
    };
    CNamed* held = nullptr;
    {
        Owner owner;
        AddTo(owner.list, "a");
        held = AddTo(owner.list, "b");
        held->AddRef();
    }
    EXPECT_EQ(held->GetOwner(), nullptr);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(events, Names({"~a", "Release b"}));
    EXPECT_EQ(held->Release(), 0);
}

TEST_F(RefListTest, ClearForgetsWithoutTouching) {
    CRefList list;
    CNamed* a = AddTo(list, "a");
    // The list drops its objects without telling them, so "a" still names it as owner and has to
    // be adopted by another list to be freed.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(a->GetOwner(), &list);
    CRefList other;
    other.AddTail(a);  // its old owner is empty now: the erase is refused, the add goes on
    EXPECT_EQ(Contents(other), Names({"a"}));
}

TEST_F(RefListTest, GetAtAndIndexOf) {
    CRefList list;
    CRefList other;
    CNamed* a = AddTo(list, "a");
    CNamed* b = AddTo(list, "b");
    CNamed* x = AddTo(other, "x");
    // Valid positions run from 0 to the size minus one; others give null. IndexOf answers -1 for
    // an object of another list as well as for null.
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(0), a);
    EXPECT_EQ(list.GetAt(1), b);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.IndexOf(b), 1);
    EXPECT_EQ(list.IndexOf(x), -1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
}

}  // namespace
