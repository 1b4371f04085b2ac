/*
 * Wraps the gxArray storage functions in a reference-counted object. The constructor allocates
 * storage straight away, so the other methods use `data` without a null check. The factories hand
 * out autoreleased arrays, while copyWithZone gives the caller a reference to release.
 */
#include "engine/GXArray.h"

#include "engine/GXDataVisitor.h"
#include "engine/GXMacros.h"

namespace gx {

GXArray::GXArray() : data(gxArrayNew(1)) {}

GXArray::~GXArray() { gxArrayFree(data); }

GXArray* GXArray::create() {
    auto* array = new GXArray();
    array->autorelease();
    return array;
}

GXArray* GXArray::createWithCapacity(unsigned int capacity) {
    auto* array = new GXArray();
    array->initWithCapacity(capacity);
    array->autorelease();
    return array;
}

bool GXArray::init() { return initWithCapacity(1); }

bool GXArray::initWithCapacity(unsigned int capacity) {
    // The constructor has already allocated storage, so it has to be freed here even on the first
    // call, or it would leak.
    gxArrayFree(data);
    data = gxArrayNew(capacity);
    return true;
}

GXObject* GXArray::objectAtIndex(unsigned int index) const {
    GX_ASSERT(index < data->num, "index out of range in objectAtIndex()");
    return data->arr[index];
}

// The empty case is tested first because num is unsigned and num - 1 would wrap round.
GXObject* GXArray::lastObject() const { return data->num > 0 ? data->arr[data->num - 1] : nullptr; }

unsigned int GXArray::indexOfObject(GXObject* object) const { return gxArrayGetIndexOfObject(data, object); }

bool GXArray::containsObject(GXObject* object) const { return gxArrayContainsObject(data, object); }

void GXArray::addObject(GXObject* object) { gxArrayAppendObjectWithResize(data, object); }

void GXArray::insertObject(GXObject* object, unsigned int index) { gxArrayInsertObjectAtIndex(data, object, index); }

// With releaseObj false the array's reference is not dropped but passes to the caller; the
// autorelease pool relies on this.
void GXArray::removeObjectAtIndex(unsigned int index, bool releaseObj) {
    gxArrayRemoveObjectAtIndex(data, index, releaseObj);
}

void GXArray::removeObject(GXObject* object, bool releaseObj) { gxArrayRemoveObject(data, object, releaseObj); }

void GXArray::removeAllObjects() { gxArrayRemoveAllObjects(data); }

GXObject* GXArray::copyWithZone(GXCopyZone*) {
    auto* array = new GXArray();
    array->initWithCapacity(data->num > 0 ? data->num : 1);
    // Stops at the first null element, so anything behind it is not copied.
    for (unsigned int i = 0; i < data->num && data->arr[i] != nullptr; ++i) {
        GXObject* copied = data->arr[i]->copy();
        // An element that cannot be copied is left out rather than stored as a hole.
        if (copied == nullptr) continue;
        array->addObject(copied);
        // The new array has retained the copy, so the reference from copy() is given up, leaving
        // the array as its holder.
        copied->release();
    }
    return array;
}

void GXArray::acceptVisitor(GXDataVisitor& visitor) { visitor.visit(this); }

}  // namespace gx
