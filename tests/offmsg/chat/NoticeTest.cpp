// The system conversation and its notice screens: order, no input bar, the rows in editing mode,
// the promotion award's scratch card, the award page reused, the system notice's welcome text;
// and the keyboard.
#include "offmsg/OffMsgNotifications.h"
#include "offmsg/chat/ChatTestSupport.h"

#include "core/offchat/OffChatFaceCodes.h"
#include "offmsg/notices/RecommandViewController.h"
#include "offmsg/notices/ScratchCoverView.h"
#include "offmsg/notices/SystemViewController.h"
#include "offmsg/notices/webViewController.h"
#include "offmsg/views/EmotionKeyBoardView.h"
#include "offmsg/views/OffMsgClassCell.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/TableView.h"

#include <map>
#include <optional>

using namespace chattest;
using platform::ui::IndexPath;
using platform::ui::Point;
using platform::ui::UiTesting;

namespace {

// Tests write notices with storeNotice before open(), so that they are there when the conversation
// is read, and then move along the navigation stack with tapRow and back. Both of these end in
// drain(), so the next line of a test can look at the new top screen without a wait of its own.
struct NoticeTest : ChatTest {
    // A notice of the system conversation: partner 0, room 0, the kind in tosex.
    static void storeNotice(int kind, const std::string& payload, const std::string& date) {
        // The text is "notice" in each row, so rows differ only by kind, payload and date.
        storeRow(0, 0, 1, "notice", date, 0, kind, payload);
    }
    void tapRow(int row) {
        // The table's delegate method is called directly, so the row needs no laid-out cell and no
        // hit test; it must only be a row of the list.
        screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), IndexPath::indexPathForRowInSection(row, 0));
        drain();
    }
    void back() {
        nav->popViewControllerAnimated(false);
        drain();
    }
};

TEST_F(NoticeTest, TheSystemConversationListsTheNewestFirstWithoutInputBar) {
    // The dates rise in the order of storing, so a newest-first list must turn the order round:
    // kind 10 of 12:00, then kind 12 of 11:00, then kind 11 of 10:00.
    storeNotice(11, "first", "2024-06-01 10:00:00");
    storeNotice(12, "http://example.cn/a", "2024-06-01 11:00:00");
    storeNotice(10, "玫瑰", "2024-06-01 12:00:00");
    open(system());
    // There is no toolbar at all here, not merely a hidden one, so code shared with partner
    // conversations must allow for null.
    EXPECT_EQ(screen->sending().toolbarView(), nullptr);
    EXPECT_EQ(screen->anthorName()->text(), "");
    auto& table = *screen->tableView();
    std::vector<std::string> kinds;
    for (int row = 0; row < 3; ++row) {
        // The cell comes from the data source method and not from the table, so rows outside the
        // visible part would be checked too. A cell of another class makes the cast null and ends
        // the test before item() is read.
        auto cell = std::dynamic_pointer_cast<OffMsgClassCell>(
            screen->tableViewCellForRowAtIndexPath(table, IndexPath::indexPathForRowInSection(row, 0)));
        ASSERT_TRUE(cell);
        kinds.push_back(cell->item()->strFromNickName);
        EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, IndexPath::indexPathForRowInSection(row, 0)), 61);
    }
    // Row 0 is the kind 10 notice, row 1 kind 12 and row 2 kind 11. The nickname of each row's
    // item thus depends on its kind, since the stored text is the same in all three.
    EXPECT_EQ(kinds, (std::vector<std::string>{"推广奖励", "获奖通知", "系统通知"}));
}

// Where a notice row's parts stand in the window: its picture, its labels and its separator
// line (the content view's one plain view); and the row's delete control and delete button,
// when shown.
struct NoticeRow {
    // Kept beside the measured rectangles so that a test can tap the live cell's editing control
    // after measuring.
    std::shared_ptr<OffMsgClassCell> cell;
    // In a fixed order: picture, title, room, content, time and system labels, then the separator.
    // Two snapshots can therefore be compared as whole vectors.
    std::vector<platform::ui::Rect> parts;
    // Empty while the cell has no such control, which is how a test tells that editing mode or the
    // delete confirmation is over.
    std::optional<platform::ui::Rect> control, deleteButton;
};

