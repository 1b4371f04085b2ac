#pragma once
// The scroll view: a clipping layout that shows a larger inner container through its own
// rectangle and lets the user drag it vertically, horizontally or both ways, with optional
// rubber-band bounce at the edges and inertia after the finger lifts. Child widgets live in the
// inner container; drags begun on a child are taken over once the finger moved past 5 points.
// Timing comes from the per-frame update only. Main thread only.

#include "studio/gui/Layout.h"

namespace gx::ui {

// The drag operations shared by the scroll, list and page views. Points are in world space.
class UIScrollInterface {
public:
    virtual ~UIScrollInterface() = default;
    virtual void beginDrag(const GXPoint& point) = 0;
    virtual void continueDrag(const GXPoint& point) = 0;
    virtual void endDrag(const GXPoint& point) = 0;
    virtual void interceptChildTouch(TouchEventType event, Widget* sender, const GXPoint& point) = 0;
};

// The layout that holds a scroll view's children. Its size as seen by the children (percent
// sizes and positions) is the scroll view's; its own placement uses its true size.
class ScrollInnerContainer : public Layout {
public:
    static ScrollInnerContainer* create();
    const GXSize& getSize() const override;
};

enum ScrollDirection : int {
    SCROLLVIEW_DIR_NONE = 0,
    SCROLLVIEW_DIR_VERTICAL = 1,
    SCROLLVIEW_DIR_HORIZONTAL = 2,
    SCROLLVIEW_DIR_BOTH = 3,
};

enum ScrollViewEventType : int {
    SCROLLVIEW_EVENT_SCROLL_TO_TOP = 0,
    SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM = 1,
    SCROLLVIEW_EVENT_SCROLL_TO_LEFT = 2,
    SCROLLVIEW_EVENT_SCROLL_TO_RIGHT = 3,
    SCROLLVIEW_EVENT_SCROLLING = 4,
    SCROLLVIEW_EVENT_BOUNCE_TOP = 5,
    SCROLLVIEW_EVENT_BOUNCE_BOTTOM = 6,
    SCROLLVIEW_EVENT_BOUNCE_LEFT = 7,
    SCROLLVIEW_EVENT_BOUNCE_RIGHT = 8,
};

using SEL_ScrollViewEvent = void (GXObject::*)(GXObject*, ScrollViewEventType);
#define scrollvieweventselector(_SELECTOR) static_cast<::gx::ui::SEL_ScrollViewEvent>(&_SELECTOR)

class ScrollView : public Layout, public UIScrollInterface {
public:
    ScrollView();
    ~ScrollView() override;

    static ScrollView* create();
    // Touch on, stencil clipping on, the inner container's touch off.
    bool init() override;
    // Layout enter, then the per-frame update is scheduled.
    void onEnter() override;
    void update(float dt) override;

    // ---- Children, nodes and layout type: all forwarded to the inner container ----
    void addChild(GXNode* child) override;
    void addChild(GXNode* child, int zOrder) override;
    void addChild(GXNode* child, int zOrder, int tag) override;
    GXNode* getChildByTag(int tag) override;
    GXArray* getChildren() override;
    unsigned int getChildrenCount() const override;
    using Layout::removeChildByTag;
    void removeChild(GXNode* child) override;
    void removeChild(GXNode* child, bool cleanup) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Widget* getChildByName(const char* name) override;
    void addNode(GXNode* node) override;
    void addNode(GXNode* node, int zOrder) override;
    void addNode(GXNode* node, int zOrder, int tag) override;
    GXNode* getNodeByTag(int tag) override;
    GXArray* getNodes() override;
    void removeNode(GXNode* node) override;
    void removeNodeByTag(int tag) override;
    void removeAllNodes() override;
    void setLayoutType(LayoutType type) override;
    LayoutType getLayoutType() const override;
    // Only clears the dirty flag: the inner container places the children.
    void doLayout() override;

    void onChildTouchEvent(TouchEventType event, Widget* sender, const GXPoint& point) override;
    bool onTouchBegan(GXTouch* touch, GXEvent* event) override;
    void onTouchMoved(GXTouch* touch, GXEvent* event) override;
    void onTouchEnded(GXTouch* touch, GXEvent* event) override;
    void onTouchCancelled(GXTouch* touch, GXEvent* event) override;
    void onSizeChanged() override;
    std::string getDescription() const override;
    void createRenderer() override;
    Widget* newCloneInstance() override;
    void copyOwnProperties(Widget* model) override;
    // The model's inner children, cloned into this view's inner container.
    void cloneChildrenFrom(Widget* model) override;

