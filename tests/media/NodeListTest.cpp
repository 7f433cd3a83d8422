/*
 * Checks how a list of node pointers and the count stored in each node stay in step. AddHead and
 * AddTail raise m_nListCount, Remove and RemoveHead lower it, and the plain list's other ways of
 * dropping nodes leave it as it was. CFileNodeList builds on that count, deleting a node when its
 * release takes the count to zero. Because one node may sit in several lists, the later tests also
 * change counts from two threads at once.
 */
#include "media/CFileNode.h"
#include "media/CFileNodeList.h"
#include "media/NodeList.h"
#include "support/VirtualSlot.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// A node that reports its destruction.
class TrackedNode : public CFileNode
{
public:
    // The counter must outlive the node, because the destructor writes through this pointer. It is
    // a plain int, so tracked nodes have to die on one thread.
    explicit TrackedNode(int* pDeaths) : m_pDeaths(pDeaths) {}
    ~TrackedNode() override { ++*m_pDeaths; }

private:
    int* m_pDeaths;
};

// GetNext returns the node at pos and then moves pos on, leaving null after the last node, which
// ends the loop.
std::vector<CFileNode*> Contents(const NodeList<CFileNode>& list)
{
    std::vector<CFileNode*> out;
    POSITION pos = list.GetHeadPosition();
    while (pos)
        out.push_back(list.GetNext(pos));
    return out;
}

TEST(NodeListTest, AddingCountsMembershipAndKeepsOrder)
{
    CFileNode a, b, c;
    NodeList<CFileNode> list;
    list.AddTail(&b);
    list.AddHead(&a);
    list.AddTail(&c);
    EXPECT_EQ(Contents(list), (std::vector<CFileNode*>{&a, &b, &c}));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(a.m_nListCount, 1);

    NodeList<CFileNode> other;
    other.AddTail(&a);
    // The count lives in the node, not in the list, so membership of both lists adds up to 2.
    EXPECT_EQ(a.m_nListCount, 2);
    other.RemoveAll();
    EXPECT_EQ(a.m_nListCount, 2) << "RemoveAll leaves counts alone";

    // Backwards from the tail.
    std::vector<CFileNode*> reversed;
    POSITION pos = list.GetTailPosition();
    while (pos)
        reversed.push_back(list.GetPrev(pos));
    EXPECT_EQ(reversed, (std::vector<CFileNode*>{&c, &b, &a}));
    EXPECT_THROW(list.AddTail(nullptr), CInvalidArgException);
    list.RemoveAll();
}

TEST(NodeListTest, RemovalsCountAsTheirKindSays)
{
    CFileNode a, b, c, d;
    NodeList<CFileNode> list;
    for (CFileNode* p : {&a, &b, &c})
        list.AddTail(p);

    // Starts at -1 so that the 0 read below must have been written by RemoveHead.
    INT nRemaining = -1;
    EXPECT_EQ(list.RemoveHead(&nRemaining), &a);
    EXPECT_EQ(nRemaining, 0);
    EXPECT_EQ(a.m_nListCount, 0);

    EXPECT_TRUE(list.Remove(&c, &nRemaining));
    EXPECT_EQ(c.m_nListCount, 0);
    EXPECT_FALSE(list.Remove(&d)) << "not held";
    EXPECT_EQ(d.m_nListCount, 0);

    // RemoveAt and InsertAfter are plain position operations: counts unchanged.
    const POSITION posB = list.Find(&b);
    // Stops the test here on failure, since the steps below work on this position and RemoveAt
    // throws on null.
    ASSERT_NE(posB, nullptr);
    list.InsertAfter(posB, &d);
    EXPECT_EQ(Contents(list), (std::vector<CFileNode*>{&b, &d}));
    EXPECT_EQ(d.m_nListCount, 0);
    list.RemoveAt(posB);
    // Taking b out by position keeps the 1 its AddTail gave it, while d is in the list with a
    // count of 0. Mixing position operations with counted ones therefore makes the count differ
    // from real membership.
    EXPECT_EQ(b.m_nListCount, 1);
    EXPECT_EQ(Contents(list), (std::vector<CFileNode*>{&d}));
    EXPECT_EQ(list.FindIndex(0), list.GetHeadPosition());
    // One node is left, so 0 is the only valid index. An index past the end or below zero gives
    // null instead of throwing.
    EXPECT_EQ(list.FindIndex(1), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);

    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.RemoveHead(), nullptr) << "an empty list has no head";
}