// Takes a snapshot keyed by row number. The rectangles are copies, so one taken before editing
// keeps the old positions when the cells move later.
std::map<int, NoticeRow> noticeRowsInWindow(OffChatViewController& screen) {
    using platform::ui::View;
    // A null target view means window coordinates. They show a shift of the whole content view,
    // which a part's frame within that view would not.
    auto inWindow = [](const View& part) { return part.convertRectToView(part.bounds(), nullptr); };
    // Pending layout has to be done first, or the rectangles would still be those from before the
    // last change.
    screen.view()->window()->layoutIfNeeded();
    std::map<int, NoticeRow> rows;
    // Only visible cells are measured. A cell of another class, or one the table gives no index
    // path for, is left out, so callers check the number of rows.
    for (const auto& shown : screen.tableView()->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<OffMsgClassCell>(shown);
        const auto path = cell ? screen.tableView()->indexPathForCell(*cell) : std::nullopt;
        if (!path) continue;
        NoticeRow row{cell, {}, std::nullopt, std::nullopt};
        const std::vector<const View*> drawn{cell->imageView().get(), cell->titleLabel().get(),
                                             cell->roomLabel().get(), cell->contentLabel().get(),
                                             cell->timeLabel().get(), cell->sysLabel().get()};
        for (const View* part : drawn) row.parts.push_back(inWindow(*part));
        // Labels and image views are subviews here too. The exact class name leaves them out,
        // where a cast to View would take every one of them.
        for (const auto& part : cell->contentView()->subviews())
            if (part->className() == "View") row.parts.push_back(inWindow(*part));
        if (cell->editingControl()) row.control = inWindow(*cell->editingControl());
        if (cell->deleteConfirmationButton()) row.deleteButton = inWindow(*cell->deleteConfirmationButton());
        rows[path->row] = row;
    }
    return rows;
}

// In editing mode the notice rows, their separator lines too, stay in the window beside their
// delete controls and step aside for a delete button; leaving editing mode puts them back.
TEST_F(NoticeTest, EditingModeKeepsTheNoticeRowsInTheWindowBesideTheirDeleteControls) {
    storeNotice(11, "first", "2024-06-01 10:00:00");
    storeNotice(10, "玫瑰", "2024-06-01 12:00:00");
    open(system());
    // Taken before the first tap, as the positions that leaving editing mode must restore.
    const auto before = noticeRowsInWindow(*screen);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(before.at(0).parts.size(), 7u);  // the separator line found
    const double windowWidth = screen->view()->window()->bounds().width();
    // One button works both ways: the first tap enters editing mode and the next one leaves it.
    auto tapEdit = [&] { return UiTesting::tap(screen->navigationItem().rightBarButtonItem()->customView()); };

    ASSERT_TRUE(tapEdit());
    ASSERT_TRUE(screen->isEditing());
    const auto editing = noticeRowsInWindow(*screen);
    ASSERT_EQ(editing.size(), 2u);
    for (const auto& [row, shown] : editing) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(shown.control);
        for (const auto& part : shown.parts) {
            // Edges may touch but not overlap: a part may begin exactly where the control ends.
            EXPECT_GE(part.minX(), shown.control->maxX()) << platform::ui::toString(part);
            EXPECT_LE(part.maxX(), windowWidth) << platform::ui::toString(part);
        }
    }

    // This tap deletes nothing yet. It only brings up the row's delete button, so the row is still
    // there to be measured.
    ASSERT_TRUE(UiTesting::tap(editing.at(0).cell->editingControl()));
    // The row is copied out of the temporary map, so it stays valid after this statement.
    const auto confirming = noticeRowsInWindow(*screen).at(0);
    ASSERT_TRUE(confirming.deleteButton);
    for (const auto& part : confirming.parts) {
        EXPECT_GE(part.minX(), confirming.control->maxX()) << platform::ui::toString(part);
        // The space for the parts is now bounded on both sides, by the control on the left and the
        // delete button on the right, no longer by the window's edge.
        EXPECT_LE(part.maxX(), confirming.deleteButton->minX()) << platform::ui::toString(part);
    }

    // Editing ends while row 0 still shows its delete button, so this one tap has to clear the
    // button as well as the controls.
    ASSERT_TRUE(tapEdit());
    ASSERT_FALSE(screen->isEditing());
    const auto after = noticeRowsInWindow(*screen);
    for (const auto& [row, was] : before) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(after.count(row));
        EXPECT_FALSE(after.at(row).control);
        EXPECT_FALSE(after.at(row).deleteButton);
        EXPECT_EQ(after.at(row).parts, was.parts);
    }
}

