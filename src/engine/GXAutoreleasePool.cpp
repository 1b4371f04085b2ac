/*
 * Defers releases by parking objects in the current pool until it is cleared. Objects reach it
 * through the manager, which creates the first pool on demand and keeps nested pools on a stack
 * with the current one on top. An object's m_uAutoReleaseCount counts its pool entries, which
 * tells removal how many to look for.
 */
#include "engine/GXAutoreleasePool.h"

#include "engine/GXArray.h"

namespace gx {

namespace {
GXPoolManager* s_pPoolManager = nullptr;
}  // namespace

GXAutoreleasePool::GXAutoreleasePool() : m_pManagedObjectArray(new GXArray()) {}

GXAutoreleasePool::~GXAutoreleasePool() { delete m_pManagedObjectArray; }

// The array retains before the caller's reference is released, so a count of 1 goes to 2 and back
// to 1. In the opposite order the object would be destroyed on the way in.
void GXAutoreleasePool::addObject(GXObject* object) {
    m_pManagedObjectArray->addObject(object);
    ++object->m_uAutoReleaseCount;
    object->release();
}

void GXAutoreleasePool::removeObject(GXObject* object) { removeEntries(object, object->m_uAutoReleaseCount); }

// An object can be in the pool several times, so each round takes out its first entry until `most`
// is reached or none is left. The object's own autorelease count is not changed here.
unsigned int GXAutoreleasePool::removeEntries(GXObject* object, unsigned int most) {
    unsigned int removed = 0;
    while (removed < most) {
        const unsigned int index = m_pManagedObjectArray->indexOfObject(object);
        if (index == GX_INVALID_INDEX) break;
        m_pManagedObjectArray->removeObjectAtIndex(index, false);
        ++removed;
    }
    return removed;
}

void GXAutoreleasePool::clear() {
    if (m_pManagedObjectArray->data->num == 0) return;
    // The entries leave the pool before any is released, so objects autoreleased by the
    // destructors that run now land in the emptied pool and wait for the next clear.
    gxArray* items = m_pManagedObjectArray->data;
    // The replacement keeps the old capacity, so a pool that has grown need not grow again after
    // each clear.
    m_pManagedObjectArray->data = gxArrayNew(items->max);
    for (unsigned int i = items->num; i-- > 0;) {
        GXObject* object = items->arr[i];
        if (object == nullptr) break;
        // All counts are lowered before the storage is freed, so a destructor run by that free
        // does not look for entries that have already left the pool.
        --object->m_uAutoReleaseCount;
    }
    gxArrayFree(items);
}

GXPoolManager* GXPoolManager::sharedPoolManager() {
    if (s_pPoolManager == nullptr) s_pPoolManager = new GXPoolManager();
    return s_pPoolManager;
}

void GXPoolManager::purgePoolManager() {
    delete s_pPoolManager;
    s_pPoolManager = nullptr;
}

GXPoolManager::GXPoolManager() : m_pReleasePoolStack(new GXArray()) {}

GXPoolManager::~GXPoolManager() {
    gxArray* pools = m_pReleasePoolStack->data;
    for (unsigned int i = 0; i < pools->num; ++i) static_cast<GXAutoreleasePool*>(pools->arr[i])->clear();
    // With no current pool removeObject returns at once, so objects destroyed along with the pools
    // do not search a stack that is being taken down.
    m_pCurReleasePool = nullptr;
    if (pools->num > 0) m_pReleasePoolStack->removeObjectAtIndex(0, true);
    delete m_pReleasePoolStack;
}

unsigned int GXPoolManager::poolCount() const { return m_pReleasePoolStack->count(); }

void GXPoolManager::push() {
    auto* pool = new GXAutoreleasePool();
    m_pCurReleasePool = pool;
    m_pReleasePoolStack->addObject(pool);
    // Drops the reference from `new`, leaving the one the stack took.
    pool->release();
}

void GXPoolManager::pop() {
    if (m_pCurReleasePool == nullptr) return;
    m_pCurReleasePool->clear();
    const unsigned int count = m_pReleasePoolStack->count();
    if (count > 1) {
        m_pReleasePoolStack->removeObjectAtIndex(count - 1, true);
        // `count` is the value from before the removal, so count - 2 is the new top: with 3 pools,
        // index 2 goes and index 1 becomes current. A lone bottom pool is only emptied and stays
        // current.
        m_pCurReleasePool = static_cast<GXAutoreleasePool*>(m_pReleasePoolStack->objectAtIndex(count - 2));
    }
}

void GXPoolManager::addObject(GXObject* object) {
    if (m_pCurReleasePool == nullptr) push();
    m_pCurReleasePool->addObject(object);
}

void GXPoolManager::removeObject(GXObject* object) {
    if (m_pCurReleasePool == nullptr) return;
    // The current pool first; entries left in lower pools (an object over-released while
    // a nested pool was current) are taken out too, so no pool keeps a dangling pointer.
    unsigned int remaining = object->autoreleaseCount();
    remaining -= m_pCurReleasePool->removeEntries(object, remaining);
    gxArray* pools = m_pReleasePoolStack->data;
    // Walks from the top pool down and stops once every counted entry is found. With 3 entries, 1
    // of them in the current pool, the lower pools are searched for the other 2.
    for (unsigned int i = pools->num; remaining > 0 && i-- > 0;) {
        auto* pool = static_cast<GXAutoreleasePool*>(pools->arr[i]);
        if (pool != m_pCurReleasePool) remaining -= pool->removeEntries(object, remaining);
    }
}

}  // namespace gx
