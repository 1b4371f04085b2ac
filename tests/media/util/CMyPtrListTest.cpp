/*
 * Checks a doubly linked list of void pointers whose nodes come from blocks of a size given to the
 * constructor. One test compares the order in both directions after inserts and removals, one
 * follows the block count as the list fills and empties, and the last expects broken preconditions
 * to end the process.
 */
#include "media/util/CMyPtrList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
int values[16];
void* V(int i) { return &values[i]; }

std::vector<void*> Forward(const CMyPtrList& list) {
    std::vector<void*> out;
    for (CMyPtrList::POSITION p = list.GetHeadPosition(); p != nullptr;) out.push_back(list.GetNext(p));
    return out;
}
std::vector<void*> Backward(const CMyPtrList& list) {
    std::vector<void*> out;
    // Inserting at the front turns the tail-to-head walk back into head-to-tail order, so the
    // result compares directly with Forward and a wrong link in either direction shows.
    for (CMyPtrList::POSITION p = list.GetTailPosition(); p != nullptr;) out.insert(out.begin(), list.GetPrev(p));
    return out;
}
}  // namespace

TEST(CMyPtrList, KeepsOrderThroughInsertsAndRemovals) {
    CMyPtrList list(3);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    list.AddTail(V(2));
    list.AddHead(V(1));
    CMyPtrList::POSITION tail = list.AddTail(V(4));
    list.InsertAfter(list.GetHeadPosition(), V(5));  // 1 5 2 4
    list.InsertAfter(tail, V(6));                    // after the tail: new tail
    list.InsertAfter(nullptr, V(7));                 // no node: at the tail
    std::vector<void*> expected{V(1), V(5), V(2), V(4), V(6), V(7)};
    EXPECT_EQ(Forward(list), expected);
    EXPECT_EQ(Backward(list), expected);
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.GetTail(), V(7));

    list.RemoveAt(list.GetTailPosition());
    // The list is now 1 5 2 4 6, so the node after the head holds 5.
    list.RemoveAt(list.GetHeadPosition()->pNext);  // 5
    EXPECT_EQ(list.RemoveHead(), V(1));
    expected = {V(2), V(4), V(6)};
    EXPECT_EQ(Forward(list), expected);
    EXPECT_EQ(Backward(list), expected);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(CMyPtrList, EmptyListFreesItsBlocks) {
    CMyPtrList list(2);
    EXPECT_EQ(list.GetBlockCount(), 0);
    for (int i = 0; i < 5; ++i) list.AddTail(V(i));
    // Five nodes in blocks of two need three blocks, the last one half used.
    EXPECT_EQ(list.GetBlockCount(), 3);
    while (list.GetCount() > 1) list.RemoveHead();
    EXPECT_EQ(list.GetBlockCount(), 3);  // nodes go back to the pool while any is in use
    EXPECT_EQ(list.RemoveHead(), V(4));
    EXPECT_EQ(list.GetBlockCount(), 0);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    list.AddHead(V(9));  // a new block after the list was emptied
    EXPECT_EQ(list.GetBlockCount(), 1);
    EXPECT_EQ(list.GetHead(), V(9));
    EXPECT_EQ(list.GetTail(), V(9));
    list.RemoveAt(list.GetHeadPosition());
    EXPECT_EQ(list.GetBlockCount(), 0);
}

// Each statement runs in a child process, whose error output must match the pattern. RemoveHead on
// an empty list stops the program, whereas GetHead and GetTail merely return null there.
TEST(CMyPtrListDeathTest, BrokenPreconditionsStop) {
    EXPECT_DEATH(
        {
            CMyPtrList list;
            list.RemoveHead();
        },
        "m_pNodeHead != NULL.*RemoveHead");
    EXPECT_DEATH(
        {
            CMyPtrList list(0);
            list.AddTail(V(0));
        },
        "m_nBlockSize > 0");
    EXPECT_DEATH(
        {
            CMyPlex* chain = nullptr;
            CMyPlex::Create(chain, 0, 8);
        },
        "nMax > 0 && cbElement > 0.*CMyPlex");
}
