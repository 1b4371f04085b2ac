/*
 * Keeps a list of items in m_pItems and lays them out along the scroll direction inside the inner
 * container. Adding an item, or changing the gap, gravity or size, sets m_bRefreshDirty, and the
 * next sortAllChildren runs refreshItems, which rewrites z orders and layout parameters and refits
 * the inner size once for all pending changes. Touches go through interceptChildTouch, which turns
 * the touched widget into an item index and then calls the listener. init must succeed before
 * items are added, since it creates the array.
 */
#include "studio/gui/ListView.h"

#include "engine/GXArray.h"
#include "engine/GXMacros.h"
#include "engine/support/gxArray.h"

namespace gx::ui {

namespace {

// The linear gravity a list gravity stands for in the given direction; NONE when it does not
// belong to that direction.
LinearGravity mapGravity(ScrollDirection direction, ListViewGravity gravity) {
    // The two enums number their values differently, so a cast would not do: list LEFT is 0,
    // linear LEFT is 1. A vertical list set to TOP yields NONE.
    if (direction == SCROLLVIEW_DIR_VERTICAL) {
        switch (gravity) {
            case LISTVIEW_GRAVITY_LEFT: return LINEAR_GRAVITY_LEFT;
            case LISTVIEW_GRAVITY_RIGHT: return LINEAR_GRAVITY_RIGHT;
            case LISTVIEW_GRAVITY_CENTER_HORIZONTAL: return LINEAR_GRAVITY_CENTER_HORIZONTAL;
            default: return LINEAR_GRAVITY_NONE;
        }
    }
    switch (gravity) {
        case LISTVIEW_GRAVITY_TOP: return LINEAR_GRAVITY_TOP;
        case LISTVIEW_GRAVITY_BOTTOM: return LINEAR_GRAVITY_BOTTOM;
        case LISTVIEW_GRAVITY_CENTER_VERTICAL: return LINEAR_GRAVITY_CENTER_VERTICAL;
        default: return LINEAR_GRAVITY_NONE;
    }
}

}  // namespace

ListView::ListView() = default;

ListView::~ListView() {
    m_pListViewEventListener = nullptr;
    m_pfnListViewEventSelector = nullptr;
    if (m_pItems != nullptr) m_pItems->removeAllObjects();
    GX_SAFE_RELEASE(m_pItems);
    GX_SAFE_RELEASE(m_pModel);
}

ListView* ListView::create() {
    return gxCreateWith(new ListView(), [](ListView* view) { return view->init(); });
}

bool ListView::init() {
    if (!ScrollView::init()) return false;
    m_pItems = GXArray::create();
    m_pItems->retain();
    setLayoutType(LAYOUT_LINEAR_VERTICAL);
    return true;
}

std::string ListView::getDescription() const { return "ListView"; }

void ListView::appendItem(Widget* item) {
    if (item == nullptr) return;
    // The item goes into the array first because applyItemLayoutParameter looks at index 0 to
    // decide whether it gets a gap.
    m_pItems->addObject(item);
    applyItemLayoutParameter(item);
    addChild(item);
    m_bRefreshDirty = true;
}

void ListView::setItemTemplate(Widget* model) {
    if (model == nullptr) return;
    // Retaining before releasing keeps the template alive when the same widget is set again.
    model->retain();
    GX_SAFE_RELEASE(m_pModel);
    m_pModel = model;
}

void ListView::setGravity(ListViewGravity gravity) {
    if (gravity == m_eGravity) return;
    m_eGravity = gravity;
    m_bRefreshDirty = true;
}

void ListView::setItemMargin(float margin) {
    if (margin == m_fItemMargin) return;
    m_fItemMargin = margin;
    m_bRefreshDirty = true;
}

void ListView::setDirection(ScrollDirection direction) {
    if (direction == SCROLLVIEW_DIR_HORIZONTAL) {
        setLayoutType(LAYOUT_LINEAR_HORIZONTAL);
    } else if (direction == SCROLLVIEW_DIR_VERTICAL) {
        setLayoutType(LAYOUT_LINEAR_VERTICAL);
    } else {
        return;
    }
    ScrollView::setDirection(direction);
}

void ListView::applyItemLayoutParameter(Widget* item) {
    if (item == nullptr) return;
    if (m_eDirection != SCROLLVIEW_DIR_VERTICAL && m_eDirection != SCROLLVIEW_DIR_HORIZONTAL) return;
    const bool first = m_pItems->count() > 0 && m_pItems->objectAtIndex(0) == item;
    LayoutMargin margin;
    // The gap is a leading margin, top or left, on all items but the first: with a gap of 10,
    // three items get 0, 10 and 10.
    if (!first) {
        margin = m_eDirection == SCROLLVIEW_DIR_VERTICAL ? LayoutMargin(0.0f, m_fItemMargin, 0.0f, 0.0f)
                                                         : LayoutMargin(m_fItemMargin, 0.0f, 0.0f, 0.0f);
    }
    const LinearGravity gravity = mapGravity(m_eDirection, m_eGravity);
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
    if (parameter == nullptr) {
        parameter = LinearLayoutParameter::create();
        parameter->setGravity(gravity);
        parameter->setMargin(margin);
        item->setLayoutParameter(parameter);
        return;
    }
    parameter->setMargin(margin);
    // An existing parameter keeps its gravity when the list gravity does not belong to the
    // direction; its margin is overwritten either way.
    if (gravity != LINEAR_GRAVITY_NONE) parameter->setGravity(gravity);
}

void ListView::refreshItems() {
    const unsigned int n = m_pItems->count();
    float length = 0.0f;
    for (unsigned int i = 0; i < n; ++i) {
        auto* item = static_cast<Widget*>(m_pItems->objectAtIndex(i));
        item->setZOrder(static_cast<int>(i));
        applyItemLayoutParameter(item);
        // Three items 40 high with a gap of 10 end at 120 + 20 = 140. The count is converted to
        // float before 1 is taken away below, as an unsigned 0 would wrap.
        length += m_eDirection == SCROLLVIEW_DIR_HORIZONTAL ? item->getSize().width : item->getSize().height;
    }
    // An empty list gives −gap: the inner container then keeps the list's own size.
    length += m_fItemMargin * (static_cast<float>(n) - 1.0f);
    if (m_eDirection == SCROLLVIEW_DIR_HORIZONTAL) {
        setInnerContainerSize(GXSize(length, m_size.height));
    } else if (m_eDirection == SCROLLVIEW_DIR_VERTICAL) {
        setInnerContainerSize(GXSize(m_size.width, length));
    }
    m_pInnerContainer->requestDoLayout();
}

void ListView::sortAllChildren() {
    ScrollView::sortAllChildren();
    if (m_bRefreshDirty) {
        refreshItems();
        m_bRefreshDirty = false;
    }
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    m_bRefreshDirty = true;
}

void ListView::addEventListenerListView(GXObject* target, SEL_ListViewEvent selector) {
    m_pListViewEventListener = target;
    m_pfnListViewEventSelector = selector;
}

void ListView::interceptChildTouch(TouchEventType event, Widget* sender, const GXPoint& point) {
    ScrollView::interceptChildTouch(event, sender, point);
    if (event == TOUCH_EVENT_MOVED) return;
    Widget* widget = sender;
    // Climbs from the touched widget to the direct child of the inner container. For a button
    // inside a row, the row's index is stored. If the climb ends without meeting the inner
    // container, the previous index stays.
    while (widget != nullptr) {
        GXNode* parent = widget->getParent();
        if (parent == m_pInnerContainer) {
            const unsigned int index = m_pItems->indexOfObject(widget);
            m_nCurSelectedIndex = index == GX_INVALID_INDEX ? -1 : static_cast<int>(index);
            break;
        }
        widget = dynamic_cast<Widget*>(parent);
    }
    // The index is already updated here, so the listener can read it with getCurSelectedIndex. A
    // canceled touch is reported as END, like an ended one.
    if (m_pListViewEventListener == nullptr || m_pfnListViewEventSelector == nullptr) return;
    if (event == TOUCH_EVENT_BEGAN) {
        (m_pListViewEventListener->*m_pfnListViewEventSelector)(this, LISTVIEW_ONSELECTEDITEM_START);
    } else if (event == TOUCH_EVENT_ENDED || event == TOUCH_EVENT_CANCELED) {
        (m_pListViewEventListener->*m_pfnListViewEventSelector)(this, LISTVIEW_ONSELECTEDITEM_END);
    }
}

Widget* ListView::newCloneInstance() { return ListView::create(); }

void ListView::copyOwnProperties(Widget* model) {
    ScrollView::copyOwnProperties(model);
    auto* list = dynamic_cast<ListView*>(model);
    if (list == nullptr) return;
    // Both lists share and retain one template widget; a model without a template leaves this
    // one's in place.
    setItemTemplate(list->m_pModel);
    setItemMargin(list->m_fItemMargin);
    setGravity(list->m_eGravity);
}

void ListView::cloneChildrenFrom(Widget* model) {
    auto* list = dynamic_cast<ListView*>(model);
    if (list == nullptr) {
        ScrollView::cloneChildrenFrom(model);
        return;
    }
    for (unsigned int i = 0; i < list->m_pItems->count(); ++i) {
        Widget* item = static_cast<Widget*>(list->m_pItems->objectAtIndex(i))->clone();
        // A skipped clone moves later items up one index; if it was the first, the next one gets
        // no gap.
        if (item == nullptr) continue;
        m_pItems->addObject(item);
        applyItemLayoutParameter(item);
        addChild(item);
    }
    m_bRefreshDirty = true;
}

}  // namespace gx::ui
