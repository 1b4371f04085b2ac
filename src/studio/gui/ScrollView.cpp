/*
 * Scrolls an inner container behind a clipped view: children and layout type are passed to that
 * container, and scrolling only changes its position. Touches, the view's own or a child's, go
 * through beginDrag, continueDrag and endDrag; on release the container bounces back inside,
 * coasts on or stays. update, scheduled in onEnter, drives both motions and times the press. Drags
 * and coasting move through scrollChildren, which stops at the outer limits, while a bounce has
 * its own path back to the true edges. Because y points up, showing lower content means moving the
 * container up.
 */
#include "studio/gui/ScrollView.h"

#include "engine/GXArray.h"
#include "engine/GXTouch.h"

#include <algorithm>
#include <cmath>

namespace gx::ui {

namespace {

// With the deceleration of 1000 set in startAutoScrollChildren, this cap holds a coast to about
// one second and 500 units.
constexpr float kAutoScrollMaxSpeed = 1000.0f;
constexpr float kBounceDuration = 0.2f;
constexpr float kMinSlideTime = 0.016f;

float length(const GXPoint& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

}  // namespace

// ---- Inner container ----

ScrollInnerContainer* ScrollInnerContainer::create() {
    return gxCreateWith(new ScrollInnerContainer(), [](ScrollInnerContainer* c) { return c->init(); });
}

// Answers with the parent widget's size, not the container's own, so code asking the container
// gets the visible area. Its real extent is read through getInnerContainerSize.
const GXSize& ScrollInnerContainer::getSize() const {
    if (auto* parent = dynamic_cast<const Widget*>(const_cast<ScrollInnerContainer*>(this)->getParent())) {
        return parent->getSize();
    }
    return m_size;
}

// ---- Creation ----

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
    m_pScrollViewEventListener = nullptr;
    m_pfnScrollViewEventSelector = nullptr;
}

ScrollView* ScrollView::create() {
    return gxCreateWith(new ScrollView(), [](ScrollView* view) { return view->init(); });
}

bool ScrollView::init() {
    if (!Layout::init()) return false;
    setTouchEnabled(true);
    setClippingEnabled(true);
    // Relies on createRenderer having run during Layout::init, as that is where the container is
    // made. Its touch is off so that drags land on the view.
    m_pInnerContainer->setTouchEnabled(false);
    return true;
}

void ScrollView::createRenderer() {
    Layout::createRenderer();
    m_pInnerContainer = ScrollInnerContainer::create();
    // Layout's addChild is named outright, since this class's own version would forward to the
    // container and add it to itself.
    Layout::addChild(m_pInnerContainer, 1, 1);
}

void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

std::string ScrollView::getDescription() const { return "ScrollView"; }

// ---- Forwarding to the inner container ----

void ScrollView::addChild(GXNode* child) { m_pInnerContainer->addChild(child); }
void ScrollView::addChild(GXNode* child, int zOrder) { m_pInnerContainer->addChild(child, zOrder); }
void ScrollView::addChild(GXNode* child, int zOrder, int tag) { m_pInnerContainer->addChild(child, zOrder, tag); }
GXNode* ScrollView::getChildByTag(int tag) { return m_pInnerContainer->getChildByTag(tag); }
GXArray* ScrollView::getChildren() { return m_pInnerContainer->getChildren(); }
unsigned int ScrollView::getChildrenCount() const { return m_pInnerContainer->getChildrenCount(); }
void ScrollView::removeChild(GXNode* child) { m_pInnerContainer->removeChild(child); }
void ScrollView::removeChild(GXNode* child, bool cleanup) { m_pInnerContainer->removeChild(child, cleanup); }
void ScrollView::removeAllChildren() { m_pInnerContainer->removeAllChildren(); }
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    m_pInnerContainer->removeAllChildrenWithCleanup(cleanup);
}
Widget* ScrollView::getChildByName(const char* name) { return m_pInnerContainer->getChildByName(name); }
void ScrollView::addNode(GXNode* node) { m_pInnerContainer->addNode(node); }
void ScrollView::addNode(GXNode* node, int zOrder) { m_pInnerContainer->addNode(node, zOrder); }
void ScrollView::addNode(GXNode* node, int zOrder, int tag) { m_pInnerContainer->addNode(node, zOrder, tag); }
GXNode* ScrollView::getNodeByTag(int tag) { return m_pInnerContainer->getNodeByTag(tag); }
GXArray* ScrollView::getNodes() { return m_pInnerContainer->getNodes(); }
void ScrollView::removeNode(GXNode* node) { m_pInnerContainer->removeNode(node); }
void ScrollView::removeNodeByTag(int tag) { m_pInnerContainer->removeNodeByTag(tag); }
void ScrollView::removeAllNodes() { m_pInnerContainer->removeAllNodes(); }
void ScrollView::setLayoutType(LayoutType type) { m_pInnerContainer->setLayoutType(type); }
LayoutType ScrollView::getLayoutType() const { return m_pInnerContainer->getLayoutType(); }
// The container lays out the children, as setLayoutType is passed to it; the view has nothing to
// place and just clears the flag.
void ScrollView::doLayout() { m_bDoLayoutDirty = false; }