// Moves count only over the prize and add up across touches: 40, 40 and 20 make 100, and the cover
// still stands after the first 80. The result must then outlast the visit.
TEST_F(NoticeTest, APromotionShowsItsCountAndItsCardIsScratchedOverThreeTouches) {
    storeNotice(10, "玫瑰", "2024-06-01 12:00:00");
    open(system());
    tapRow(0);
    auto promotion = screen->recommandView();
    ASSERT_EQ(nav->topViewController(), promotion);
    // The stored row was given no count, so the label shows 0; a notice that arrives live brings
    // its own.
    EXPECT_EQ(promotion->leftLabel()->text(), "今日剩余推广次数：0");
    EXPECT_EQ(promotion->prizeLabel()->text(), "奖品:玫瑰");
    auto cover = promotion->coverView();
    ASSERT_TRUE(cover);

    const auto prize = cover->flagFrame();
    // Five units in from the prize's top left corner, while the other point lies 30 units up and
    // left of that corner, off the prize.
    const Point inside{prize.origin.x + 5, prize.origin.y + 5};
    const Point outside{prize.origin.x - 30, prize.origin.y - 30};
    int id = UiTesting::touchDown(cover, outside);
    // These are more moves than the 100 that clear the card below, so the cover's staying shows
    // that moves off the prize add nothing.
    for (int i = 0; i < 150; ++i) UiTesting::touchMove(cover, id, outside);
    UiTesting::touchUp(cover, id, outside);
    EXPECT_TRUE(cover->superview());
    for (int touch = 0; touch < 3; ++touch) {
        id = UiTesting::touchDown(cover, inside);
        // The x offset runs from 0 to 4 and starts again, so the finger keeps moving yet stays 5
        // to 9 units from the prize's left edge.
        for (int i = 0; i < (touch < 2 ? 40 : 20); ++i) UiTesting::touchMove(cover, id, {inside.x + i % 5, inside.y});
        UiTesting::touchUp(cover, id, inside);
        // After the third touch the cover is due to go, which is checked only once drain() has
        // run.
        if (touch < 2) {
            EXPECT_TRUE(cover->superview());
        }
    }
    drain();
    EXPECT_FALSE(cover->superview());
    EXPECT_EQ(promotion->alreadySrach(), 1);
    EXPECT_TRUE(
        alertSays(alert(), {"", "恭喜你获得推广奖励:玫瑰。奖励已发送到你的包裹，你可以登录VemoraPC端查看", "确定"}));
    UiTesting::tapAlertButton(0);

    // Opening the conversation anew shows that the scratched state was kept beyond the screen:
    // alreadySrach is 1 at once and no cover is put over the prize.
    back();
    leave();
    open(system());
    tapRow(0);
    EXPECT_EQ(screen->recommandView()->alreadySrach(), 1);
    EXPECT_FALSE(screen->recommandView()->coverView());
}

TEST_F(NoticeTest, ALivePromotionShowsItsOwnCount) {
    open(system());
    // Built by hand as an arriving notice: the kind stands in tosex and the prize in imageUrl, and
    // giftCount is the number the label must show.
    auto notice = std::make_shared<BriskoChatMessage>();
    notice->msgType = 2;
    notice->tosex = 10;
    notice->giftCount = 4;
    notice->imageUrl = "玫瑰";
    notice->roomName = "系统消息";
    notice->date = "2024-06-01 12:00:00";
    platform::NotificationCenter::defaultCenter().post(
        "DISPLAY_NEWCHAT_MESSAGE", std::any(),
        platform::Value::dictionary({{"command", "565"}, {"object", platform::Value::object(notice)}}));
    // The list was empty at opening, so a size of 1 means the notice has been taken in and row 0
    // can be tapped.
    ASSERT_TRUE(runUntil([&] { return screen->wholeChatArray().size() == 1; }));
    tapRow(0);
    EXPECT_EQ(screen->recommandView()->leftLabel()->text(), "今日剩余推广次数：4");
}