    virtual void setDirection(ScrollDirection direction);
    ScrollDirection getDirection() const { return m_eDirection; }
    // Moves the inner container by (dx, dy) within the limits; false when an edge was hit.
    virtual bool scrollChildren(float dx, float dy);
    virtual void finishDrag();

    void beginDrag(const GXPoint& point) override;
    void continueDrag(const GXPoint& point) override;
    void endDrag(const GXPoint& point) override;
    void interceptChildTouch(TouchEventType event, Widget* sender, const GXPoint& point) override;

    void setBounceEnabled(bool enabled) { m_bBounceEnabled = enabled; }
    bool isBounceEnabled() const { return m_bBounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { m_bInertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return m_bInertiaScrollEnabled; }
    // Never smaller than the view; the container is pulled back inside the view.
    void setInnerContainerSize(const GXSize& size);
    const GXSize& getInnerContainerSize() const;
    Layout* getInnerContainer() const { return m_pInnerContainer; }
    void moveChildren(float dx, float dy);

    // The listener gets (this, event) when both are set; the target is not retained.
    void addEventListenerScrollView(GXObject* target, SEL_ScrollViewEvent selector);

    bool isAutoScrolling() const { return m_bAutoScroll; }
    bool isBouncing() const { return m_bBouncing; }
    float getAutoScrollSpeed() const { return m_fAutoScrollOriginalSpeed; }

protected:
    void autoScrollChildren(float dt);
    void stopAutoScrollChildren();
    void startAutoScrollChildren(float speed);
    bool checkNeedBounce();
    void checkBounceBoundary();
    void bounceChildren(float dt);
    bool bounceScrollChildren(float dx, float dy);
    void stopBounceChildren();
    void startBounceChildren(float speed);
    void scrollEvent(ScrollViewEventType event);
    // Vertical and horizontal limit tests of scrollChildren; each adjusts the offset.
    void limitBottom(float bottomLimit, float& dy, bool& result);
    void limitTop(float topLimit, float& dy, bool& result);
    void limitLeft(float leftLimit, float& dx, bool& result);
    void limitRight(float rightLimit, float& dx, bool& result);

    ScrollInnerContainer* m_pInnerContainer = nullptr;
    ScrollDirection m_eDirection = SCROLLVIEW_DIR_VERTICAL;
    GXPoint m_touchBeganPoint;
    GXPoint m_touchMovedPoint;
    GXPoint m_touchEndedPoint;
    GXPoint m_touchMovingPoint;
    GXPoint m_autoScrollDir;
    float m_fTopBoundary = 0.0f;
    float m_fBottomBoundary = 0.0f;
    float m_fLeftBoundary = 0.0f;
    float m_fRightBoundary = 0.0f;
    float m_fBounceTopBoundary = 0.0f;
    float m_fBounceBottomBoundary = 0.0f;
    float m_fBounceLeftBoundary = 0.0f;
    float m_fBounceRightBoundary = 0.0f;
    bool m_bAutoScroll = false;
    float m_fAutoScrollAddUpTime = 0.0f;
    float m_fAutoScrollOriginalSpeed = 0.0f;
    float m_fAutoScrollAcceleration = -1000.0f;
    bool m_bIsAutoScrollSpeedAttenuated = false;
    bool m_bBePressed = false;
    float m_fSlidTime = 0.0f;
    GXPoint m_moveChildPoint;
    float m_fChildFocusCancelOffset = 5.0f;
    bool m_bLeftBounceNeeded = false;
    bool m_bTopBounceNeeded = false;
    bool m_bRightBounceNeeded = false;
    bool m_bBottomBounceNeeded = false;
    bool m_bBounceEnabled = false;
    bool m_bBouncing = false;
    GXPoint m_bounceDir;
    float m_fBounceOriginalSpeed = 0.0f;
    bool m_bInertiaScrollEnabled = true;
    GXObject* m_pScrollViewEventListener = nullptr;
    SEL_ScrollViewEvent m_pfnScrollViewEventSelector = nullptr;
};

}  // namespace gx::ui