TEST(NodeListTest, NullPositionIsAnInvalidArgument)
{
    CFileNode a;
    NodeList<CFileNode> list;
    POSITION pos = nullptr;
    EXPECT_THROW(list.GetNext(pos), CInvalidArgException);
    EXPECT_THROW(list.GetPrev(pos), CInvalidArgException);
    EXPECT_THROW(list.RemoveAt(nullptr), CInvalidArgException);
    list.AddTail(&a);
    pos = list.GetHeadPosition();
    EXPECT_EQ(list.GetNext(pos), &a);
    EXPECT_EQ(pos, nullptr);
    // The step over the only node left pos null, so going on is an error and not a quiet null
    // result. Loops must test pos before each call.
    EXPECT_THROW(list.GetNext(pos), CInvalidArgException);
    list.RemoveAll();
}

// The node is on the stack and outlives the list, so this also relies on the plain list not
// deleting what it holds.
TEST(NodeListTest, DestructorLeavesCounts)
{
    CFileNode a;
    {
        NodeList<CFileNode> list;
        list.AddTail(&a);
    }
    EXPECT_EQ(a.m_nListCount, 1);
}

TEST(NodeListTest, FileNodeListDeletesOnlyNodesNoOtherListHolds)
{
    int nDeaths = 0;
    auto pShared = std::make_unique<TrackedNode>(&nDeaths);
    NodeList<CFileNode> other;
    other.AddTail(pShared.get());
    {
        CFileNodeList owner;
        // release() hands the node to the list, which deletes it when owner goes out of scope.
        // These two nodes have a count of 1, which drops to 0, while the shared one goes from 2 to
        // 1 and survives.
        owner.AddTail(std::make_unique<TrackedNode>(&nDeaths).release());
        owner.AddTail(pShared.get());
        owner.AddTail(std::make_unique<TrackedNode>(&nDeaths).release());
    }
    EXPECT_EQ(nDeaths, 2);
    EXPECT_EQ(pShared->m_nListCount, 1) << "still held by the other list";

    // Once the other list lets go, the last owning list deletes it.
    ASSERT_TRUE(other.Remove(pShared.get()));
    EXPECT_EQ(pShared->m_nListCount, 0);
    CFileNodeList last;
    // AddTail raises the count from 0 to 1 and RemoveAll takes it back to 0, giving the third
    // death. Without release() the unique_ptr would delete the node a second time.
    last.AddTail(pShared.release());
    last.RemoveAll();
    EXPECT_EQ(nDeaths, 3);
    EXPECT_TRUE(last.IsEmpty());
}

TEST(NodeListTest, ListsOfManyNodesReuseAndReleaseTheirBlocks)
{
    std::vector<std::unique_ptr<CFileNode>> nodes;
    // The vector owns the nodes and is declared before the list, so they outlive it.
    for (int i = 0; i < 1000; ++i)
        nodes.push_back(std::make_unique<CFileNode>());
    NodeList<CFileNode> list;
    for (int round = 0; round < 3; ++round)
    {
        for (auto& p : nodes)
            list.AddTail(p.get());
        // Take every second one out, then put them back at the head.
        for (size_t i = 0; i < nodes.size(); i += 2)
            ASSERT_TRUE(list.Remove(nodes[i].get()));
        for (size_t i = 0; i < nodes.size(); i += 2)
            list.AddHead(nodes[i].get());
        ASSERT_EQ(list.GetCount(), 1000);
        // The even nodes go to the head one by one, so the order is 998, 996, down to 0, then 1,
        // 3, up to 999. The 500 even nodes fill indexes 0 to 499, which puts node 1 at index 500.
        EXPECT_EQ(list.GetAt(list.FindIndex(0)), nodes[998].get());
        EXPECT_EQ(list.GetAt(list.FindIndex(500)), nodes[1].get());
        // Drains with RemoveHead because it lowers the counts. RemoveAll would empty the list too,
        // but the zero check at the end would then fail.
        while (list.RemoveHead())
        {
        }
    }
    for (auto& p : nodes)
        EXPECT_EQ(p->m_nListCount, 0);
}