// ---- Size ----

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    const float w = m_size.width;
    const float h = m_size.height;
    m_fTopBoundary = h;
    m_fRightBoundary = w;
    // With bouncing on, an edge may be pulled a third of the view inwards: at height 300 the
    // container's top can come down to 200 and its bottom up to 100.
    m_fBounceTopBoundary = h - h / 3.0f;
    m_fBounceBottomBoundary = h / 3.0f;
    m_fBounceLeftBoundary = w / 3.0f;
    m_fBounceRightBoundary = w - w / 3.0f;
    if (m_pInnerContainer == nullptr) return;  // during init, before the renderer exists
    const GXSize& inner = getInnerContainerSize();
    // Keeps the container at least as large as the view. A resize also puts the scroll back to the
    // top left: height 300 over content of 900 gives y -600, which lines up the two top edges when
    // the anchor is at 0.
    const GXSize size(std::max(w, inner.width), std::max(h, inner.height));
    m_pInnerContainer->setSize(size);
    m_pInnerContainer->setPosition(GXPoint(0.0f, h - size.height));
}

// The qualified call gets past the container's getSize override, which would return this view's
// size.
const GXSize& ScrollView::getInnerContainerSize() const { return m_pInnerContainer->Layout::getSize(); }

void ScrollView::setInnerContainerSize(const GXSize& size) {
    const float w = m_size.width;
    const float h = m_size.height;
    // Taken as a copy, because the function returns a reference and the size is about to change.
    const GXSize old = getInnerContainerSize();
    const GXSize fitted(std::max(size.width, w), std::max(size.height, h));
    m_pInnerContainer->setSize(fitted);
    switch (m_eDirection) {
        // Growing moves the container down by the difference so that its top stays put: 600 to 900
        // gives -300, and a bottom at -300 goes to -600. Going through scrollChildren also sends
        // the scrolling event.
        case SCROLLVIEW_DIR_VERTICAL: scrollChildren(0.0f, old.height - fitted.height); break;
        case SCROLLVIEW_DIR_HORIZONTAL:
            // Needed only when shrinking has pulled the right edge into view. Going from 600 to
            // 400 in a 300 wide view with left at -300 leaves the right edge at 100, and dx 200
            // brings it to 300.
            if (m_pInnerContainer->getRightInParent() <= w) scrollChildren(old.width - fitted.width, 0.0f);
            break;
        case SCROLLVIEW_DIR_BOTH: {
            const float dx = m_pInnerContainer->getRightInParent() <= w ? old.width - fitted.width : 0.0f;
            scrollChildren(dx, old.height - fitted.height);
            break;
        }
        default: break;
    }
    const GXPoint anchor = m_pInnerContainer->getAnchorPoint();
    // Final correction to the true edges, whatever the bounce limits allowed. The position is that
    // of the anchor point: with anchor 0.5, container width 400 and view width 300, x 200 puts the
    // left edge at 0 and x 100 puts the right edge at 300. As the container is at least as large
    // as the view, fixing one edge does not open a gap at the opposite one.
    if (m_pInnerContainer->getLeftInParent() > 0.0f) {
        m_pInnerContainer->setPosition(GXPoint(anchor.x * fitted.width, m_pInnerContainer->getPosition().y));
    }
    if (m_pInnerContainer->getRightInParent() < w) {
        m_pInnerContainer->setPosition(
            GXPoint(w - (1.0f - anchor.x) * fitted.width, m_pInnerContainer->getPosition().y));
    }
    if (m_pInnerContainer->getBottomInParent() > 0.0f) {
        m_pInnerContainer->setPosition(GXPoint(m_pInnerContainer->getPosition().x, anchor.y * fitted.height));
    }
    if (m_pInnerContainer->getTopInParent() < h) {
        m_pInnerContainer->setPosition(
            GXPoint(m_pInnerContainer->getPosition().x, h - (1.0f - anchor.y) * fitted.height));
    }
}

