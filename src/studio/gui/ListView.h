#pragma once
// The list view: a scroll view whose inner container is a linear layout of items, one below the
// other (or side by side), with a gap between neighbours and a gravity across the list. The
// inner size is fitted to the items in the draw pass after a change. Touches on an item report
// its index. Main thread only.

#include "studio/gui/ScrollView.h"

namespace gx::ui {

// Vertical lists use 0–2, horizontal lists 3–5; values of the other direction are ignored.
enum ListViewGravity : int {
    LISTVIEW_GRAVITY_LEFT = 0,
    LISTVIEW_GRAVITY_RIGHT = 1,
    LISTVIEW_GRAVITY_CENTER_HORIZONTAL = 2,
    LISTVIEW_GRAVITY_TOP = 3,
    LISTVIEW_GRAVITY_BOTTOM = 4,
    LISTVIEW_GRAVITY_CENTER_VERTICAL = 5,
};

enum ListViewEventType : int {
    LISTVIEW_ONSELECTEDITEM_START = 0,
    LISTVIEW_ONSELECTEDITEM_END = 1,
};

using SEL_ListViewEvent = void (GXObject::*)(GXObject*, ListViewEventType);
#define listvieweventselector(_SELECTOR) static_cast<::gx::ui::SEL_ListViewEvent>(&_SELECTOR)

class ListView : public ScrollView {
public:
    ListView();
    ~ListView() override;

    static ListView* create();
    // The scroll view's init, the item array and a vertical linear layout.
    bool init() override;

    // Appends the item to the item array and adds it as a child.
    void appendItem(Widget* item);
    // Retained; null is ignored.
    void setItemTemplate(Widget* model);
    Widget* getItemTemplate() const { return m_pModel; }
    void setGravity(ListViewGravity gravity);
    ListViewGravity getGravity() const { return m_eGravity; }
    void setItemMargin(float margin);
    float getItemMargin() const { return m_fItemMargin; }
    // Only 1 (vertical) and 2 (horizontal); other values are ignored.
    void setDirection(ScrollDirection direction) override;
    // Z orders, layout parameters and the inner size from the items.
    void refreshItems();
    GXArray* getItems() const { return m_pItems; }
    // Index in the item array of the item last touched; −1 when the touched widget is no item.
    int getCurSelectedIndex() const { return m_nCurSelectedIndex; }

    // The listener gets (this, event) when both are set; the target is not retained.
    void addEventListenerListView(GXObject* target, SEL_ListViewEvent selector);

    void interceptChildTouch(TouchEventType event, Widget* sender, const GXPoint& point) override;
    // The layout's sort, then the items are re-laid when a change is pending.
    void sortAllChildren() override;
    void onSizeChanged() override;
    std::string getDescription() const override;
    Widget* newCloneInstance() override;
    void copyOwnProperties(Widget* model) override;
    void cloneChildrenFrom(Widget* model) override;

protected:
    void applyItemLayoutParameter(Widget* item);

    Widget* m_pModel = nullptr;
    ListViewGravity m_eGravity = LISTVIEW_GRAVITY_CENTER_HORIZONTAL;
    float m_fItemMargin = 0.0f;
    GXObject* m_pListViewEventListener = nullptr;
    SEL_ListViewEvent m_pfnListViewEventSelector = nullptr;
    int m_nCurSelectedIndex = 0;
    bool m_bRefreshDirty = true;
    GXArray* m_pItems = nullptr;
};

}  // namespace gx::ui
