/*
 * Holds one reference each to a display node, its data and its collider detector, swapping them
 * through a shared helper and dropping them on destruction.
 */
#include "studio/armature/display/GXDecorativeDisplay.h"

namespace gx::extension {

namespace {

template <typename T>
void assign(T*& field, T* value) {
    // Setting the same object again changes no counts. Otherwise the new object is retained before
    // the old one is released, in case the old one held the last reference to it; null just
    // empties the field.
    if (field == value) return;
    if (value != nullptr) value->retain();
    if (field != nullptr) field->release();
    field = value;
}

}  // namespace

GXDecorativeDisplay::~GXDecorativeDisplay() {
    if (m_display != nullptr) m_display->release();
    if (m_displayData != nullptr) m_displayData->release();
    if (m_colliderDetector != nullptr) m_colliderDetector->release();
}

GXDecorativeDisplay* GXDecorativeDisplay::create() {
    auto* display = new GXDecorativeDisplay();
    display->init();
    display->autorelease();
    return display;
}

void GXDecorativeDisplay::setDisplay(GXNode* display) { assign(m_display, display); }
void GXDecorativeDisplay::setDisplayData(GXDisplayData* data) { assign(m_displayData, data); }
void GXDecorativeDisplay::setColliderDetector(GXColliderDetector* detector) { assign(m_colliderDetector, detector); }

}  // namespace gx::extension
