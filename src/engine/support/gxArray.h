#pragma once
// Two growable C-style arrays: gxArray holds retained engine objects (it backs GXArray),
// gxCArray holds plain pointers without reference counting (the engine's managers keep
// their element lists in it). Both grow by doubling and never shrink.

#include <cstddef>

namespace gx {

class GXObject;

// Index returned when an object or value is absent.
constexpr unsigned int GX_INVALID_INDEX = 0xFFFFFFFFu;

struct gxArray {
    unsigned int num;  // element count
    unsigned int max;  // capacity, never below 1
    GXObject** arr;    // one slot per unit of capacity
};

// A new array; capacity 0 counts as 1; the slots are zeroed.
gxArray* gxArrayNew(unsigned int capacity);
// Releases every object (last first), frees the array and sets the pointer to null.
void gxArrayFree(gxArray*& arr);
void gxArrayDoubleCapacity(gxArray* arr);
// Doubles the capacity until `extra` more elements fit.
void gxArrayEnsureExtraCapacity(gxArray* arr, unsigned int extra);
// Index of the first identical object, GX_INVALID_INDEX when absent.
unsigned int gxArrayGetIndexOfObject(gxArray* arr, GXObject* object);
bool gxArrayContainsObject(gxArray* arr, GXObject* object);
// Retains and appends without growing: the caller guarantees room.
void gxArrayAppendObject(gxArray* arr, GXObject* object);
void gxArrayAppendObjectWithResize(gxArray* arr, GXObject* object);
// Grows, shifts the tail up, retains and stores; index may equal the count.
void gxArrayInsertObjectAtIndex(gxArray* arr, GXObject* object, unsigned int index);
// Releases the object when `releaseObj` and the slot is not null; shifts the tail down.
void gxArrayRemoveObjectAtIndex(gxArray* arr, unsigned int index, bool releaseObj = true);
// Removes the first identical object, if any.
void gxArrayRemoveObject(gxArray* arr, GXObject* object, bool releaseObj = true);
// Releases from the last object to the first; count 0, capacity kept.
void gxArrayRemoveAllObjects(gxArray* arr);

struct gxCArray {
    unsigned int num;
    unsigned int max;
    void** arr;
};

gxCArray* gxCArrayNew(unsigned int capacity);
void gxCArrayFree(gxCArray* arr);
void gxCArrayRemoveAllValues(gxCArray* arr);
unsigned int gxCArrayGetIndexOfValue(gxCArray* arr, void* value);
bool gxCArrayContainsValue(gxCArray* arr, void* value);
void gxCArrayInsertValueAtIndex(gxCArray* arr, void* value, unsigned int index);
// Stores at the end, then doubles the capacity when the count has reached it.
void gxCArrayAppendValue(gxCArray* arr, void* value);
void gxCArrayRemoveValueAtIndex(gxCArray* arr, unsigned int index);
void gxCArrayRemoveValue(gxCArray* arr, void* value);

}  // namespace gx
