#pragma once
// Helper of the actions' copyWithZone: the object a copy fills in is the zone's object when
// the zone carries one (a subclass copying itself), else a new T. In the second case the
// zone is pointed at a local zone holding that object, so the base classes' copies fill the
// very same object.

#include "engine/GXObject.h"

namespace gx {

template <typename T>
T* gxActionCopyTarget(GXCopyZone*& zone, GXCopyZone& own) {
    if (zone != nullptr && zone->m_pCopyObject != nullptr) return static_cast<T*>(zone->m_pCopyObject);
    T* copy = new T();
    own.m_pCopyObject = copy;
    zone = &own;
    return copy;
}

}  // namespace gx
