/*
 * Drives the panel that lists a room's users from the tap on the room's count button to the pick
 * of a row, and checks lists, search, highlight, badges, notifications and what is drawn. A test
 * first fills the record maps in the global UserStatus, and the seats where they matter, and then
 * calls tapCount, because the tap is what turns the maps into the rows it reads back. UserStatus,
 * the seat array, the application delegate and the default notification center outlive a test, so
 * the fixture sets them on the way in and clears up on the way out. The slide of the room takes
 * time, so a test advances the clock before it looks at the layout or the frame.
 */
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/render/ViewRenderer.h"
#include "room/RoomTestSupport.h"

#include "base/CAutoLock.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Image.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/screen/AnchorLayout.h"
#include "room/users/AnchorUsers.h"
#include "room/users/OnlineUsers.h"
#include "shell/AppDelegate.h"
#include "support/MainTurns.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace roomtest;
namespace ui = platform::ui;
using platform::Value;
using Map = UserStatus::RoomUserMap;

namespace {

// Builds one user record. The id is stored as text while the levels stay numbers, which is why
// rows are compared as strings such as "3002". p and m are the two levels the list is ordered by,
// with p the first of them.
Value rec(int id, std::string name, int p, int vp = 0, int m = 0) {
    return Value::dictionary({{"USER_ID", std::to_string(id)},
                              {"USER_NAME", std::move(name)},
                              {"USER_GENDER", "男"},
                              {"USER_POPEDOM_LEVEL", p},
                              {"USER_MANAGER_LEVEL", m},
                              {"USER_IS_KING", 0},
                              {"USER_IS_GUEST", false},
                              {"USER_VP", vp}});
}

// Keys each record by its own USER_ID. The order of the arguments matters for the queue list: the
// tap test writes 3003 before 3001 and expects the rows in that order.
Value mapOf(std::initializer_list<Value> records) {
    Value::Dictionary d;
    for (const Value& r : records) d.set(r["USER_ID"].stringValue(), r);
    return Value(std::move(d));
}

// Writes the three seats under g_MicMutex, so code that takes the same lock never sees a
// half-changed set. The tests pass -1 for a seat that none of their users holds.
void setSeats(int a, int b, int c) {
    CAutoLock lock(&g_MicMutex);
    g_AnchorIDList[0] = a;
    g_AnchorIDList[1] = b;
    g_AnchorIDList[2] = c;
}

std::vector<std::string> ids(const Value::Array& rows) {
    std::vector<std::string> out;
    for (const Value& r : rows) out.push_back(r["USER_ID"].stringValue());
    return out;
}

// The room screen inside the side-menu container, and a host stand-in that lays the panel
// behind the container's view and shows and hides it on "showOnline" and "hiddenOnline".
struct OnlineUsersTest : RoomScreenTest {
    // Seats are emptied before anything is built, so that no row counts as seated unless a test
    // says so. The panel goes into the same window as the menu container and then to the back, so
    // it shows only where the container has slid away.
    OnlineUsersTest() {
        setSeats(-1, -1, -1);
        nav = ui::NavigationController::initWithRootViewController(anchor);
        menu = ui::SideMenuController::initWithRootViewController(nav);
        show(menu);
        app = AppDelegate::make();
        app->setMenuController(menu);
        ui::Application::sharedApplication().setDelegate(app);
        panel = OnlineUsers::make();
        window->addSubview(panel->view());
        window->sendSubviewToBack(panel->view());
        panel->setVisible(false);
        auto& center = platform::NotificationCenter::defaultCenter();
        // The count lets a test tell that the tap really asked for the panel, apart from whether
        // the panel is visible.
        center.addObserver("showOnline", this, [this](const platform::Notification&) {
            ++shown;
            panel->setVisible(true);
        });
        center.addObserver("hiddenOnline", this, [this](const platform::Notification&) { panel->setVisible(false); });
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        // The online map starts empty, which is the whole setup of the empty map test; the other
        // tests replace it before they tap.
        status->setRoomUserMap(Map::OnlineUsers, Value(Value::Dictionary{}));
    }
    // Observers go first, since their callbacks capture this fixture. The seats, the other two
    // maps and the three built lists are then emptied so that the next test does not inherit rows;
    // the online map is emptied by the constructor instead.
    ~OnlineUsersTest() override {
        // Removal is by owner, so it also takes the observers that a test body added with this
        // fixture as the owner.
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        setSeats(-1, -1, -1);
        auto status = UserStatus::getGlobalUserStatus();
        for (Map map : {Map::Admins, Map::MacUsers}) status->setRoomUserMap(map, Value(Value::Dictionary{}));
        status->setOnlineUsersList(Value());
        status->setAdminsList(Value());
        status->setMacUserList(Value());
        ui::Application::sharedApplication().setDelegate(nullptr);
    }

