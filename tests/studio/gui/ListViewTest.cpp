// The list view on a running director: the inner size fitted to the items, gaps and gravity
// after a draw pass, and the selected item reported for touches begun inside an item.
#include "ScrollTestSupport.h"

#include "engine/GXArray.h"
#include "studio/gui/ListView.h"
#include "studio/reader/ObjectFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gx;
using namespace gx::ui;
using scrolltest::TouchWidget;

namespace {

// Runs list views inside a real scene and checks their layout and selection through world
// positions, item edges and callbacks. A test builds a list with its items, adds it to the group,
// starts the scene, and then reads geometry that a draw pass has settled. Later property changes
// need another frame before they are read. The listener object notes each selection event together
// with the index the list holds at that moment, so a test can look back over a whole touch
// sequence.
class ListLog : public GXObject {
public:
    void onList(GXObject* sender, ListViewEventType event) {
        events.push_back(event);
        indexes.push_back(static_cast<ListView*>(sender)->getCurSelectedIndex());
    }
    std::vector<ListViewEventType> events;
    std::vector<int> indexes;
};

class ListViewTest : public scrolltest::ScrollFixture {
protected:
    // The width of 50 is the same for all items, so only heights and gap decide the stacking.
    // Items are appended before the list joins the group, which means the first layout already
    // sees the full set.
    ListView* makeList(float w, float h, const std::vector<float>& heights, float gap) {
        ListView* list = ListView::create();
        list->setSize(GXSize(w, h));
        list->setItemMargin(gap);
        for (float height : heights) list->appendItem(scrolltest::box(50, height));
        group->addWidget(list);
        return list;
    }
    Widget* item(ListView* list, unsigned int i) { return static_cast<Widget*>(list->getItems()->objectAtIndex(i)); }
    // Converts the widget's own middle to world space, the space in which touches are sent. Call
    // it only after the scene has started, because layout moves the items.
    GXPoint centre(Widget* widget) {
        return widget->convertToWorldSpace(GXPoint(widget->getSize().width / 2, widget->getSize().height / 2));
    }
};

TEST_F(ListViewTest, TheInnerSizeFitsTheItems) {
    // The inner height is the sum of the heights plus one gap between neighbours, but at least the
    // list's own height of 100. For the first row that is 40 + 50 + 60 + 2 × 10 = 170.
    struct Case {
        std::vector<float> heights;
        float gap;
        float inner;
    };
    const Case cases[] = {
        {{40, 50, 60}, 10, 170},
        {{40}, 10, 100},  // smaller than the list: no gap is added, the list's size stays
        {{}, 10, 100},    // empty: −gap, the list's size stays
        {{80, 80}, 0, 160},
    };
    for (const Case& c : cases) {
        ListView* list = makeList(200, 100, c.heights, c.gap);
        // The scene is started once. Lists of later cases join a scene that is already running, so
        // both ways of entering are covered.
        if (m_director->getRunningScene() == nullptr) {
            start();
        }
        frame(0.016);
        EXPECT_EQ(list->getInnerContainerSize().height, c.inner) << c.heights.size();
        EXPECT_EQ(list->getInnerContainerSize().width, 200.0f);
        // The inner container hangs from the list's top edge, so when it is taller than 100 its
        // surplus reaches below the list.
        EXPECT_FLOAT_EQ(list->getInnerContainer()->getTopInParent(), 100.0f);
        for (unsigned int i = 0; i < c.heights.size(); ++i) {
            EXPECT_EQ(item(list, i)->getZOrder(), static_cast<int>(i));
            // The first item touches the inner top and each next one starts a gap below its
            // neighbour's bottom. With 170 the tops are 170, 120 and 60, and the last item ends at
            // 0.
            const float top = i == 0 ? c.inner : item(list, i - 1)->getBottomInParent() - c.gap;
            EXPECT_FLOAT_EQ(item(list, i)->getTopInParent(), top) << i;
        }
        // Leaves the group free for the next case's list.
        list->removeFromParent();
    }
}

TEST_F(ListViewTest, GravityOfTheListsDirectionOnly) {
    ListView* list = makeList(200, 300, {40, 50}, 10);
    start();
    // (200 − 50) / 2 = 75: half of the free width on each side.
    EXPECT_FLOAT_EQ(item(list, 1)->getLeftInParent(), 75.0f);  // centred by default
    list->setGravity(LISTVIEW_GRAVITY_BOTTOM);                 // a horizontal list's value: nothing changes
    frame(0.016);
    EXPECT_FLOAT_EQ(item(list, 1)->getLeftInParent(), 75.0f);
    list->setGravity(LISTVIEW_GRAVITY_RIGHT);
    frame(0.016);
    // Both items are checked, since a gravity change has to move the ones placed earlier too.
    EXPECT_FLOAT_EQ(item(list, 0)->getRightInParent(), 200.0f);
    EXPECT_FLOAT_EQ(item(list, 1)->getRightInParent(), 200.0f);
    list->setGravity(LISTVIEW_GRAVITY_LEFT);
    frame(0.016);
    EXPECT_FLOAT_EQ(item(list, 1)->getLeftInParent(), 0.0f);
}

TEST_F(ListViewTest, AHorizontalListPlacesItemsSideBySide) {
    ListView* list = ListView::create();
    list->setSize(GXSize(100, 100));
    list->setDirection(SCROLLVIEW_DIR_HORIZONTAL);
    // Asked for after a valid direction, so the check below shows that a refusal keeps the
    // previous value instead of falling back to a default.
    list->setDirection(SCROLLVIEW_DIR_BOTH);  // refused
    EXPECT_EQ(list->getDirection(), SCROLLVIEW_DIR_HORIZONTAL);
    list->setItemMargin(5);
    list->appendItem(scrolltest::box(60, 20));
    list->appendItem(scrolltest::box(70, 20));
    group->addWidget(list);
    start();
    // 60 + 5 + 70 = 135, more than the list's 100, so the inner width grows with the items.
    EXPECT_EQ(list->getInnerContainerSize().width, 135.0f);
    EXPECT_FLOAT_EQ(item(list, 1)->getLeftInParent(), 65.0f);
}

TEST_F(ListViewTest, ATouchInsideAnItemSelectsIt) {
    ListView* list = makeList(200, 400, {40, 50, 60}, 10);
    ListLog log;
    list->addEventListenerListView(&log, listvieweventselector(ListLog::onList));
    auto* label = TouchWidget::create(0, 0, 50, 60);
    // The touch goes to a child of the item and not to the item itself, so the list has to find
    // the item that contains the touched widget.
    item(list, 2)->addChild(label);
    auto* plain = TouchWidget::create(0, 0, 50, 50);
    // Added as an ordinary child and not with appendItem, so it is no entry of the item array.
    list->addChild(plain);
    start();
    GXPoint p = centre(label);
    begin(p.x, p.y);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], LISTVIEW_ONSELECTEDITEM_START);
    EXPECT_EQ(log.indexes[0], 2);
    end(p.x, p.y);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[1], LISTVIEW_ONSELECTEDITEM_END);

    p = centre(plain);
    begin(p.x, p.y);
    ASSERT_EQ(log.events.size(), 3u);
    // The touch still raises an event, but the earlier selection of 2 is replaced by −1 because no
    // item contains the widget.
    EXPECT_EQ(log.indexes[2], -1);
    end(p.x, p.y);
}

