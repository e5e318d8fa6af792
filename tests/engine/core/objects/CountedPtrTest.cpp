/*
 * Exercises a shared-ownership pointer, the destroyers it can be given and the exceptions it
 * throws. A tracked object adds to an external counter when it dies and a recording destroyer
 * appends to an event list, so tests judge lifetime from these outputs instead of asking the
 * pointer. The counters and lists belong to the tests and must outlive the objects that write to
 * them. Failed accesses are checked by exception type and, through a small helper, by message
 * text.
 */
#include "engine/core/CountedPtr.h"
#include "engine/core/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct CTracked {
    // The null default lets `new CTracked[3]` work; an object left with a null counter is simply
    // not counted when it dies.
    explicit CTracked(int* destroyed = nullptr) : destroyed(destroyed) {}
    ~CTracked() {
        if (destroyed) {
            ++*destroyed;
        }
    }
    int* destroyed;
    int value = 7;
};

// A destroyer of our own that reports its Destroy calls and its own deletion.
class CRecordingDestroyer : public CDestroyer {
public:
    // Passing null as data is allowed here: Destroy then deletes a null pointer, which does
    // nothing.
    CRecordingDestroyer(CTracked* data, std::vector<std::string>& events) : m_data(data), m_events(events) {}
    ~CRecordingDestroyer() override { m_events.push_back("block deleted"); }
    void Destroy() override {
        m_events.push_back("destroy");
        delete m_data;
    }

private:
    CTracked* m_data;
    std::vector<std::string>& m_events;
};

// E has to be named by the caller and F is deduced. An exception of another type is not caught
// here, so it passes through and fails the test.
template <class E, class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.GetMessage();
    }
    return "no exception";
}

TEST(CountedPtr, EmptyPointerFailsAsNull) {
    CCountedPtr<CTracked> p;
    EXPECT_EQ(p.GetCount(), 0u);
    EXPECT_EQ(p.GetElementSize(), 0u);
    EXPECT_TRUE(p.IsNull());
    EXPECT_EQ(MessageOf<CNullPointerException>([&] { p.Get(); }), "Null pointerからのアクセス");
    // The throw must come from operator-> itself, before the member is read.
    EXPECT_THROW((void)p->value, CNullPointerException);
    p.Clear();
    EXPECT_TRUE(p.IsNull());
}

TEST(CountedPtr, OwnedObjectLivesWhileAnyCopyDoes) {
    int destroyed = 0;
    CCountedPtr<CTracked> first;
    first.Reset(new CTracked(&destroyed), true);
    // GetCount is the number of elements, not of sharers: 1 for a single object however many
    // copies exist, 3 for an array of three.
    EXPECT_EQ(first.GetCount(), 1u);
    EXPECT_EQ(first.GetElementSize(), sizeof(CTracked));
    CCountedPtr<CTracked> copy(first);
    CCountedPtr<CTracked> assigned;
    assigned = copy;
    // Going through a reference still brings the same address to both sides of the assignment.
    // Releasing the old data before taking the new would destroy the object here if this were its
    // last holder.
    const CCountedPtr<CTracked>& itself = assigned;
    assigned = itself;  // assignment to itself keeps the data
    EXPECT_EQ(first.Get(), assigned.Get());

    // Three pointers share the object now. Clearing two leaves the counter at 0, and clearing the
    // third takes it to 1.
    first.Clear();
    EXPECT_TRUE(first.IsNull());
    copy.Clear();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(assigned->value, 7);
    assigned.Clear();
    EXPECT_EQ(destroyed, 1);
}

TEST(CountedPtr, AssignmentAndResetReleaseTheOldData) {
    int destroyed = 0;
    CCountedPtr<CTracked> a;
    a.Reset(new CTracked(&destroyed), true);
    CCountedPtr<CTracked> b;
    b.Reset(new CTracked(&destroyed), true);
    CCountedPtr<CTracked> keep(b);

    // From here a and b share the first object and keep alone holds the second. Resetting keep
    // destroys the second (1), resetting a leaves the first to b (still 1), and clearing b
    // destroys it (2). The two later objects die with a and keep, after the checks.
    b = a;  // b's old object is still held by keep
    EXPECT_EQ(destroyed, 0);
    keep.Reset(new CTracked(&destroyed), true);  // the last sharer of the old object
    EXPECT_EQ(destroyed, 1);
    a.Reset(new CTracked(&destroyed), true);  // b still shares a's first object
    EXPECT_EQ(destroyed, 1);
    b.Clear();
    EXPECT_EQ(destroyed, 2);
}