void ScrollView::setDirection(ScrollDirection direction) { m_eDirection = direction; }

void ScrollView::addEventListenerScrollView(GXObject* target, SEL_ScrollViewEvent selector) {
    m_pScrollViewEventListener = target;
    m_pfnScrollViewEventSelector = selector;
}

void ScrollView::scrollEvent(ScrollViewEventType event) {
    if (m_pScrollViewEventListener != nullptr && m_pfnScrollViewEventSelector != nullptr) {
        (m_pScrollViewEventListener->*m_pfnScrollViewEventSelector)(this, event);
    }
}

// ---- Scrolling ----

void ScrollView::moveChildren(float dx, float dy) {
    const GXPoint& position = m_pInnerContainer->getPosition();
    m_moveChildPoint = GXPoint(position.x + dx, position.y + dy);
    m_pInnerContainer->setPosition(m_moveChildPoint);
}

// Shortens dy so that the container's bottom stops on the limit, and clears result. At bottom -10,
// limit 0 and dy 25, the sum 15 is past the limit and dy becomes 10. Landing exactly on the limit
// counts as reached. The event goes out before the container moves.
void ScrollView::limitBottom(float limit, float& dy, bool& result) {
    const float bottom = m_pInnerContainer->getBottomInParent();
    if (bottom + dy >= limit) {
        dy = limit - bottom;
        scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
        result = false;
    }
}

void ScrollView::limitTop(float limit, float& dy, bool& result) {
    const float top = m_pInnerContainer->getTopInParent();
    if (top + dy <= limit) {
        dy = limit - top;
        scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_TOP);
        result = false;
    }
}

void ScrollView::limitRight(float limit, float& dx, bool& result) {
    const float right = m_pInnerContainer->getRightInParent();
    if (right + dx <= limit) {
        dx = limit - right;
        scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_RIGHT);
        result = false;
    }
}

void ScrollView::limitLeft(float limit, float& dx, bool& result) {
    const float left = m_pInnerContainer->getLeftInParent();
    if (left + dx >= limit) {
        dx = limit - left;
        scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_LEFT);
        result = false;
    }
}

bool ScrollView::scrollChildren(float dx, float dy) {
    scrollEvent(SCROLLVIEW_EVENT_SCROLLING);
    const float topLimit = m_bBounceEnabled ? m_fBounceTopBoundary : m_fTopBoundary;
    const float bottomLimit = m_bBounceEnabled ? m_fBounceBottomBoundary : m_fBottomBoundary;
    const float leftLimit = m_bBounceEnabled ? m_fBounceLeftBoundary : m_fLeftBoundary;
    const float rightLimit = m_bBounceEnabled ? m_fBounceRightBoundary : m_fRightBoundary;
    bool result = true;
    switch (m_eDirection) {
        case SCROLLVIEW_DIR_VERTICAL:
            // Both ends are tested whatever the sign, so even a zero step reports a limit the
            // container already rests on.
            limitBottom(bottomLimit, dy, result);
            limitTop(topLimit, dy, result);
            moveChildren(0.0f, dy);
            break;
        case SCROLLVIEW_DIR_HORIZONTAL:
            limitRight(rightLimit, dx, result);
            limitLeft(leftLimit, dx, result);
            moveChildren(dx, 0.0f);
            break;
        case SCROLLVIEW_DIR_BOTH:
            // The sign picks the edge, so an axis with a zero step reports nothing. A coast
            // straight along x is therefore not stopped by a top or bottom limit the container
            // already touches.
            if (dx > 0.0f) limitLeft(leftLimit, dx, result);
            if (dx < 0.0f) limitRight(rightLimit, dx, result);
            if (dy > 0.0f) limitBottom(bottomLimit, dy, result);
            if (dy < 0.0f) limitTop(topLimit, dy, result);
            moveChildren(dx, dy);
            break;
        default: break;
    }
    return result;
}

// ---- Dragging ----

void ScrollView::beginDrag(const GXPoint& point) {
    m_touchBeganPoint = convertToNodeSpace(point);
    m_touchMovingPoint = m_touchBeganPoint;
    // A new touch catches the container in mid motion. The press time restarts from zero and grows
    // in update until endDrag.
    if (m_bAutoScroll) stopAutoScrollChildren();
    if (m_bBouncing) stopBounceChildren();
    m_fSlidTime = 0.0f;
    m_bBePressed = true;
}

