/*
 * Implements two growable pointer arrays that share their doubling code but differ in ownership
 * and in when they grow. gxArray retains what it stores and grows just before an insertion that
 * needs room, so it may be completely full. gxCArray stores bare pointers and grows early, so that
 * a free slot remains after every insertion or append, and its append relies on that slot. In
 * both, slots from num upwards hold no elements, and their content must not be read.
 */
#include "engine/support/gxArray.h"

#include "engine/GXMacros.h"
#include "engine/GXObject.h"

#include <cstdlib>
#include <cstring>

namespace gx {

namespace {

// Out of memory in the engine's containers ends the process, as the hash tables do.
template <typename T>
T* resizeBlock(T* block, unsigned int count) {
    // Widening the count first lets the byte size exceed 32 bits where size_t is larger.
    void* p = std::realloc(block, static_cast<size_t>(count) * sizeof(T));
    GX_ASSERT(p != nullptr, "gxArray: out of memory");
    return static_cast<T*>(p);
}

unsigned int doubled(unsigned int capacity) {
    // The largest capacity let through, 0x7FFFFFFF, doubles to 0xFFFFFFFE; one more would wrap to
    // 0.
    GX_ASSERT(capacity <= 0x7FFFFFFFu, "gxArray: capacity overflow");
    return capacity * 2;
}

}  // namespace

gxArray* gxArrayNew(unsigned int capacity) {
    // Doubling 0 gives 0, so an array without capacity could never grow and the loop in
    // gxArrayEnsureExtraCapacity would not end.
    if (capacity == 0) capacity = 1;
    auto* arr = static_cast<gxArray*>(std::malloc(sizeof(gxArray)));
    GX_ASSERT(arr != nullptr, "gxArray: out of memory");
    arr->num = 0;
    arr->max = capacity;
    arr->arr = static_cast<GXObject**>(std::calloc(capacity, sizeof(GXObject*)));
    GX_ASSERT(arr->arr != nullptr, "gxArray: out of memory");
    return arr;
}

void gxArrayFree(gxArray*& arr) {
    if (arr == nullptr) return;
    // Objects are released while the array is still intact, since a release may run code that
    // looks at it.
    gxArrayRemoveAllObjects(arr);
    std::free(arr->arr);
    std::free(arr);
    arr = nullptr;
}

void gxArrayDoubleCapacity(gxArray* arr) {
    arr->max = doubled(arr->max);
    // Slots gained here are not zeroed, unlike those of a new array.
    arr->arr = resizeBlock(arr->arr, arr->max);
}

void gxArrayEnsureExtraCapacity(gxArray* arr, unsigned int extra) {
    // Makes sure that num + extra cannot wrap around to a small number, which would end the loop
    // below without making room.
    GX_ASSERT(extra <= 0xFFFFFFFFu - arr->num, "gxArray: capacity overflow");
    while (arr->max < arr->num + extra) gxArrayDoubleCapacity(arr);
}

unsigned int gxArrayGetIndexOfObject(gxArray* arr, GXObject* object) {
    for (unsigned int i = 0; i < arr->num; ++i)
        if (arr->arr[i] == object) return i;
    // No valid index can equal this value, because the count itself never gets past it.
    return GX_INVALID_INDEX;
}

bool gxArrayContainsObject(gxArray* arr, GXObject* object) {
    return gxArrayGetIndexOfObject(arr, object) != GX_INVALID_INDEX;
}

void gxArrayAppendObject(gxArray* arr, GXObject* object) {
    GX_ASSERT(arr->num < arr->max, "gxArray: no room to append");
    // Null is accepted as an element and takes up a slot without being retained.
    GX_SAFE_RETAIN(object);
    arr->arr[arr->num++] = object;
}

void gxArrayAppendObjectWithResize(gxArray* arr, GXObject* object) {
    gxArrayEnsureExtraCapacity(arr, 1);
    gxArrayAppendObject(arr, object);
}

void gxArrayInsertObjectAtIndex(gxArray* arr, GXObject* object, unsigned int index) {
    GX_ASSERT(index <= arr->num, "Invalid index. Out of bounds");
    gxArrayEnsureExtraCapacity(arr, 1);
    const unsigned int tail = arr->num - index;
    // With 5 elements and index 2, the tail of 3 moves from slots 2-4 to 3-5. The ranges overlap,
    // so memcpy would not do.
    if (tail > 0) std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(GXObject*) * tail);
    GX_SAFE_RETAIN(object);
    arr->arr[index] = object;
    ++arr->num;
}

