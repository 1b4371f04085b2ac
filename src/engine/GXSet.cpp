/*
 * Pairs every pointer held in the set with one reference: insertion and copying retain, removal
 * and destruction release, and a duplicate or absent member leaves the counts alone.
 */
#include "engine/GXSet.h"

#include "engine/GXDataVisitor.h"

namespace gx {

GXSet::GXSet(const GXSet& other) : GXObject(), m_set(other.m_set) {
    for (GXObject* member : m_set) member->retain();
}

GXSet::~GXSet() {
    Members members;
    // The members are moved out first, so code run by a release finds this set already empty.
    members.swap(m_set);
    for (GXObject* member : members) member->release();
}

GXSet* GXSet::copy() { return new GXSet(*this); }

GXSet* GXSet::mutableCopy() { return copy(); }

GXObject* GXSet::copyWithZone(GXCopyZone*) { return copy(); }

void GXSet::addObject(GXObject* object) {
    if (object == nullptr) return;
    if (m_set.insert(object).second) object->retain();
}

void GXSet::removeObject(GXObject* object) {
    if (m_set.erase(object) > 0) object->release();
}

void GXSet::acceptVisitor(GXDataVisitor& visitor) { visitor.visit(this); }

}  // namespace gx
