/*
 * Follows objects through reference counts and autorelease pools. Autorelease hands one existing
 * reference to the current pool, which gives it up when the pool is popped; endFrame does that to
 * the fixture's bottom pool, which stays usable. Destruction is observed through outside counters,
 * because a dead object can't be asked.
 */
#include "EngineTestSupport.h"

#include "engine/GXArray.h"
#include "engine/GXString.h"

using namespace gx;
using enginetest::PoolTest;
using enginetest::Tracked;

TEST_F(PoolTest, FreshObjectHasOneReferenceAndTheNextId) {
    Tracked a;
    Tracked b;
    EXPECT_EQ(a.retainCount(), 1u);
    EXPECT_EQ(a.autoreleaseCount(), 0u);
    // Ids come from a running count, so no other object may be created between the two.
    EXPECT_EQ(b.getID(), a.getID() + 1);
}

TEST_F(PoolTest, AutoreleasedObjectDiesAtFrameEndRetainedOneSurvives) {
    int destroyed = 0;
    Tracked* dies = Tracked::create(&destroyed);
    Tracked* kept = Tracked::create(&destroyed);
    kept->retain();
    // Autorelease leaves the reference count alone and only records the pending release.
    EXPECT_EQ(dies->retainCount(), 1u);
    EXPECT_EQ(dies->autoreleaseCount(), 1u);
    endFrame();
    EXPECT_EQ(destroyed, 1);
    // Two references less the pool's one.
    EXPECT_EQ(kept->retainCount(), 1u);
    EXPECT_EQ(kept->autoreleaseCount(), 0u);
    kept->release();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(PoolTest, TwiceAutoreleasedIsReleasedTwice) {
    int destroyed = 0;
    auto* t = new Tracked(&destroyed);
    t->retain();  // two references, both handed to the pool
    t->autorelease();
    t->autorelease();
    EXPECT_EQ(t->autoreleaseCount(), 2u);
    EXPECT_EQ(GXPoolManager::sharedPoolManager()->getCurrentPool()->managedObjects()->count(), 2u);
    // The first release brings the count from 2 to 1, the second destroys the object.
    endFrame();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(PoolTest, PopKeepsTheBottomPoolAndDropsUpperOnes) {
    GXPoolManager* manager = GXPoolManager::sharedPoolManager();
    GXAutoreleasePool* bottom = manager->getCurrentPool();
    // Popping the last pool empties it without removing it.
    manager->pop();
    EXPECT_EQ(manager->getCurrentPool(), bottom);
    EXPECT_EQ(manager->poolCount(), 1u);

    int destroyed = 0;
    Tracked* outer = Tracked::create(&destroyed);
    manager->push();
    EXPECT_NE(manager->getCurrentPool(), bottom);
    Tracked::create(&destroyed);
    manager->pop();
    EXPECT_EQ(destroyed, 1);  // only the inner pool's object
    EXPECT_EQ(manager->getCurrentPool(), bottom);
    EXPECT_EQ(outer->retainCount(), 1u);
    manager->pop();
    EXPECT_EQ(destroyed, 2);
}

TEST(PoolManagerTest, PopBeforePushDoesNothingAndAddCreatesTheFirstPool) {
    // Starts without the fixture's pool, so the manager has none at all.
    GXPoolManager::purgePoolManager();
    GXPoolManager* manager = GXPoolManager::sharedPoolManager();
    manager->pop();
    EXPECT_EQ(manager->getCurrentPool(), nullptr);
    int destroyed = 0;
    Tracked::create(&destroyed);
    ASSERT_NE(manager->getCurrentPool(), nullptr);
    EXPECT_EQ(manager->poolCount(), 1u);
    // Purging the manager releases what its pools still hold.
    GXPoolManager::purgePoolManager();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(PoolTest, DeletingAPooledObjectTakesOutEveryEntryWithoutAnotherRelease) {
    int destroyed = 0;
    int witness = 0;
    // Stands beside the two entries of t to show that only those are taken out.
    Tracked* keeper = Tracked::create(&witness);
    auto* t = new Tracked(&destroyed);
    t->retain();
    t->autorelease();
    t->autorelease();
    GXArray* entries = GXPoolManager::sharedPoolManager()->getCurrentPool()->managedObjects();
    EXPECT_EQ(entries->count(), 3u);
    delete t;  // over-released by its owner
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(entries->count(), 1u);
    EXPECT_EQ(entries->objectAtIndex(0), keeper);
    // Only the keeper may be released here; a leftover entry for t would touch freed memory.
    endFrame();
    EXPECT_EQ(witness, 1);
}

TEST_F(PoolTest, DeletingAnObjectPooledBelowTheCurrentPoolLeavesNoDanglingEntry) {
    GXPoolManager* manager = GXPoolManager::sharedPoolManager();
    int destroyed = 0;
    Tracked* t = Tracked::create(&destroyed);
    manager->push();
    // The entry sits in the bottom pool, so the destructor has to look beyond the current one.
    t->release();  // over-release while a nested pool is current
    EXPECT_EQ(destroyed, 1);
    manager->pop();
    manager->pop();  // the bottom pool must not touch the dead object (ASan would tell)
    EXPECT_EQ(destroyed, 1);
}

TEST_F(PoolTest, CopyIsOwnedByTheCallerAndInNoPool) {
    GXString* s = GXString::create("abc");
    GXObject* c = s->copy();
    EXPECT_EQ(c->retainCount(), 1u);
    EXPECT_EQ(c->autoreleaseCount(), 0u);
    EXPECT_NE(c, s);
    EXPECT_TRUE(c->isEqual(s));
    c->release();
    EXPECT_EQ(GXObject().copy(), nullptr);
}

TEST_F(PoolTest, ObjectsAutoreleasedWhileThePoolClearsWaitForTheNextFrame) {
    int destroyed = 0;
    struct Spawner : GXObject {
        int* destroyed;
        explicit Spawner(int* d) : destroyed(d) {}
        // Runs while the pool is clearing and adds a new object to it. The first endFrame destroys
        // the Spawner only; the second destroys the object it made.
        ~Spawner() override { Tracked::create(destroyed); }
    };
    (new Spawner(&destroyed))->autorelease();
    endFrame();
    EXPECT_EQ(destroyed, 0);
    endFrame();
    EXPECT_EQ(destroyed, 1);
}
