/*
 * Exercises a hash table from int keys to void pointers: bucket choice, duplicate and refused
 * keys, and iteration. A table accepts items only after InitHashTable, so the tests call that
 * before they store anything that should stay. Values go in through SetAt and come back through
 * Lookup, RemoveKey or one of two walks: GetStartPosition with GetNextAssoc, where the caller
 * holds the cursor, or ResetIteration with GetNext.
 */
#include "media/util/CHash.h"

#include <gtest/gtest.h>

#include <set>

namespace {
int values[8];
// The tests compare these addresses and never read the ints behind them; i has to stay within 0 to
// 7.
void* V(int i) { return &values[i]; }
}  // namespace

TEST(CHash, BucketCountsAndPlacement) {
    EXPECT_EQ(CHash().GetHashTableSize(), 10);
    EXPECT_EQ(CHash(0).GetHashTableSize(), 100);
    EXPECT_EQ(CHash(30).GetHashTableSize(), 30);
    struct Case {
        int key;
        int buckets;
        unsigned bucket;
    };
    // The bucket is the key squared in 32 unsigned bits, modulo the bucket count: 7 gives 49 % 10
    // = 9 and so collides with 3, while 0x10000 squared is 2^32 and wraps to 0.
    for (const Case& c : {Case{3, 10, 9}, Case{7, 10, 9}, Case{4, 10, 6}, Case{-1, 10, 1}, Case{0x10000, 30, 0},
                          Case{0x10001, 30, (0x20001u) % 30}})
        EXPECT_EQ(CHash::BucketOf(c.key, c.buckets), c.bucket) << c.key;

    CHash hash;  // keys 4 (bucket 6) and 3 (bucket 9): iteration meets 4 first
    ASSERT_TRUE(hash.InitHashTable());
    ASSERT_TRUE(hash.SetAt(3, V(3)));
    ASSERT_TRUE(hash.SetAt(4, V(4)));
    int cursor = 0;
    CHash::CHashItem* item = hash.GetStartPosition(0, cursor);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->nKey, 4);
    // The cursor holds the bucket to search next, one past bucket 6 where key 4 was found.
    EXPECT_EQ(cursor, 7);
}

TEST(CHash, DuplicateKeysKeepTheOlderFirst) {
    CHash hash;
    ASSERT_TRUE(hash.InitHashTable());
    ASSERT_TRUE(hash.SetAt(5, V(1)));
    ASSERT_TRUE(hash.SetAt(5, V(2)));
    EXPECT_EQ(hash.GetCount(), 2);
    EXPECT_EQ(hash.Lookup(5), V(1));
    EXPECT_EQ(hash.RemoveKey(5), V(1));
    EXPECT_EQ(hash.GetCount(), 1);
    EXPECT_EQ(hash.Lookup(5), V(2));
    EXPECT_EQ(hash.RemoveKey(5), V(2));
    EXPECT_EQ(hash.RemoveKey(5), nullptr);
    EXPECT_EQ(hash.GetCount(), 0);
}

TEST(CHash, KeyZeroAndMissingTableAreRefused) {
    CHash hash;
    EXPECT_FALSE(hash.SetAt(9, V(0)));  // no bucket array yet
    ASSERT_TRUE(hash.InitHashTable());
    EXPECT_FALSE(hash.SetAt(0, V(0)));
    EXPECT_EQ(hash.GetCount(), 0);
    EXPECT_EQ(hash.Lookup(0), nullptr);
    EXPECT_EQ(hash.RemoveKey(0), nullptr);
    EXPECT_EQ(hash.Lookup(9), nullptr);
    // Keys whose square wraps (user numbers above 2^31) are stored and found.
    ASSERT_TRUE(hash.SetAt(static_cast<int>(0xF0000001u), V(3)));
    EXPECT_EQ(hash.Lookup(static_cast<int>(0xF0000001u)), V(3));
    // InitHashTable again empties the table.
    ASSERT_TRUE(hash.InitHashTable());
    EXPECT_EQ(hash.GetCount(), 0);
    EXPECT_EQ(hash.Lookup(static_cast<int>(0xF0000001u)), nullptr);
}

TEST(CHash, IterationVisitsEveryItemOnceAndSurvivesRemovingTheCurrent) {
    CHash hash(7);
    ASSERT_TRUE(hash.InitHashTable());
    const int keys[] = {1, 8, 15, 2, 100, 3};  // buckets 1, 1, 1, 4, 4, 2
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(hash.SetAt(keys[i], V(i)));

    std::multiset<void*> seen;
    int cursor = 0;
    CHash::CHashItem* item = hash.GetStartPosition(0, cursor);
    while (item != nullptr) seen.insert(hash.GetNextAssoc(item, cursor));
    EXPECT_EQ(seen.size(), 6u);
    // Six visits could still hide one item seen twice and another missed; the six stored pointers
    // differ, so six distinct ones rule that out.
    EXPECT_EQ(std::set<void*>(seen.begin(), seen.end()).size(), 6u);

    // A bucket limit confines the walk; a start at or past the limit finds nothing.
    cursor = 0;
    item = hash.GetStartPosition(0, cursor, 2);  // buckets 0 and 1: keys 1, 8, 15
    int limited = 0;
    while (item != nullptr && hash.GetNextAssoc(item, cursor, 2) != nullptr) limited++;
    EXPECT_EQ(limited, 3);
    EXPECT_EQ(hash.GetStartPosition(7, cursor), nullptr);
    EXPECT_EQ(hash.GetStartPosition(-1, cursor), nullptr);

    hash.ResetIteration();
    CHash::CHashItem* current = nullptr;
    int visited = 0;
    while (hash.GetNext(current) != nullptr) {
        visited++;
        // The walk must not depend on the removed item: keys 1, 8 and 15 share bucket 1, so the
        // next item can sit in the same bucket.
        hash.RemoveKey(current->nKey);  // removes the item just returned
    }
    EXPECT_EQ(visited, 6);
    EXPECT_EQ(hash.GetCount(), 0);
    EXPECT_EQ(current, nullptr);
}