    // Sends the button's action directly, without a touch or a hit test. A failed assertion here
    // ends only this helper, and the calling test carries on.
    void tapCount() {
        auto button =
            std::dynamic_pointer_cast<ui::Control>(anchor->navigationItem().rightBarButtonItem()->customView());
        ASSERT_TRUE(button);
        button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }

    // Lays the table out before asking, so that the cell belongs to the rows as they now stand and
    // not to those before a rebuild.
    std::shared_ptr<ui::TableViewCell> cell(OnlineUserListView& list, int row) {
        list.tableView()->layoutIfNeeded();
        return list.tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(row, 0));
    }

    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::SideMenuController> menu;
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<OnlineUsers> panel;
    int shown = 0;
};

TEST_F(OnlineUsersTest, AnEmptyOnlineMapUncoversNothing) {
    tapCount();
    // A full second passes before the checks, so a slide begun by the tap would show up as the
    // room being in its right view.
    advance(1);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(anchor->layout().isInRightView());
}

TEST_F(OnlineUsersTest, TappingTheCountRebuildsTheListsAndUncoversThePanel) {
    auto status = UserStatus::getGlobalUserStatus();
    // Written out of order on purpose of the check: levels 35, 40 and 12 must come out highest
    // first, as 3002, 3001, 3003.
    status->setRoomUserMap(Map::OnlineUsers, mapOf({rec(3001, "丙", 35), rec(3002, "甲", 40), rec(3003, "乙", 12)}));
    status->setRoomUserMap(Map::Admins, mapOf({rec(3001, "丙", 35, 0, 110)}));
    status->setRoomUserMap(Map::MacUsers, mapOf({rec(3003, "乙", 12), rec(3001, "丙", 35)}));
    // Starts from another tool, so that finding Chat after the tap proves the tap changed it.
    anchor->tool().set(RoomTool::LoudSpeaker);
    tapCount();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(anchor->tool().which(), RoomTool::Chat);
    EXPECT_EQ(ids(panel->users()->rows()), (std::vector<std::string>{"3002", "3001", "3003"}));
    EXPECT_EQ(ids(panel->manager()->rows()), (std::vector<std::string>{"3001"}));
    EXPECT_EQ(ids(panel->maixu()->rows()), (std::vector<std::string>{"3003", "3001"}));  // queue order
    advance(1);
    EXPECT_TRUE(anchor->layout().isInRightView());
    // The container moves 270 points to the left, which leaves 50 of the window's 320 points
    // covered by the room.
    EXPECT_EQ(menu->view()->frame().origin.x, -270);
}

TEST_F(OnlineUsersTest, SearchKeepsIdsAndNamesThatHoldTheTextAndTakesBadPatternsLiterally) {
    const std::string longName(200, 'a');
    auto status = UserStatus::getGlobalUserStatus();
    // The text "12" sits at the start of id 1200, at the end of id 3412 and inside the name x12y,
    // so one search covers both fields and every position. Row 7000 is a long run of the letter a
    // with a final "!", the kind of text on which the nested pattern below would backtrack.
    status->setRoomUserMap(Map::OnlineUsers, mapOf({rec(1200, "one", 5), rec(3412, "two", 5), rec(5000, "x12y", 5),
                                                    rec(6000, "abc", 5), rec(7000, longName + "!", 5),
                                                    rec(8000, "a(b", 5), rec(9000, "(a+)+$" + longName + "!", 5)}));
    tapCount();
    const auto search = [&](const std::string& text) {
        panel->search_field()->setText(text);
        panel->searchAction();
        return ids(panel->users()->rows());
    };
    EXPECT_EQ(search("12"), (std::vector<std::string>{"1200", "3412", "5000"}));
    // An unclosed bracket is no valid regular expression, yet as plain text it is found in the
    // names of 8000 and 9000.
    EXPECT_EQ(search("("), (std::vector<std::string>{"8000", "9000"}));
    // A pattern that backtracks without end in a regular expression is searched as text: the
    // search's work (the main thread's CPU time) stays small.
    std::vector<std::string> found;
    EXPECT_LT(testsupport::cpuTimeOf([&] { found = search("(a+)+$"); }), std::chrono::seconds(1));
    // Row 7000 has the letters but not the literal characters of the pattern, so only 9000
    // matches.
    EXPECT_EQ(found, (std::vector<std::string>{"9000"}));
    EXPECT_TRUE(panel->manager()->rows().empty());  // the other tabs untouched

    // Text of nothing but blanks counts as empty: the rows equal the whole online list again and a
    // notice appears.
    EXPECT_EQ(search("  \n"), ids(status->onlineUsersList().arrayValue()));
    EXPECT_FALSE(ui::UiTesting::findByText("搜索内容不能为空").empty());
}

