#pragma once
// The layer that brings touches to widgets. Widgets do not register with the touch
// dispatcher themselves: every widget tree put under the group's root widget is reached
// through the group, which registers once (while running) as a one-touch-at-a-time delegate of
// priority 0, gives a new touch to the deepest, topmost widget that claims it and forwards the
// rest of that touch to it. A touch no widget claims is left to the other delegates. Main
// thread only.

#include "engine/layers_scenes/GXLayer.h"

namespace gx {
class GXArray;
}

namespace gx::ui {

class Widget;

class TouchGroup : public GXLayer {
public:
    TouchGroup();
    ~TouchGroup() override;

    // Autoreleased new group; null when init fails.
    static TouchGroup* create();
    // The layer's init, the selected array and the root widget (the group's only child).
    bool init() override;

    void onEnter() override;
    void onExit() override;

    // Claims (and swallows) the touch only when some widget took it.
    bool gxTouchBegan(GXTouch* touch, GXEvent* event) override;
    void gxTouchMoved(GXTouch* touch, GXEvent* event) override;
    // Ending or cancelling any touch ends every selected widget's touch.
    void gxTouchEnded(GXTouch* touch, GXEvent* event) override;
    void gxTouchCancelled(GXTouch* touch, GXEvent* event) override;

    void addWidget(Widget* widget);
    // Removes every widget under the root.
    void clear();
    Widget* getRootWidget() const { return m_pRootWidget; }
    // The widgets waiting for the end of their touch.
    GXArray* getSelectedWidgets() const { return m_pSelectedWidgets; }

protected:
    // Children last to first, then the widget itself; true when some widget took the touch.
    bool dispatchTouchBegan(Widget* widget, GXTouch* touch, GXEvent* event);

    Widget* m_pRootWidget = nullptr;
    GXArray* m_pSelectedWidgets = nullptr;
};

}  // namespace gx::ui
