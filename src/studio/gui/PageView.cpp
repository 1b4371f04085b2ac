/*
 * Keeps same-sized pages in a row and moves them by one shared x offset, with the current page
 * meant to rest at x 0. Drags, from the view's own touches or a child's, go through beginDrag,
 * continueDrag and endDrag. endDrag picks a page, scrollToPage records distance and speed, and
 * update, scheduled in onEnter, plays the move out through scrollPages. The page positions are the
 * only record of the scroll offset, so endDrag and scrollToPage read them back.
 */
#include "studio/gui/PageView.h"

#include "engine/GXArray.h"
#include "engine/GXMacros.h"
#include "engine/GXTouch.h"

#include <cmath>

namespace gx::ui {

namespace {
constexpr float kPageMoveDuration = 0.2f;
}

PageView::PageView() = default;

PageView::~PageView() {
    m_pPageViewEventListener = nullptr;
    m_pfnPageViewEventSelector = nullptr;
    if (m_pPages != nullptr) m_pPages->removeAllObjects();
    GX_SAFE_RELEASE(m_pPages);
}

PageView* PageView::create() {
    return gxCreateWith(new PageView(), [](PageView* view) { return view->init(); });
}

bool PageView::init() {
    if (!Layout::init()) return false;
    m_pPages = GXArray::create();
    // The view keeps its own reference to the array, given back in the destructor.
    m_pPages->retain();
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

void PageView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

std::string PageView::getDescription() const { return "PageView"; }

void PageView::setLayoutType(LayoutType) {}
LayoutType PageView::getLayoutType() const { return LAYOUT_ABSOLUTE; }
// Clears the flag and nothing else, so a layout pass leaves alone the positions set by addPage,
// onSizeChanged and scrollPages.
void PageView::doLayout() { m_bDoLayoutDirty = false; }

Layout* PageView::pageAt(int index) const {
    if (m_pPages == nullptr || index < 0 || static_cast<unsigned int>(index) >= m_pPages->count()) return nullptr;
    return static_cast<Layout*>(m_pPages->objectAtIndex(static_cast<unsigned int>(index)));
}

// ---- Pages ----

void PageView::addPage(Layout* page) {
    if (page == nullptr || page->getWidgetType() != WidgetTypeContainer || m_pPages->containsObject(page)) return;
    const GXSize& size = m_size;
    if (page->getSize().width != size.width || page->getSize().height != size.height) page->setSize(size);
    // The slot is counted from the current page at x 0: with three pages, current index 1 and
    // width 100, the new page gets 3 - 1 = 2 and lands at x 200.
    const float index = static_cast<float>(m_pPages->count()) - static_cast<float>(m_nCurPageIndex);
    page->setPosition(GXPoint(index * size.width, 0.0f));
    m_pPages->addObject(page);
    addChild(page);
    updateBoundaryPages();
}

// Caches the strip's two end pages, whose edges scrollPages tests. The pointers hold no reference,
// so this has to run whenever the array changes.
void PageView::updateBoundaryPages() {
    if (m_pPages == nullptr || m_pPages->count() == 0) {
        m_pLeftChild = nullptr;
        m_pRightChild = nullptr;
        return;
    }
    m_pLeftChild = static_cast<Widget*>(m_pPages->objectAtIndex(0));
    m_pRightChild = static_cast<Widget*>(m_pPages->lastObject());
}

void PageView::removeChild(GXNode* child) { removeChild(child, true); }

void PageView::removeChild(GXNode* child, bool cleanup) {
    if (child == nullptr) return;
    // The layout still holds the page while it leaves the array.
    if (m_pPages->containsObject(child)) m_pPages->removeObject(child);
    Layout::removeChild(child, cleanup);
    updateBoundaryPages();
}

void PageView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void PageView::removeAllChildrenWithCleanup(bool cleanup) {
    m_pPages->removeAllObjects();
    // Drops the cached end pages before the layout lets its children go, so that neither is left
    // pointing at a destroyed page.
    updateBoundaryPages();
    Layout::removeAllChildrenWithCleanup(cleanup);
}

void PageView::onSizeChanged() {
    Layout::onSizeChanged();
    m_fRightBoundary = m_size.width;
    if (m_pPages == nullptr) return;  // during init
    const unsigned int n = m_pPages->count();
    for (unsigned int i = 0; i < n; ++i) static_cast<Layout*>(m_pPages->objectAtIndex(i))->setSize(m_size);
    if (n == 0) {
        m_nCurPageIndex = 0;
        return;
    }
    // Puts the index on an existing page before it is used below. With width 100 and index 1,
    // pages 0, 1 and 2 then go to x -100, 0 and 100.
    if (m_nCurPageIndex > static_cast<int>(n) - 1) m_nCurPageIndex = static_cast<int>(n) - 1;
    for (unsigned int i = 0; i < n; ++i) {
        auto* page = static_cast<Layout*>(m_pPages->objectAtIndex(i));
        page->setPosition(GXPoint(m_size.width * (static_cast<float>(i) - static_cast<float>(m_nCurPageIndex)), 0.0f));
    }
}

// ---- Moving the pages ----

bool PageView::scrollPages(float offset) {
    if (m_pPages == nullptr || m_pPages->count() == 0 || m_pLeftChild == nullptr || m_pRightChild == nullptr) {
        return false;
    }
    bool result = true;
    // The last drag direction, not the sign of offset, picks the edge to test. After a drag to the
    // right, a first page at -10 and an offset of 25 give 15, past the left edge at 0, so the
    // offset becomes 10.
    if (m_touchMoveDir == 1) {
        const float left = m_pLeftChild->getLeftInParent();
        if (left + offset >= m_fLeftBoundary) {
            offset = m_fLeftBoundary - left;
            result = false;
        }
    } else if (m_touchMoveDir == 0) {
        const float right = m_pRightChild->getRightInParent();
        if (right + offset <= m_fRightBoundary) {
            offset = m_fRightBoundary - right;
            result = false;
        }
    }
    for (unsigned int i = 0; i < m_pPages->count(); ++i) {
        auto* page = static_cast<Layout*>(m_pPages->objectAtIndex(i));
        const GXPoint& position = page->getPosition();
        m_movePagePoint = GXPoint(position.x + offset, position.y);
        page->setPosition(m_movePagePoint);
    }
    return result;
}

void PageView::scrollToPage(int index) {
    Layout* page = pageAt(index);
    if (page == nullptr) return;
    // The index changes when the move starts, so getCurPageIndex already names the target while
    // the pages are still sliding.
    m_nCurPageIndex = index;
    const float x = page->getPosition().x;
    m_nAutoScrollDir = x < 0.0f ? 1 : 0;
    m_fAutoScrollDistance = -x;
    // Any distance takes the same time: a page at x -100 gives distance 100 and speed 500. A page
    // already at x 0 gives zero for both, and the next update ends the move and reports it.
    m_fAutoScrollSpeed = std::fabs(x) / kPageMoveDuration;
    m_bAutoScroll = true;
}

void PageView::update(float dt) {
    if (!m_bAutoScroll) return;
    const float step = m_fAutoScrollSpeed * dt;
    if (m_nAutoScrollDir == 1) {
        // The pages move right: the remaining distance is positive.
        if (m_fAutoScrollDistance - step <= 0.0f) {
            // The last step is the distance left, so the page lands on x 0: with 5 left and a step
            // of 8, it moves 5.
            scrollPages(m_fAutoScrollDistance);
            m_fAutoScrollDistance = 0.0f;
            m_bAutoScroll = false;
        } else {
            m_fAutoScrollDistance -= step;
            scrollPages(step);
        }
    } else {
        if (m_fAutoScrollDistance + step >= 0.0f) {
            scrollPages(m_fAutoScrollDistance);
            m_fAutoScrollDistance = 0.0f;
            m_bAutoScroll = false;
        } else {
            m_fAutoScrollDistance += step;
            scrollPages(-step);
        }
    }
    // Runs after the scroll state is settled, so the listener may call scrollToPage itself. A snap
    // back to the same page is reported too.
    if (!m_bAutoScroll && m_pPageViewEventListener != nullptr && m_pfnPageViewEventSelector != nullptr) {
        (m_pPageViewEventListener->*m_pfnPageViewEventSelector)(this, PAGEVIEW_EVENT_TURNING);
    }
}

void PageView::addEventListenerPageView(GXObject* target, SEL_PageViewEvent selector) {
    m_pPageViewEventListener = target;
    m_pfnPageViewEventSelector = selector;
}

// ---- Dragging ----

void PageView::beginDrag(const GXPoint& point) { m_fTouchMoveStartLocation = convertToNodeSpace(point).x; }

void PageView::continueDrag(const GXPoint& point) {
    const float x = convertToNodeSpace(point).x;
    const float offset = x - m_fTouchMoveStartLocation;
    m_fTouchMoveStartLocation = x;
    if (offset < 0.0f) {
        m_touchMoveDir = 0;
    } else if (offset > 0.0f) {
        m_touchMoveDir = 1;
    }
    scrollPages(offset);
}

void PageView::endDrag(const GXPoint&) {
    Layout* current = pageAt(m_nCurPageIndex);
    if (current == nullptr) return;
    const float x = current->getPosition().x;
    const float half = m_size.width * 0.5f;
    const int count = static_cast<int>(m_pPages->count());
    // At width 100, a page at -50 turns to the next one, while -49 falls through to the snap back.
    if (x <= -half) {
        if (m_nCurPageIndex >= count - 1) {
            scrollPages(-x);
        } else {
            scrollToPage(m_nCurPageIndex + 1);
        }
    } else if (x >= half) {
        if (m_nCurPageIndex <= 0) {
            scrollPages(-x);
        } else {
            scrollToPage(m_nCurPageIndex - 1);
        }
    } else {
        scrollToPage(m_nCurPageIndex);
    }
}

void PageView::onChildTouchEvent(TouchEventType event, Widget* sender, const GXPoint& point) {
    interceptChildTouch(event, sender, point);
}

void PageView::interceptChildTouch(TouchEventType event, Widget* sender, const GXPoint& point) {
    switch (event) {
        case TOUCH_EVENT_BEGAN: beginDrag(point); break;
        case TOUCH_EVENT_MOVED:
            // Only horizontal travel counts. Until it passes the threshold the drag start stays
            // where beginDrag put it, so the first step taken over from the child covers the whole
            // travel so far.
            if (sender != nullptr && std::fabs(sender->getTouchStartPos().x - point.x) > m_fChildFocusCancelOffset) {
                sender->setFocused(false);
                continueDrag(point);
            }
            break;
        case TOUCH_EVENT_ENDED: endDrag(point); break;
        default: break;
    }
}

// ---- Own touches ----

bool PageView::onTouchBegan(GXTouch* touch, GXEvent* event) {
    const bool pass = Layout::onTouchBegan(touch, event);
    if (m_bHitted && touch != nullptr) beginDrag(touch->getLocation());
    return pass;
}

// Handles the move without Layout::onTouchMoved: after moving the pages it tells the parent widget
// and then reports the move itself.
void PageView::onTouchMoved(GXTouch* touch, GXEvent*) {
    if (touch == nullptr) return;
    m_touchMovePos = touch->getLocation();
    continueDrag(m_touchMovePos);
    if (Widget* parent = getWidgetParent()) parent->onChildTouchEvent(TOUCH_EVENT_MOVED, this, m_touchMovePos);
    reportTouchMoved();
}

void PageView::onTouchEnded(GXTouch* touch, GXEvent* event) {
    Layout::onTouchEnded(touch, event);
    if (touch != nullptr) endDrag(m_touchEndPos);
}

void PageView::onTouchCancelled(GXTouch* touch, GXEvent* event) {
    Layout::onTouchCancelled(touch, event);
    if (touch != nullptr) endDrag(touch->getLocation());
}

// ---- Copying ----

Widget* PageView::newCloneInstance() { return PageView::create(); }

void PageView::copyOwnProperties(Widget* model) { Layout::copyOwnProperties(model); }

void PageView::cloneChildrenFrom(Widget* model) {
    auto* view = dynamic_cast<PageView*>(model);
    if (view == nullptr) return;
    // Copies pages in array order through addPage, which turns away the null of a failed cast. The
    // page index is not copied, so a new view starts on page 0.
    for (unsigned int i = 0; i < view->m_pPages->count(); ++i) {
        Widget* clone = static_cast<Widget*>(view->m_pPages->objectAtIndex(i))->clone();
        addPage(dynamic_cast<Layout*>(clone));
    }
}

}  // namespace gx::ui