TEST_F(NoticeTest, ASecondAwardNoticeLoadsItsAddressOnceOnTheSamePage) {
    peers::ServiceWebPeer web;
    for (const char* path : {"/one", "/two"})
        web.route(path, peers::WebReply::text("<html>award</html>", "text/html; charset=utf-8"));
    // Newest first puts "/two" of 11:00 in row 0 and "/one" of 10:00 in row 1, hence tapRow(1)
    // before tapRow(0).
    storeNotice(12, web.url("/one"), "2024-06-01 10:00:00");
    storeNotice(12, web.url("/two"), "2024-06-01 11:00:00");
    open(system());
    tapRow(1);
    auto page = screen->webCon();
    ASSERT_TRUE(page);
    // The page has already taken its address and emptied loadUrl, so a later load notification
    // finds nothing to load again.
    EXPECT_TRUE(page->loadUrl().empty());
    EXPECT_TRUE(page->indicator()->isAnimating());
    ASSERT_TRUE(runUntil([&] { return page->webView()->currentURL() == web.url("/one"); }));
    EXPECT_FALSE(page->indicator()->isAnimating());
    back();
    tapRow(0);
    EXPECT_EQ(screen->webCon(), page);
    // An extra load notification right after the tap. Were the address still held, "/two" would be
    // requested twice, and the count of 1 below would fail.
    platform::NotificationCenter::defaultCenter().post(notification::kLoadWeb);
    ASSERT_TRUE(runUntil([&] { return page->webView()->currentURL() == web.url("/two"); }));
    EXPECT_EQ(web.requestCount("/one"), 1u);
    EXPECT_EQ(web.requestCount("/two"), 1u);
}

TEST_F(NoticeTest, ASystemNoticeWithoutTextShowsTheWelcomeText) {
    // The empty payload is the case under test: it selects the built-in welcome text, placed after
    // the same greeting as any other text.
    storeNotice(11, "", "2024-06-01 10:00:00");
    open(system());
    tapRow(0);
    auto notice = screen->systemView();
    ASSERT_EQ(nav->topViewController(), notice);
    EXPECT_EQ(notice->textView()->text(),
              "acc 您好:\n\n2013年11月26日，Vemora已初步完成，即日开始演示，力争良好的用户体验！");
    back();
    // The page has been popped but is still held here; new text replaces the welcome while the
    // greeting line stays.
    notice->setTextContent("停服维护");
    EXPECT_EQ(notice->textView()->text(), "acc 您好:\n\n停服维护");
}

// Keeps every picked code in order, so a test sees both which key was reported and that it was
// reported once.
struct Picked : EmotionKeyBoardViewDelegate {
    std::vector<std::string> codes;
    void emotionKeyBoardEmotion(EmotionKeyBoardView&, const std::string& emotion) override { codes.push_back(emotion); }
};

using KeyboardTest = ScreenTest;

TEST_F(KeyboardTest, PagesKeysAndDots) {
    auto keyboard = EmotionKeyBoardView::initWithFrame({{0, 0}, {320, 216}});
    // Three pages of 320 side by side make 960.
    EXPECT_EQ(keyboard->scrollView()->contentSize(), (platform::ui::Size{960, 216}));
    ASSERT_EQ(keyboard->scrollView()->subviews().size(), 3u);
    auto page3 = keyboard->scrollView()->subviews()[2];
    EXPECT_EQ(page3->frame(), (platform::ui::Rect{{638.5, 0}, {315, 175}}));
    std::vector<int> tags;
    for (const auto& key : page3->subviews()) tags.push_back(key->tag());
    std::vector<int> expected;
    // Face 67 does not exist, so the last page holds 25 keys and not 26.
    for (int n = 57; n <= 82; ++n)
        if (n != 67) expected.push_back(n);
    EXPECT_EQ(tags, expected);
    // A row has seven keys of 45, as 315 / 45 = 7, so index 10 is column 3 of the second row. That
    // key is face 68: the gap at 67 is closed up and leaves no empty place.
    EXPECT_EQ(page3->subviews()[10]->frame().origin, (Point{45 * 3, 45}));

    auto picked = std::make_shared<Picked>();
    keyboard->setDelegate(picked);
    auto first = std::dynamic_pointer_cast<platform::ui::Button>(keyboard->scrollView()->subviews()[0]->subviews()[0]);
    ASSERT_TRUE(first);
    keyboard->btnAction(first);
    ASSERT_EQ(picked->codes.size(), 1u);
    // The delegate receives a text code and not a number; the map leads from the code back to face
    // "1".
    EXPECT_EQ(OffChatFaceCodes::emotionMap()[picked->codes[0]].stringValue(), "1");

    // An offset of 640 is two page widths of 320, and pages count from 0, so the third dot is
    // current.
    keyboard->scrollView()->setContentOffset({640, 0});
    EXPECT_EQ(keyboard->pageControl()->currentPage(), 2);
}

}  // namespace