TEST_F(OnlineUsersTest, FindMeHighlightsOnceAndTheNextRebuildDrawsThePlainRow) {
    // Levels 40, 30 and 5 put the user's own record in the middle, at row 1, so a highlight that
    // simply fell on the first row would fail.
    UserStatus::getGlobalUserStatus()->setRoomUserMap(
        Map::OnlineUsers, mapOf({rec(2, "二", 40), rec(kMe, "我自己", 30), rec(4, "四", 5)}));
    tapCount();
    // Tells a highlighted row by the name of the image its background colour is made from. A row
    // with no cell, no colour or no pattern image reads as plain.
    const auto hl = [&](int row) {
        auto c = cell(*panel->users(), row);
        if (!c) return false;
        const auto& colour = c->contentView()->backgroundColor();
        return colour && colour->patternImage() && colour->patternImage()->name() == "main_cell_bg_hl.png";
    };
    panel->findMe();
    EXPECT_TRUE(hl(1));
    EXPECT_FALSE(hl(0));
    // The highlight belongs to one drawing only; this notification rebuilds the list, and the same
    // row comes back plain.
    platform::NotificationCenter::defaultCenter().post("UpdateOnlineUserList");
    EXPECT_FALSE(hl(1));

    // Without a login findMe answers with a notice. The constructor sets the flag again for the
    // next test.
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    panel->findMe();
    EXPECT_FALSE(ui::UiTesting::findByText("您未登录").empty());
}

TEST_F(OnlineUsersTest, SeatedRowsAndManagersAreMarkedAndBadgesComeInOrder) {
    // Two seats are taken by listed users. All four records share level 5, so only the seats and
    // the manager level can decide their order.
    setSeats(3002, 3003, -1);
    UserStatus::getGlobalUserStatus()->setRoomUserMap(
        Map::OnlineUsers,
        mapOf({rec(3002, "甲", 5, 0x3), rec(3003, "乙", 5), rec(3004, "丙", 5), rec(3005, "丁", 5, 0, 60)}));
    tapCount();
    const ui::Color marked = FileHelperAPI::colorWithHexString1("#c14d00");
    // Takes the first label among the cell's subviews as the name, so it depends on the order in
    // which the cell adds them; the text check at the end of the test confirms the choice for row
    // 0.
    const auto nameLabel = [&](int row) {
        std::shared_ptr<ui::Label> found;
        for (const auto& v : cell(*panel->users(), row)->contentView()->subviews())
            if (auto l = std::dynamic_pointer_cast<ui::Label>(v); l && !found) found = l;
        return found;
    };
    // Rows: the two seated first, then the higher manager level among equal levels.
    EXPECT_EQ(ids(panel->users()->rows()), (std::vector<std::string>{"3002", "3003", "3005", "3004"}));
    EXPECT_EQ(nameLabel(0)->textColor(), marked);
    EXPECT_EQ(nameLabel(1)->textColor(), marked);
    EXPECT_EQ(nameLabel(2)->textColor(), marked);  // manager level 60
    // 3004 has neither a seat nor a manager level, so it is the one row left in the ordinary
    // colour.
    EXPECT_NE(nameLabel(3)->textColor(), marked);

    std::vector<std::string> badges;
    for (const auto& v : cell(*panel->users(), 0)->contentView()->subviews()) {
        auto image = std::dynamic_pointer_cast<ui::ImageView>(v);
        // Images left of 36 are not counted as badges, and views without an image are passed over.
        // Names are gathered in subview order, not sorted by position.
        if (image && image->frame().origin.x >= 36 && image->image()) badges.push_back(image->image()->name());
    }
    EXPECT_EQ(badges, (std::vector<std::string>{"pub.png", "isvideo.png", "liang.png"}));
    EXPECT_EQ(nameLabel(0)->frame().origin.x, 78);
    EXPECT_EQ(nameLabel(0)->text(), "甲");
}