TEST_F(ListViewTest, CloneCopiesTheItems) {
    ListView* list = makeList(200, 100, {40, 50}, 10);
    list->setGravity(LISTVIEW_GRAVITY_RIGHT);
    list->setItemTemplate(scrolltest::box(10, 10));
    auto* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItems()->count(), 2u);
    // The array and the child list must agree: a clone that copied the children and also appended
    // the items would count 4 here.
    EXPECT_EQ(copy->getChildrenCount(), 2u);
    EXPECT_EQ(copy->getItemMargin(), 10.0f);
    EXPECT_EQ(copy->getGravity(), LISTVIEW_GRAVITY_RIGHT);
    EXPECT_NE(copy->getItemTemplate(), nullptr);
    EXPECT_EQ(copy->getDescription(), "ListView");
    // The clone stacks its items like the model: the inner container's layout type was copied.
    EXPECT_EQ(copy->getInnerContainer()->getLayoutType(), LAYOUT_LINEAR_VERTICAL);
    group->addWidget(copy);
    start();
    // 40 + 10 + 50 fills the height of 100 exactly, so the tops are 100 and 100 − 40 − 10 = 50.
    EXPECT_FLOAT_EQ(item(copy, 0)->getTopInParent(), 100.0f);
    EXPECT_FLOAT_EQ(item(copy, 1)->getTopInParent(), 50.0f);
    EXPECT_FLOAT_EQ(item(copy, 1)->getRightInParent(), 200.0f);
    std::string name = "ListView";
    EXPECT_NE(dynamic_cast<ListView*>(extension::ObjectFactory::sharedInstance()->instantiate(name)), nullptr);
}

}  // namespace
