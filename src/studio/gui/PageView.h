#pragma once
// The page view: a clipping layout showing one of several pages (layouts of its own size) side
// by side in a horizontal strip. Horizontal drags move the strip; a release past half the width
// turns to the neighbouring page, otherwise the page snaps back, in a move of 0.2 s driven by the
// per-frame update. Main thread only.

#include "studio/gui/ScrollView.h"

namespace gx::ui {

enum PageViewEventType : int {
    PAGEVIEW_EVENT_TURNING = 0,
};

using SEL_PageViewEvent = void (GXObject::*)(GXObject*, PageViewEventType);
#define pagevieweventselector(_SELECTOR) static_cast<::gx::ui::SEL_PageViewEvent>(&_SELECTOR)

class PageView : public Layout, public UIScrollInterface {
public:
    PageView();
    ~PageView() override;

    static PageView* create();
    // The layout's init, the page array, clipping and touch on.
    bool init() override;
    // Layout enter, then the per-frame update is scheduled.
    void onEnter() override;
    void update(float dt) override;

    // Containers only, each once: sized to the view and placed by its index.
    void addPage(Layout* page);
    // Moves towards the page over 0.2 s; out-of-range indexes are ignored.
    void scrollToPage(int index);
    int getCurPageIndex() const { return m_nCurPageIndex; }
    GXArray* getPages() const { return m_pPages; }
    // Moves every page by offset (x) without letting the first page past the left edge or the
    // last past the right edge; false when clamped or without pages.
    virtual bool scrollPages(float offset);
    bool isAutoScrolling() const { return m_bAutoScroll; }

    // The listener gets (this, event) when both are set; the target is not retained.
    void addEventListenerPageView(GXObject* target, SEL_PageViewEvent selector);

    // Removing a page also takes it out of the page array.
    using Layout::removeChildByTag;
    void removeChild(GXNode* child) override;
    void removeChild(GXNode* child, bool cleanup) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void onChildTouchEvent(TouchEventType event, Widget* sender, const GXPoint& point) override;
    bool onTouchBegan(GXTouch* touch, GXEvent* event) override;
    void onTouchMoved(GXTouch* touch, GXEvent* event) override;
    void onTouchEnded(GXTouch* touch, GXEvent* event) override;
    void onTouchCancelled(GXTouch* touch, GXEvent* event) override;
    void onSizeChanged() override;
    std::string getDescription() const override;
    Widget* newCloneInstance() override;
    void copyOwnProperties(Widget* model) override;
    void cloneChildrenFrom(Widget* model) override;
    // Pages are always placed by the view itself.
    void setLayoutType(LayoutType type) override;
    LayoutType getLayoutType() const override;
    void doLayout() override;

    void beginDrag(const GXPoint& point) override;
    void continueDrag(const GXPoint& point) override;
    void endDrag(const GXPoint& point) override;
    void interceptChildTouch(TouchEventType event, Widget* sender, const GXPoint& point) override;

protected:
    void updateBoundaryPages();
    Layout* pageAt(int index) const;

    int m_nCurPageIndex = 0;
    GXArray* m_pPages = nullptr;
    int m_touchMoveDir = 0;
    float m_fTouchMoveStartLocation = 0.0f;
    GXPoint m_movePagePoint;
    Widget* m_pLeftChild = nullptr;
    Widget* m_pRightChild = nullptr;
    float m_fLeftBoundary = 0.0f;
    float m_fRightBoundary = 0.0f;
    bool m_bAutoScroll = false;
    float m_fAutoScrollDistance = 0.0f;
    float m_fAutoScrollSpeed = 0.0f;
    int m_nAutoScrollDir = 0;
    float m_fChildFocusCancelOffset = 5.0f;
    GXObject* m_pPageViewEventListener = nullptr;
    SEL_PageViewEvent m_pfnPageViewEventSelector = nullptr;
};

}  // namespace gx::ui