// A chain of nodes, each holding the next: stepping a pointer along it drops the node that
// holds the pointer being copied.
struct CNode {
    CCountedPtr<CNode> next;
    int value = 0;
};

TEST(CountedPtr, AssignmentFromAPointerInsideTheOldDataKeepsTheNewData) {
    CCountedPtr<CNode> head;
    head.Reset(new CNode, true);
    head->value = 1;
    head->next.Reset(new CNode, true);
    head->next->value = 2;

    // The assignment must secure the second node before it lets go of the first. Destroying the
    // first node also destroys its `next`, which is the very pointer being read on the right-hand
    // side.
    head = head->next;  // the first node, and the pointer copied from, go
    EXPECT_EQ(head->value, 2);
    EXPECT_EQ(head.GetCount(), 1u);
    EXPECT_TRUE(head->next.IsNull());
}

TEST(CountedPtr, NotOwnedDataIsNeverDestroyed) {
    int destroyed = 0;
    // This object lives on the stack, so deleting it through the pointer would be undefined
    // behaviour. The counter is read while the object is still in scope, before its own destructor
    // raises it.
    CTracked object(&destroyed);
    {
        CCountedPtr<CTracked> p;
        p.Reset(&object, false);
        CCountedPtr<CTracked> copy(p);
        EXPECT_EQ(copy.GetCount(), 1u);
        EXPECT_EQ(copy.Get(), &object);
    }
    EXPECT_EQ(destroyed, 0);
}

TEST(CountedPtr, ArrayAccessIsBoundedAndArrayDeleted) {
    int destroyed = 0;
    CTracked* items = new CTracked[3];
    for (int i = 0; i < 3; ++i) {
        items[i].destroyed = &destroyed;
        items[i].value = i;
    }
    CCountedPtr<CTracked> p;
    // The arguments after the address are ownership, element count and the choice of array
    // deletion. Each element carries the counter, so deleting the array must add 3, not 1.
    p.Reset(items, true, 3, true);
    EXPECT_EQ(p.GetCount(), 3u);
    EXPECT_EQ(p.GetAt(2), &items[2]);
    EXPECT_EQ(p.GetAt(2)->value, 2);
    EXPECT_EQ(MessageOf<CIndexOutOfBoundsException>([&] { p.GetAt(3); }), "配列範囲外へのメモリへのアクセス");
    // Seen as a signed number this index is -1, which a signed comparison with the count would let
    // through.
    EXPECT_THROW(p.GetAt(0xFFFFFFFFu), CIndexOutOfBoundsException);
    p.Clear();
    EXPECT_EQ(destroyed, 3);
}

TEST(CountedPtr, CountZeroKeepsTheAddressWithoutBlock) {
    CTracked object;
    CCountedPtr<CTracked> p;
    p.Reset(&object, false, 0);
    // IsNull looks at the address, while access is checked against the count. With count 0 even
    // the first element is out of range, so Get reports a bounds error and not a null pointer.
    EXPECT_FALSE(p.IsNull());
    EXPECT_EQ(p.GetCount(), 0u);
    EXPECT_THROW(p.Get(), CIndexOutOfBoundsException);

    // A destroyer given with count 0 has no block to live in: it goes at once, the data stays.
    std::vector<std::string> events;
    int destroyed = 0;
    CTracked owned(&destroyed);
    // Ownership is passed as true, yet the data is a stack object that must survive: with count 0
    // nothing is kept that could destroy it later.
    p.Reset(&owned, true, 0, false, new CRecordingDestroyer(&owned, events));
    EXPECT_EQ(events, (std::vector<std::string>{"block deleted"}));
    EXPECT_THROW(p.Get(), CIndexOutOfBoundsException);
    p.Clear();
    EXPECT_EQ(destroyed, 0);
}