TEST_F(OnlineUsersTest, APickPostsItsSixNotificationsInOrderAndSlidesBack) {
    UserStatus::getGlobalUserStatus()->setRoomUserMap(Map::OnlineUsers,
                                                      mapOf({rec(3002, "甲", 40), rec(3003, "乙", 5)}));
    tapCount();
    advance(1);
    ASSERT_TRUE(anchor->layout().isInRightView());
    // Holds each notification's name with its text object, or "" when it carries none. The
    // observers are added after the panel has opened, so only what the pick posts is recorded.
    std::vector<std::pair<std::string, std::string>> posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {"CreatChatToolView", "UpdateSelectPersonChatTool", "UpdateSelectPersonGift",
                             "UpdateSelectPersonColourBar", "UpdatePeopleNameArray", "AnthorRightPush"})
        center.addObserver(name, this, [&posted](const platform::Notification& n) {
            const auto* id = n.objectAs<std::string>();
            posted.emplace_back(n.name, id ? *id : "");
        });
    auto table = panel->users()->tableView();
    // Row 5 does not exist in a list of two; such a pick must post nothing at all.
    panel->users()->tableViewDidSelectRowAtIndexPath(*table, ui::IndexPath::indexPathForRowInSection(5, 0));
    EXPECT_TRUE(posted.empty());  // past the end
    // Row 0 is 3002, whose level 40 beats 5, so the four notifications that name a person carry
    // that id.
    panel->users()->tableViewDidSelectRowAtIndexPath(*table, ui::IndexPath::indexPathForRowInSection(0, 0));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CreatChatToolView", ""},          {"UpdateSelectPersonChatTool", "3002"},
        {"UpdateSelectPersonGift", "3002"}, {"UpdateSelectPersonColourBar", "3002"},
        {"UpdatePeopleNameArray", "3002"},  {"AnthorRightPush", ""}};
    EXPECT_EQ(posted, expected);
    EXPECT_EQ(anchor->people_num_array().size(), 2u);
    advance(1);
    EXPECT_FALSE(anchor->layout().isInRightView());
    EXPECT_EQ(menu->view()->frame().origin.x, 0);
}

// What the room holds beyond its right edge goes aside with it: a marquee coming in from there
// does not draw over the uncovered panel.
TEST_F(OnlineUsersTest, TheUncoveredPanelShowsNothingOfTheRoomBeyondItsEdge) {
    UserStatus::getGlobalUserStatus()->setRoomUserMap(Map::OnlineUsers, mapOf({rec(3002, "甲", 40)}));
    tapCount();
    advance(1);
    ASSERT_EQ(menu->view()->frame().origin.x, -270);
    platform::NotificationCenter::defaultCenter().post(
        "Brisko.PropMarquee", std::any(),
        Value::dictionary({{"content", "用户3002送出的幸运草带来了好运，获赠10倍奖金1次!"}}));
    std::shared_ptr<ui::View> marquee;
    // The marquee is awaited, not expected at once. The assertion also guards the pointer, which
    // is used further down.
    ASSERT_TRUE(runUntil([&] {
        const auto found = ui::UiTesting::findByTag(888);
        if (!found.empty()) marquee = found.front();
        return marquee != nullptr;
    }));
    // The marquee's row, where the panel lies uncovered right of the room's 50 points.
    const auto rowOfPanel = [&] {
        // Draws the whole window at scale 1 and reads the pixels from x 60 to 319 at height 215,
        // starting 10 points clear of the room's edge.
        const auto picture = ui::ViewRenderer::renderView(*window, 1);
        std::vector<ui::Rgba> row;
        for (int x = 60; x < 320; ++x) row.push_back(picture->pixelAt(x, 215));
        return row;
    };
    // The first row is read while the marquee is visible, the second after it is hidden. Equal
    // pixels mean it added nothing there, whatever the panel itself draws.
    const auto withMarquee = rowOfPanel();
    marquee->setHidden(true);
    EXPECT_TRUE(withMarquee == rowOfPanel());
}

TEST_F(OnlineUsersTest, ChoosingTheSameTabKeepsTheTextAndRebuilds) {
    UserStatus::getGlobalUserStatus()->setRoomUserMap(Map::OnlineUsers,
                                                      mapOf({rec(1200, "one", 5), rec(3000, "two", 5)}));
    tapCount();
    panel->search_field()->setText("12");
    panel->searchAction();
    ASSERT_EQ(panel->users()->rows().size(), 1u);
    // Choosing the tab already open keeps "12" in the field but rebuilds from the whole map, so
    // the rows go from one back to two.
    panel->segmentAction(panel->userBtn());
    EXPECT_EQ(panel->search_field()->text(), "12");
    EXPECT_EQ(panel->users()->rows().size(), 2u);
    // Moving to another tab does clear the text, and the tables swap visibility.
    panel->segmentAction(panel->manageBtn());
    EXPECT_EQ(panel->search_field()->text(), "");
    EXPECT_TRUE(panel->users()->tableView()->isHidden());
    EXPECT_FALSE(panel->manager()->tableView()->isHidden());
}

}  // namespace