void gxArrayRemoveObjectAtIndex(gxArray* arr, unsigned int index, bool releaseObj) {
    GX_ASSERT(index < arr->num, "Invalid index. Out of bounds");
    GXObject* object = arr->arr[index];
    // Take the slot out first: a release may run code that looks at this array.
    --arr->num;
    // num is already reduced: removing index 1 of 5 leaves num at 4 and a tail of 3, so slots 2-4
    // move to 1-3 and slot 4 is cleared.
    const unsigned int tail = arr->num - index;
    if (tail > 0) std::memmove(&arr->arr[index], &arr->arr[index + 1], sizeof(GXObject*) * tail);
    arr->arr[arr->num] = nullptr;
    // Without releaseObj the array's reference is not given up, and the caller has to balance it.
    if (releaseObj && object != nullptr) object->release();
}

void gxArrayRemoveObject(gxArray* arr, GXObject* object, bool releaseObj) {
    const unsigned int index = gxArrayGetIndexOfObject(arr, object);
    if (index != GX_INVALID_INDEX) gxArrayRemoveObjectAtIndex(arr, index, releaseObj);
}

void gxArrayRemoveAllObjects(gxArray* arr) {
    // Last first; each slot leaves the array before its object is released.
    while (arr->num > 0) {
        GXObject* object = arr->arr[--arr->num];
        arr->arr[arr->num] = nullptr;
        GX_SAFE_RELEASE(object);
    }
}

gxCArray* gxCArrayNew(unsigned int capacity) {
    if (capacity == 0) capacity = 1;
    auto* arr = static_cast<gxCArray*>(std::malloc(sizeof(gxCArray)));
    GX_ASSERT(arr != nullptr, "gxCArray: out of memory");
    arr->num = 0;
    arr->max = capacity;
    arr->arr = static_cast<void**>(std::calloc(capacity, sizeof(void*)));
    GX_ASSERT(arr->arr != nullptr, "gxCArray: out of memory");
    return arr;
}

// The pointer is passed by value, so unlike with gxArrayFree the caller's copy is not set to null.
// The values themselves are left alone.
void gxCArrayFree(gxCArray* arr) {
    if (arr == nullptr) return;
    std::free(arr->arr);
    std::free(arr);
}

// Capacity and old slot contents stay; later appends overwrite them.
void gxCArrayRemoveAllValues(gxCArray* arr) { arr->num = 0; }

unsigned int gxCArrayGetIndexOfValue(gxCArray* arr, void* value) {
    for (unsigned int i = 0; i < arr->num; ++i)
        if (arr->arr[i] == value) return i;
    return GX_INVALID_INDEX;
}

bool gxCArrayContainsValue(gxCArray* arr, void* value) {
    return gxCArrayGetIndexOfValue(arr, value) != GX_INVALID_INDEX;
}

static void gxCArrayDoubleCapacity(gxCArray* arr) {
    arr->max = doubled(arr->max);
    arr->arr = resizeBlock(arr->arr, arr->max);
}

void gxCArrayInsertValueAtIndex(gxCArray* arr, void* value, unsigned int index) {
    GX_ASSERT(index <= arr->num, "Invalid index. Out of bounds");
    // Grows one element early to keep num below max afterwards. With 3 values in a capacity of 4,
    // the array becomes 8 before the fourth is inserted.
    if (arr->num + 1 >= arr->max) gxCArrayDoubleCapacity(arr);
    const unsigned int tail = arr->num - index;
    if (tail > 0) std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(void*) * tail);
    arr->arr[index] = value;
    ++arr->num;
}

void gxCArrayAppendValue(gxCArray* arr, void* value) {
    // Stores without a check, because every insertion and append leaves a free slot. The fourth
    // value in a capacity of 4 takes the last slot, and the next line then doubles to 8.
    arr->arr[arr->num++] = value;
    if (arr->num >= arr->max) gxCArrayDoubleCapacity(arr);
}

void gxCArrayRemoveValueAtIndex(gxCArray* arr, unsigned int index) {
    GX_ASSERT(index < arr->num, "Invalid index. Out of bounds");
    --arr->num;
    const unsigned int tail = arr->num - index;
    // The vacated last slot keeps its old pointer, which num now excludes.
    if (tail > 0) std::memmove(&arr->arr[index], &arr->arr[index + 1], sizeof(void*) * tail);
}

void gxCArrayRemoveValue(gxCArray* arr, void* value) {
    // Only the first match goes; further copies of the same value stay, and an absent value
    // changes nothing.
    const unsigned int index = gxCArrayGetIndexOfValue(arr, value);
    if (index != GX_INVALID_INDEX) gxCArrayRemoveValueAtIndex(arr, index);
}

}  // namespace gx
