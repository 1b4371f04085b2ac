#pragma once
// An ordered array of engine objects. It retains what it holds; elements are compared by
// identity (pointer equality), never by isEqual. Storage grows by doubling.

#include "engine/GXObject.h"
#include "engine/support/gxArray.h"

namespace gx {

class GXArray : public GXObject {
public:
    // Already has storage for one element.
    GXArray();
    ~GXArray() override;

    // Autoreleased empty array of capacity 1 (or n; 0 counts as 1).
    static GXArray* create();
    static GXArray* createWithCapacity(unsigned int capacity);

    // Drop the old storage (releasing its objects) and start over; return true.
    bool init();
    bool initWithCapacity(unsigned int capacity);

    unsigned int count() const { return data->num; }
    unsigned int capacity() const { return data->max; }
    // No bounds check beyond an assertion: callers stay below the count.
    GXObject* objectAtIndex(unsigned int index) const;
    // Null when empty.
    GXObject* lastObject() const;
    // GX_INVALID_INDEX (all 32 bits set) when absent.
    unsigned int indexOfObject(GXObject* object) const;
    bool containsObject(GXObject* object) const;

    void addObject(GXObject* object);
    // index may equal the count (append).
    void insertObject(GXObject* object, unsigned int index);
    void removeObjectAtIndex(unsigned int index, bool releaseObj = true);
    // Removes the first identical element; nothing when absent.
    void removeObject(GXObject* object, bool releaseObj = true);
    // Releases and removes every element, last first; the capacity stays.
    void removeAllObjects();

    // A new array owned by the caller, holding a copy of each element in order.
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void acceptVisitor(GXDataVisitor& visitor) override;

    // Range-for over the elements: for (GXObject* o : *array).
    GXObject** begin() const { return data->arr; }
    GXObject** end() const { return data->arr + data->num; }

    // The storage; engine code may read it directly.
    gxArray* data;
};

}  // namespace gx