TEST(CountedPtr, OwnDestroyerRunsOnceAndIsDeletedWithTheBlock) {
    std::vector<std::string> events;
    int destroyed = 0;
    CTracked* object = new CTracked(&destroyed);
    {
        CCountedPtr<CTracked> p;
        // The destroyer deletes the object itself. A final count of 1 shows that the pointer does
        // not delete it a second time.
        p.Reset(object, true, 1, false, new CRecordingDestroyer(object, events));
        CCountedPtr<CTracked> copy(p);
        p.Clear();
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(events, (std::vector<std::string>{"destroy", "block deleted"}));
    EXPECT_EQ(destroyed, 1);
}

TEST(CountedPtr, DestroyerWithoutOwnershipIsASyntaxError) {
    std::vector<std::string> events;
    CTracked object;
    CCountedPtr<CTracked> p;
    // The unique_ptr stays the owner, because a refused Reset does not take the destroyer over. If
    // Reset deleted it before throwing, it would be deleted twice.
    auto destroyer = std::make_unique<CRecordingDestroyer>(nullptr, events);
    EXPECT_EQ(MessageOf<CSyntaxException>([&] { p.Reset(&object, false, 1, false, destroyer.get()); }),
              "所有権が無いのに解体オブジェクトが指定されている");
    EXPECT_TRUE(p.IsNull());
    EXPECT_EQ(p.GetCount(), 0u);
}

// The ownership check guards the block a destroyer would become: with count 0 no block is
// made, so a destroyer without ownership is no error there.
TEST(CountedPtr, DestroyerWithoutOwnershipIsRefusedOnlyWhereABlockIsMade) {
    // Refusal needs both conditions: a count above 0 and no ownership. Count 1 or 3 without
    // ownership is refused, while count 0 without it and count 1 with it pass.
    const struct {
        uint32_t count;
        bool owns;
        bool refused;
    } cases[] = {
        {0, false, false},
        {1, false, true},
        {3, false, true},
        {0, true, false},
        {1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << (c.owns ? " owned" : " not owned"));
        std::vector<std::string> events;
        CTracked objects[3];
        // The objects are on the stack, so the destroyer gets null data and its Destroy has
        // nothing to delete.
        auto destroyer = std::make_unique<CRecordingDestroyer>(nullptr, events);
        CCountedPtr<CTracked> p;
        bool refused = false;
        try {
            p.Reset(objects, c.owns, c.count, false, destroyer.get());
            // Reached only when Reset did not throw; after a refusal the unique_ptr still deletes
            // the destroyer. With count 0 the destroyer is already gone, and release only drops
            // the stale address so that it is not deleted again.
            destroyer.release();  // the pointer has it now
        } catch (const CSyntaxException&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused);
        if (c.refused) {
            EXPECT_TRUE(p.IsNull());
        } else if (c.count == 0) {
            EXPECT_FALSE(p.IsNull());
            EXPECT_EQ(p.GetCount(), 0u);
            EXPECT_THROW(p.Get(), CIndexOutOfBoundsException);
            EXPECT_EQ(events, (std::vector<std::string>{"block deleted"}));
        } else {
            EXPECT_EQ(p.GetCount(), c.count);
            EXPECT_EQ(p.Get(), &objects[0]);
            p.Clear();
            EXPECT_EQ(events, (std::vector<std::string>{"destroy", "block deleted"}));
        }
    }
}

TEST(Exception, MessagesAndCommonBase) {
    struct Case {
        // Held through the base type, so each message has to be reachable without knowing the
        // concrete class.
        std::unique_ptr<CException> exception;
        std::string message;
    };
    Case cases[] = {
        {std::make_unique<CException>(), ""},
        {std::make_unique<CNullPointerException>(), "Null pointerからのアクセス"},
        {std::make_unique<CIndexOutOfBoundsException>(), "配列範囲外へのメモリへのアクセス"},
        {std::make_unique<CSyntaxException>("構文"), "構文"},
        {std::make_unique<CRuntimeException>("範囲"), "範囲"},
        {std::make_unique<CRuntimeException>(""), "実行時例外（範囲外の数値が指定されている)"},
        {std::make_unique<CInterruptedException>(), "InterruptedException例外が発生"},
        {std::make_unique<CIllegalMonitorStateException>(), "CIllegalMonitorStateException例外が発生"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exception->GetMessage(), c.message);
    }
    // The helper catches by reference, so a derived exception caught as the base keeps its own
    // message.
    EXPECT_EQ(MessageOf<CException>([] { throw CInterruptedException(); }), "InterruptedException例外が発生");
}

}  // namespace
