/*
 * Finds the widget under a new touch and sends it the rest of that touch. The search walks the
 * tree below the root widget, and each hit widget is put in the selected array, which the move,
 * end and cancel handlers work from. Ending or cancelling empties that array. Widgets must be
 * added through addWidget, because a node added to the layer itself is drawn but not searched.
 */
#include "studio/gui/TouchGroup.h"

#include "engine/GXArray.h"
#include "engine/GXMacros.h"
#include "studio/gui/Widget.h"

namespace gx::ui {

TouchGroup::TouchGroup() = default;

TouchGroup::~TouchGroup() {
    if (m_pSelectedWidgets != nullptr) m_pSelectedWidgets->removeAllObjects();
    GX_SAFE_RELEASE(m_pSelectedWidgets);
    GX_SAFE_RELEASE(m_pRootWidget);
}

TouchGroup* TouchGroup::create() {
    return gxCreateWith(new TouchGroup(), [](TouchGroup* group) { return group->init(); });
}

bool TouchGroup::init() {
    if (!GXLayer::init()) return false;
    m_pSelectedWidgets = GXArray::create();
    if (m_pSelectedWidgets == nullptr) return false;
    m_pSelectedWidgets->retain();
    m_pRootWidget = Widget::create();
    if (m_pRootWidget == nullptr) return false;
    m_pRootWidget->retain();
    addChild(m_pRootWidget);
    return true;
}

void TouchGroup::onEnter() {
    // Mode and flag are set before the base's enter, so the layer enters with both in place.
    setTouchMode(kGXTouchesOneByOne);
    setTouchEnabled(true);
    GXLayer::onEnter();
}

void TouchGroup::onExit() {
    setTouchEnabled(false);
    GXLayer::onExit();
}

void TouchGroup::addWidget(Widget* widget) {
    if (widget != nullptr) m_pRootWidget->addChild(widget);
}

// The selected array is left alone, so a widget removed in mid-touch still gets the end of it.
void TouchGroup::clear() { m_pRootWidget->removeAllChildren(); }

bool TouchGroup::dispatchTouchBegan(Widget* widget, GXTouch* touch, GXEvent* event) {
    GXArray* children = widget->getChildren();
    // Backwards, because later children are drawn on top. With children A, B, C, the subtree of C
    // is asked first, and A only if C and B decline.
    for (int i = static_cast<int>(children->count()) - 1; i >= 0; --i) {
        // The array may shrink under a listener; guard each step.
        if (static_cast<unsigned int>(i) >= children->count()) continue;
        if (dispatchTouchBegan(static_cast<Widget*>(children->objectAtIndex(i)), touch, event)) return true;
    }
    const bool answer = widget->onTouchBegan(touch, event);
    // onTouchBegan resets the hit flag, so it is read afterwards. A widget that answers true
    // without a hit stops the search but is not selected.
    if (!widget->isHitted()) return answer;
    m_pSelectedWidgets->addObject(widget);
    return true;
}

bool TouchGroup::gxTouchBegan(GXTouch* touch, GXEvent* event) {
    dispatchTouchBegan(m_pRootWidget, touch, event);
    return m_pSelectedWidgets->count() > 0;
}

void TouchGroup::gxTouchMoved(GXTouch* touch, GXEvent* event) {
    for (unsigned int i = 0; i < m_pSelectedWidgets->count(); ++i) {
        static_cast<Widget*>(m_pSelectedWidgets->objectAtIndex(i))->onTouchMoved(touch, event);
    }
}

void TouchGroup::gxTouchEnded(GXTouch* touch, GXEvent* event) {
    // The count is taken once, so a widget selected by a handler during the loop does not add a
    // round.
    const unsigned int length = m_pSelectedWidgets->count();
    for (unsigned int i = 0; i < length && m_pSelectedWidgets->count() > 0; ++i) {
        auto* widget = static_cast<Widget*>(m_pSelectedWidgets->objectAtIndex(0));
        // Our own reference keeps the widget alive through its handler even when a listener
        // removes it from its tree.
        widget->retain();
        m_pSelectedWidgets->removeObjectAtIndex(0);
        widget->onTouchEnded(touch, event);
        widget->release();
    }
}

void TouchGroup::gxTouchCancelled(GXTouch* touch, GXEvent* event) {
    const unsigned int length = m_pSelectedWidgets->count();
    for (unsigned int i = 0; i < length && m_pSelectedWidgets->count() > 0; ++i) {
        auto* widget = static_cast<Widget*>(m_pSelectedWidgets->objectAtIndex(0));
        widget->retain();
        // The widget leaves the array before its handler runs, so a nested end or cancel cannot
        // report it twice.
        m_pSelectedWidgets->removeObjectAtIndex(0);
        widget->onTouchCancelled(touch, event);
        widget->release();
    }
}

}  // namespace gx::ui
