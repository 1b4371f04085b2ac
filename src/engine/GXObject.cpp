/*
 * Implements the reference count and its link to the autorelease pool, with plain defaults for the
 * virtual hooks; an object deletes itself when its last reference is released.
 */
#include "engine/GXObject.h"

#include "engine/GXAutoreleasePool.h"
#include "engine/GXDataVisitor.h"

#include <atomic>

namespace gx {

namespace {
// Objects may be made on loader threads (property-list reading), so the counter is atomic.
std::atomic<unsigned int> s_uObjectCount{0};
}  // namespace

GXObject* GXCopying::copyWithZone(GXCopyZone*) { return nullptr; }

GXObject* GXCopying::copy() { return copyWithZone(nullptr); }

GXObject::GXObject() : m_uID(++s_uObjectCount) {}

GXObject::~GXObject() {
    // Entries can be left when an object is deleted directly; without this the pool would later
    // release freed memory.
    if (m_uAutoReleaseCount > 0) GXPoolManager::sharedPoolManager()->removeObject(this);
}

void GXObject::release() {
    if (--m_uReference == 0) delete this;
}

GXObject* GXObject::autorelease() {
    GXPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

bool GXObject::isEqual(const GXObject* other) const { return this == other; }

void GXObject::acceptVisitor(GXDataVisitor& visitor) { visitor.visitObject(this); }

void GXObject::update(float) {}

}  // namespace gx