void ScrollView::continueDrag(const GXPoint& point) {
    m_touchMovedPoint = convertToNodeSpace(point);
    const GXPoint delta = m_touchMovedPoint - m_touchMovingPoint;
    m_touchMovingPoint = m_touchMovedPoint;
    switch (m_eDirection) {
        case SCROLLVIEW_DIR_VERTICAL: scrollChildren(0.0f, delta.y); break;
        case SCROLLVIEW_DIR_HORIZONTAL: scrollChildren(delta.x, 0.0f); break;
        case SCROLLVIEW_DIR_BOTH: scrollChildren(delta.x, delta.y); break;
        default: break;
    }
}

void ScrollView::endDrag(const GXPoint& point) {
    m_touchEndedPoint = convertToNodeSpace(point);
    finishDrag();
    m_bBePressed = false;
}

void ScrollView::finishDrag() {
    if (checkNeedBounce()) return;
    // A press too short to time gives no coast, which also keeps the division below away from a
    // zero time.
    if (!m_bInertiaScrollEnabled || m_fSlidTime <= kMinSlideTime) return;
    float distance = 0.0f;
    GXPoint direction;
    switch (m_eDirection) {
        case SCROLLVIEW_DIR_VERTICAL:
            distance = m_touchEndedPoint.y - m_touchBeganPoint.y;
            direction = distance < 0.0f ? GXPoint(0.0f, -1.0f) : GXPoint(0.0f, 1.0f);
            break;
        case SCROLLVIEW_DIR_HORIZONTAL:
            distance = m_touchEndedPoint.x - m_touchBeganPoint.x;
            direction = distance < 0.0f ? GXPoint(-1.0f, 0.0f) : GXPoint(1.0f, 0.0f);
            break;
        case SCROLLVIEW_DIR_BOTH: {
            const GXPoint vector = m_touchEndedPoint - m_touchBeganPoint;
            distance = length(vector);
            direction = distance > 0.0f ? vector / distance : GXPoint(1.0f, 0.0f);
            break;
        }
        default: break;
    }
    // Clears the time added up by an earlier coast, which startAutoScrollChildren does not reset.
    stopAutoScrollChildren();
    m_autoScrollDir = direction;
    m_bIsAutoScrollSpeedAttenuated = true;
    // The average over the whole press: 200 units in 0.25 s give 800 per second, while 400 in the
    // same time would give 1600 and are held to 1000.
    const double speed = std::fabs(static_cast<double>(distance)) / static_cast<double>(m_fSlidTime);
    startAutoScrollChildren(static_cast<float>(std::min(speed, static_cast<double>(kAutoScrollMaxSpeed))));
    m_fSlidTime = 0.0f;
}

void ScrollView::update(float dt) {
    // A coast that ends here can start a bounce, which then takes its first step in the same
    // frame.
    if (m_bAutoScroll) autoScrollChildren(dt);
    if (m_bBouncing) bounceChildren(dt);
    if (m_bBePressed) m_fSlidTime += dt;
}

// ---- Inertia ----

void ScrollView::startAutoScrollChildren(float speed) {
    m_fAutoScrollOriginalSpeed = speed;
    m_bAutoScroll = true;
    m_fAutoScrollAcceleration = -1000.0f;
}

void ScrollView::stopAutoScrollChildren() {
    m_bAutoScroll = false;
    m_fAutoScrollAddUpTime = 0.0f;
    m_fAutoScrollOriginalSpeed = 0.0f;
}

// Moves by the average speed of the frame, so the distance covered hardly depends on the frame
// rate. Starting at 800 with dt 0.1, the speed falls to 700, the average is 750 and the step is
// 75. The coast ends when the speed runs out or scrollChildren reaches a limit.
void ScrollView::autoScrollChildren(float dt) {
    const float previous = m_fAutoScrollAddUpTime;
    m_fAutoScrollAddUpTime += dt;
    const float speed = m_fAutoScrollOriginalSpeed + m_fAutoScrollAcceleration * m_fAutoScrollAddUpTime;
    bool stop = speed <= 0.0f;
    if (!stop) {
        const float offset =
            (m_fAutoScrollOriginalSpeed + m_fAutoScrollAcceleration * (2.0f * previous + dt) / 2.0f) * dt;
        stop = !scrollChildren(m_autoScrollDir.x * offset, m_autoScrollDir.y * offset);
    }
    if (stop) {
        stopAutoScrollChildren();
        checkNeedBounce();
    }
}