TEST(NodeListTest, CountsStayExactWhenThreadsShareNodes)
{
    constexpr int kNodes = 64;
    constexpr int kRounds = 200;
    std::vector<std::unique_ptr<CFileNode>> nodes;
    for (int i = 0; i < kNodes; ++i)
        nodes.push_back(std::make_unique<CFileNode>());
    NodeList<CFileNode> lists[2];
    // Lets both threads start together so that their count changes overlap. Each list is used by
    // one thread alone; only the nodes are shared.
    std::latch start(2);
    auto worker = [&](NodeList<CFileNode>& list)
    {
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round)
        {
            for (auto& p : nodes)
                list.AddTail(p.get());
            while (list.RemoveHead())
            {
            }
        }
    };
    // std::thread copies its arguments, so std::ref is needed to pass the list itself.
    std::thread t1(worker, std::ref(lists[0]));
    std::thread t2(worker, std::ref(lists[1]));
    t1.join();
    t2.join();
    // Each thread raises and lowers every count 200 times, so a single lost update would leave a
    // value other than 0.
    for (auto& p : nodes)
        EXPECT_EQ(p->m_nListCount, 0);
}

TEST(NodeListTest, ExactlyOneOwnerDeletesANodeBothReleaseAtOnce)
{
    constexpr int kNodes = 200;
    // Atomic because a node may be destroyed on either thread.
    std::atomic<int> nAtomicDeaths = 0;
    struct Node : CFileNode
    {
        explicit Node(std::atomic<int>* p) : m_p(p) {}
        ~Node() override { ++*m_p; }
        std::atomic<int>* m_p;
    };
    auto pA = std::make_unique<CFileNodeList>();
    auto pB = std::make_unique<CFileNodeList>();
    for (int i = 0; i < kNodes; ++i)
    {
        auto* p = std::make_unique<Node>(&nAtomicDeaths).release();
        // Both lists take the node before the threads start, so each count begins at 2 and just
        // one of the two releases can bring it to 0.
        pA->AddTail(p);
        pB->AddTail(p);
    }
    std::latch start(2);
    std::thread t1(
        [&]
        {
            start.arrive_and_wait();
            pA->RemoveAll();
        });
    std::thread t2(
        [&]
        {
            start.arrive_and_wait();
            pB->RemoveAll();
        });
    t1.join();
    t2.join();
    // Fewer than 200 deaths would mean leaked nodes, more would mean double deletion.
    EXPECT_EQ(nAtomicDeaths, kNodes);
}

#if defined(__x86_64__)
using fixture::SlotOf;

// Fixes the order in which the virtual functions are declared: moving one, or adding one before
// them, changes these numbers. RemoveAll of CFileNodeList has the same slot as the base version,
// so a call through a base pointer reaches the override.
TEST(NodeListTest, VirtualSlotsComeInTheDiscLibrarysOrder)
{
    // Slots 0 and 1 are the destructor (complete and deleting).
    EXPECT_EQ(SlotOf(&NodeList<CFileNode>::AddHead), 2);
    EXPECT_EQ(SlotOf(&NodeList<CFileNode>::AddTail), 3);
    EXPECT_EQ(SlotOf(&NodeList<CFileNode>::RemoveAll), 4);
    EXPECT_EQ(SlotOf(&CFileNodeList::RemoveAll), 4);
}
#endif

} // namespace