// ---- Bounce ----

void ScrollView::checkBounceBoundary() {
    // Tests against the true edges, not the bounce limits, and each edge with a gap sends its
    // event. At height 300, a bottom at 40 or a top at 260 needs a bounce.
    const float bottom = m_pInnerContainer->getBottomInParent();
    m_bBottomBounceNeeded = bottom > m_fBottomBoundary;
    if (m_bBottomBounceNeeded) scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
    const float top = m_pInnerContainer->getTopInParent();
    m_bTopBounceNeeded = top < m_fTopBoundary;
    if (m_bTopBounceNeeded) scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_TOP);
    const float right = m_pInnerContainer->getRightInParent();
    m_bRightBounceNeeded = right < m_fRightBoundary;
    if (m_bRightBounceNeeded) scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_RIGHT);
    const float left = m_pInnerContainer->getLeftInParent();
    m_bLeftBounceNeeded = left > m_fLeftBoundary;
    if (m_bLeftBounceNeeded) scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_LEFT);
}

bool ScrollView::checkNeedBounce() {
    if (!m_bBounceEnabled) return false;
    checkBounceBoundary();
    const float w = m_size.width;
    const float h = m_size.height;
    const float l = m_pInnerContainer->getLeftInParent();
    const float r = m_pInnerContainer->getRightInParent();
    const float b = m_pInnerContainer->getBottomInParent();
    const float t = m_pInnerContainer->getTopInParent();
    GXPoint vector;
    // Corners come first so that one diagonal move closes both gaps. With left 30, top 260 and
    // height 300 the vector is (-30, 40), its length 50, the direction (-0.6, 0.8) and the speed
    // 250, which takes 0.2 s.
    if (m_bTopBounceNeeded && m_bLeftBounceNeeded) {
        vector = GXPoint(0.0f, h) - GXPoint(l, t);
    } else if (m_bTopBounceNeeded && m_bRightBounceNeeded) {
        vector = GXPoint(w, h) - GXPoint(r, t);
    } else if (m_bBottomBounceNeeded && m_bLeftBounceNeeded) {
        vector = GXPoint(0.0f, 0.0f) - GXPoint(l, b);
    } else if (m_bBottomBounceNeeded && m_bRightBounceNeeded) {
        vector = GXPoint(w, 0.0f) - GXPoint(r, b);
    } else if (m_bTopBounceNeeded) {
        vector = GXPoint(0.0f, h - t);
    } else if (m_bBottomBounceNeeded) {
        vector = GXPoint(0.0f, -b);
    } else if (m_bLeftBounceNeeded) {
        vector = GXPoint(-l, 0.0f);
    } else if (m_bRightBounceNeeded) {
        vector = GXPoint(w - r, 0.0f);
    } else {
        return false;
    }
    const float len = length(vector);
    m_bounceDir = len > 0.0f ? vector / len : GXPoint(1.0f, 0.0f);
    startBounceChildren(len / kBounceDuration);
    return true;
}

void ScrollView::startBounceChildren(float speed) {
    m_fBounceOriginalSpeed = speed;
    m_bBouncing = true;
}

void ScrollView::stopBounceChildren() {
    m_bBouncing = false;
    m_fBounceOriginalSpeed = 0.0f;
    m_bLeftBounceNeeded = m_bRightBounceNeeded = m_bTopBounceNeeded = m_bBottomBounceNeeded = false;
}

void ScrollView::bounceChildren(float dt) {
    if (m_fBounceOriginalSpeed <= 0.0f) {
        stopBounceChildren();
        return;
    }
    const float step = m_fBounceOriginalSpeed * dt;
    if (!bounceScrollChildren(step * m_bounceDir.x, step * m_bounceDir.y)) stopBounceChildren();
}

bool ScrollView::bounceScrollChildren(float dx, float dy) {
    // A frame with no elapsed time gives a zero step; returning true keeps the bounce alive.
    if (dx == 0.0f && dy == 0.0f) return true;
    bool result = true;
    // A move to the right closes a gap on the right, so the right edge is the one to stop, the
    // opposite of the pairing in scrollChildren. With left 30 and top 260 as in checkNeedBounce, a
    // long frame of 0.3 s asks for dx -45 and dy 60; they are cut to -30 and 40 and the bounce
    // ends.
    if (dx > 0.0f) {
        const float right = m_pInnerContainer->getRightInParent();
        if (right + dx >= m_fRightBoundary) {
            dx = m_fRightBoundary - right;
            scrollEvent(SCROLLVIEW_EVENT_BOUNCE_RIGHT);
            result = false;
        }
    } else if (dx < 0.0f) {
        const float left = m_pInnerContainer->getLeftInParent();
        if (left + dx <= m_fLeftBoundary) {
            dx = m_fLeftBoundary - left;
            scrollEvent(SCROLLVIEW_EVENT_BOUNCE_LEFT);
            result = false;
        }
    }
    if (dy > 0.0f) {
        const float top = m_pInnerContainer->getTopInParent();
        if (top + dy >= m_fTopBoundary) {
            dy = m_fTopBoundary - top;
            scrollEvent(SCROLLVIEW_EVENT_BOUNCE_TOP);
            result = false;
        }
    } else if (dy < 0.0f) {
        const float bottom = m_pInnerContainer->getBottomInParent();
        if (bottom + dy <= m_fBottomBoundary) {
            dy = m_fBottomBoundary - bottom;
            scrollEvent(SCROLLVIEW_EVENT_BOUNCE_BOTTOM);
            result = false;
        }
    }
    moveChildren(dx, dy);
    return result;
}

// ---- Touches ----

bool ScrollView::onTouchBegan(GXTouch* touch, GXEvent* event) {
    const bool pass = Layout::onTouchBegan(touch, event);
    if (m_bHitted) beginDrag(m_touchStartPos);
    return pass;
}

void ScrollView::onTouchMoved(GXTouch* touch, GXEvent* event) {
    Layout::onTouchMoved(touch, event);
    if (touch != nullptr) continueDrag(m_touchMovePos);
}

void ScrollView::onTouchEnded(GXTouch* touch, GXEvent* event) {
    Layout::onTouchEnded(touch, event);
    if (touch != nullptr) endDrag(m_touchEndPos);
}

void ScrollView::onTouchCancelled(GXTouch* touch, GXEvent* event) {
    Layout::onTouchCancelled(touch, event);
    if (touch != nullptr) endDrag(touch->getLocation());
}

void ScrollView::onChildTouchEvent(TouchEventType event, Widget* sender, const GXPoint& point) {
    interceptChildTouch(event, sender, point);
}

void ScrollView::interceptChildTouch(TouchEventType event, Widget* sender, const GXPoint& point) {
    switch (event) {
        case TOUCH_EVENT_BEGAN: beginDrag(point); break;
        case TOUCH_EVENT_MOVED: {
            if (sender == nullptr) break;
            // Distance in any direction counts here. Smaller moves leave m_touchMovingPoint alone,
            // so the first step past the threshold carries the whole travel so far.
            const float offset = length(sender->getTouchStartPos() - point);
            if (offset > m_fChildFocusCancelOffset) {
                sender->setFocused(false);
                continueDrag(point);
            }
            break;
        }
        case TOUCH_EVENT_ENDED:
        // A cancelled touch ends the drag as well; otherwise m_bBePressed would stay set and an
        // overshoot would not bounce back.
        case TOUCH_EVENT_CANCELED: endDrag(point); break;
        default: break;
    }
}

// ---- Copying ----

Widget* ScrollView::newCloneInstance() { return ScrollView::create(); }

void ScrollView::copyOwnProperties(Widget* model) {
    Layout::copyOwnProperties(model);
    auto* view = dynamic_cast<ScrollView*>(model);
    if (view == nullptr) return;
    // Raises the size to at least this view's own, so it comes after Layout has copied its
    // properties. The scroll position and the listener are not copied here.
    setInnerContainerSize(view->getInnerContainerSize());
    setDirection(view->m_eDirection);
    setBounceEnabled(view->m_bBounceEnabled);
    setInertiaScrollEnabled(view->m_bInertiaScrollEnabled);
}

void ScrollView::cloneChildrenFrom(Widget* model) {
    auto* view = dynamic_cast<ScrollView*>(model);
    if (view == nullptr) {
        Layout::cloneChildrenFrom(model);
        return;
    }
    // Copies from container to container, because the new view already made its own in
    // createRenderer and needs only the contents.
    m_pInnerContainer->cloneChildrenFrom(view->m_pInnerContainer);
}

}  // namespace gx::ui
