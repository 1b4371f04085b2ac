// The debate screen's two post lists as the room feeds them: the merge, batches from worker
// threads, paging, the host's status of a post, mentions and the my list, rows and selection.

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/models/Room.h"
#include "debate/DebateScreens.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsInput.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsPaging.h"
#include "debate/chats/BriskoChatsPlayback.h"
#include "debate/chats/BriskoChatsVoiceRoad.h"
#include "debate/views/BriskoChatsCell.h"
#include "debate/views/BriskoVoiceButton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ScreenTestSupport.h"

#include <thread>

using namespace platform::ui;

namespace {

// Writes each request of the screen as one line of text, so that a test can compare the kind of
// request and its numbers at once.
class OwnerStandIn : public BriskoChatsControllerDelegate {
public:
    void BriskoChatsLoadMoreMessageWithTopicStartIndexEndIndex(IBriskoChatsController&, int32_t topicId, int32_t start,
                                                               int32_t end) override {
        calls.push_back(fmt::format("more {} {} {}", topicId, start, end));
    }
    void BriskoChatsUpdateFollowID(IBriskoChatsController&, int64_t userId) override {
        calls.push_back(fmt::format("followState {}", userId));
    }
    void BriskoChatsFollowUserID(IBriskoChatsController&, int64_t userId) override {
        calls.push_back(fmt::format("follow {}", userId));
    }
    std::vector<std::string> calls;
};

// The fixture logs in with this number, so a post from it is the user's own and a post with it as
// "at" is a mention of the user.
constexpr const char* kUser = "1000";
// Must stay equal to the userid in the fixture's room info, or no post counts as the host's.
constexpr const char* kHost = "77";

// Defaults describe a text post by another user that answers nothing and mentions nobody. The
// tests name the fields they set, and C++ wants those in the order declared here, so moving a
// field breaks the initializers.
struct Post {
    int32_t index = 0;
    std::string idx = "2000";
    int32_t showType = 1;
    int32_t parent = 0;
    std::string at = {};
    std::string date = {};
    std::string recordTime = "5";
};

std::shared_ptr<BriskoChatMessage> make(const Post& p) {
    auto m = std::make_shared<BriskoChatMessage>();
    m->index = p.index;
    m->idx = p.idx;
    m->userName = "u" + p.idx;
    m->showType = p.showType;
    m->parent = p.parent;
    m->atUseridx = p.at;
    m->date = p.date;
    // Given to every post, so that the merge test can see the list empty it.
    m->recordFilePath = "/tmp/x.caf";
    m->messageContent = fmt::format("post {}", p.index);
    if (p.showType == 0) {
        m->voiceURL = fmt::format("http://files/{}.mp3", p.index);
        m->recordTime = p.recordTime;
    }
    return m;
}

// Keeps the list's order, so one comparison checks both which posts are there and where.
std::vector<int32_t> indexes(const IBriskoChatsController::MessageList& list) {
    std::vector<int32_t> out;
    for (const auto& m : list) out.push_back(m->index);
    return out;
}

// Where an earlier step may have raised the same toast, take the count before and compare the
// difference, as the paging test does.
size_t toasts(const std::string& text) {
    size_t n = 0;
    for (const auto& v : UiTesting::findByClass("Toast"))
        if (std::static_pointer_cast<Toast>(v)->text() == text) ++n;
    return n;
}

}  // namespace

struct ChatsListsTest : ScreenTest {
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    // The screen takes its delegate as a weak pointer, so this member is what keeps the owner
    // alive during a test.
    std::shared_ptr<OwnerStandIn> owner = std::make_shared<OwnerStandIn>();
    std::shared_ptr<BriskoChatsController> screen;

    // Sets the user and the room before making the screen by name, and gives it the owner and the
    // topic before the debate starts. Requests made while starting are dropped at the end, so each
    // test sees only those it causes.
    ChatsListsTest() {
        Application::sharedApplication().setDelegate(app);
        auto room = std::make_shared<Room>();
        room->setRoomId(18);
        UserStatus::getGlobalUserStatus()->setEnterRoom(room);
        UserStatus::getGlobalUserStatus()->setUserid(kUser);
        DebateScreens::registerScreens();
        screen = std::dynamic_pointer_cast<BriskoChatsController>(
            ScreenRegistry::makeViewController("BriskoChatsController"));
        showInNavigation(screen);
        screen->setDelegate(owner);
        screen->setVFrame({0, 64, 320, 400});
        auto info = std::make_shared<BriskoRoomInfo>();
        info->topicId = 305;
        info->userid = 77;
        screen->setBriRoomInfo(info);
        drain();
        screen->briskoDidStart();
        owner->calls.clear();
    }

    // Draining after the last post means the lists are settled on return and can be checked at
    // once.
    void live(std::initializer_list<Post> posts) {
        for (const Post& p : posts) screen->addNewBriskoMsg(make(p));
        drain();
    }
};

// The first post of a minute keeps its time: 20:15:02 stays, 20:15:40 is emptied as the same
// minute, and 20:16:05 stays and makes 16 the current minute. The unreadable date is kept and
// leaves the 16 alone.
TEST_F(ChatsListsTest, MergeThinsTimesAndTellsSenders) {
    live({{.index = 0, .idx = kHost, .date = "2014-05-01 20:15:02"},
          {.index = 1, .date = "2014-05-01 20:15:40"},
          {.index = 2, .idx = kUser, .date = "2014-05-01 20:16:05"},
          {.index = 3, .idx = "3000", .at = kUser, .date = "bad"}});
    const auto& all = screen->wholeChatArray();
    ASSERT_EQ(indexes(all), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(all[0]->date, "2014-05-01 20:15:02");
    EXPECT_EQ(all[1]->date, "");
    EXPECT_EQ(all[2]->date, "2014-05-01 20:16:05");
    EXPECT_EQ(all[3]->date, "bad");  // too short to have a minute
    EXPECT_EQ(screen->lists().currentAllMin(), 16);
    EXPECT_EQ(all[0]->fromType, 2);  // the host's number, without the room's mark
    EXPECT_TRUE(all[0]->isRead);
    EXPECT_EQ(all[1]->fromType, 1);
    EXPECT_FALSE(all[1]->isRead);
    EXPECT_EQ(all[2]->fromType, 0);
    // The post carries only the user's number as its mention; the list puts in the word for "me"
    // as the name.
    EXPECT_EQ(all[3]->atUserName, "我");
    EXPECT_EQ(all[1]->recordFilePath, "");
    // Posters for the mention menu: once each, never the user.
    ASSERT_EQ(screen->lists().usersArray().size(), 3u);
    // Four posts give three entries, 77, 2000 and 3000, as the user's own 1000 is left out.
    EXPECT_EQ(screen->lists().usersArray()[0].userIdx, kHost);
    // The own post does not enter the my list while the all list shows; the mention does.
    EXPECT_EQ(indexes(screen->myChatArray()), (std::vector<int32_t>{3}));
    EXPECT_EQ(screen->noteLabel()->text(), "");
}

// The my list takes mentions of the user, replies to a post it already holds and the user's own
// replies, and places a reply inside its parent's group. An own reply enters even while the all
// list shows, unlike the own top-level post in the test above.
TEST_F(ChatsListsTest, RepliesJoinTheirParentsGroupInTheMyList) {
    // The posts in "before" are fed first and the reply last; "my" is the order of numbers then
    // expected in the my list.
    struct Case {
        const char* name;
        std::vector<Post> before;
        Post reply;
        std::vector<int32_t> my;
    } cases[] = {
        {"after the parent, before a top-level post",
         {{.index = 10, .at = kUser}, {.index = 11, .at = kUser}},
         {.index = 12, .parent = 10},
         {10, 12, 11}},
        {"after the parent's replies",
         {{.index = 10, .at = kUser}, {.index = 11, .idx = kUser, .parent = 10}},
         {.index = 12, .parent = 10},
         {10, 11, 12}},
        {"at the end", {{.index = 10, .at = kUser}}, {.index = 12, .parent = 10}, {10, 12}},
        {"own reply in the group, once",
         {{.index = 10, .at = kUser}, {.index = 11, .at = kUser}},
         {.index = 12, .idx = kUser, .parent = 10},
         {10, 12, 11}},
        {"own reply to a post not listed",
         {{.index = 10, .at = kUser}},
         {.index = 12, .idx = kUser, .parent = 9},
         {10, 12}},
        {"another user's reply to a post not listed", {{.index = 10, .at = kUser}}, {.index = 12, .parent = 9}, {10}},
        {"a text reply stops before a parent number above 1000",
         {{.index = 10, .at = kUser}, {.index = 11, .idx = kUser, .parent = 1200}},
         {.index = 12, .parent = 10},
         {10, 12, 11}},
        {"a voice reply goes past it",
         {{.index = 10, .at = kUser}, {.index = 11, .idx = kUser, .parent = 1200}},
         {.index = 12, .showType = 0, .parent = 10},
         {10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One screen serves all the cases, so the posts of the case before must be gone first, or
        // a reply could find a parent there.
        screen->clearData();
        for (const Post& p : c.before) screen->addNewBriskoMsg(make(p));
        screen->addNewBriskoMsg(make(c.reply));
        drain();
        EXPECT_EQ(indexes(screen->myChatArray()), c.my);
        // The all list takes every post, even where the my list turns the reply down: in the case
        // that ends with only 10, it still holds two.
        EXPECT_EQ(screen->wholeChatArray().size(), c.before.size() + 1);
    }
}

// Post 1 mentions the user and enters both lists; post 2 is the user's own and enters only the all
// list, which leaves one entry in the my list.
TEST_F(ChatsListsTest, VoicePostsGetOneBubblePerList) {
    live({{.index = 1, .showType = 0, .at = kUser, .recordTime = "2"},
          {.index = 2, .idx = kUser, .showType = 0, .recordTime = "100"}});
    const auto& all = screen->lists().wholeChatEntries();
    const auto& my = screen->lists().myChatEntries();
    ASSERT_EQ(my.size(), 1u);
    ASSERT_TRUE(all.bubbles[0] && my.bubbles[0]);
    // A view can sit in only one parent, so a post in both lists needs two bubbles. They share one
    // message, and the style, 0 or 1, tells which list a bubble belongs to.
    EXPECT_NE(all.bubbles[0], my.bubbles[0]);
    EXPECT_EQ(all.bubbles[0]->voice(), my.bubbles[0]->voice());
    EXPECT_EQ(all.bubbles[0]->style(), 0);
    EXPECT_EQ(my.bubbles[0]->style(), 1);
    // A voice of 2 seconds gets the base width of 100, while the one of 100 seconds below grows
    // well beyond it.
    EXPECT_EQ(all.bubbles[0]->frame(), (Rect{71, 40, 100, 40}));
    // 100 s: 100 + 71.02 · 2 wide, right-aligned at 179 − 77.09 · 2.
    const Rect own = all.bubbles[1]->frame();
    EXPECT_NEAR(own.size.width, 242.0421128, 1e-6);
    EXPECT_NEAR(own.origin.x, 24.8237756, 1e-6);
    EXPECT_EQ(all.messages[1]->recordFilePath, "");
    EXPECT_FALSE(all.bubbles[1]->isSelfReadImageView()->isHidden());

    // The bubble sits in its row's cell.
    screen->lists().allTableView()->layoutIfNeeded();
    auto cell = screen->lists().allTableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(all.bubbles[0]->superview(), cell->contentView());
}

// Post 1 stays on top and the older batch goes in behind it, before 40, in the order it was sent.
TEST_F(ChatsListsTest, OlderBatchEntersAfterTheFirstPostInOneReload) {
    live({{.index = 1}, {.index = 40}, {.index = 41}});
    const size_t reloads = screen->lists().tableReloadCount();
    // The batch comes from a worker thread, and the call that ends it closes the group. The
    // difference in reloads must be 1, not one for each post.
    std::thread room([this] {
        screen->startAddBriskoMsg(make({.index = 20}));
        screen->startAddBriskoMsg(make({.index = 21}));
        screen->didEndAddBriskoMsg();
    });
    room.join();
    drain();
    EXPECT_EQ(indexes(screen->wholeChatArray()), (std::vector<int32_t>{1, 20, 21, 40, 41}));
    EXPECT_EQ(screen->lists().tableReloadCount() - reloads, 1u);
}

// How the two threads mix is left open; only the order within each is checked. Numbers from 1000
// to 1049 and from 2000 to 2049 tell which thread sent a post.
TEST_F(ChatsListsTest, PostsFromTwoThreadsKeepEachThreadsOrder) {
    constexpr int kEach = 50;
    auto send = [this](int base) {
        for (int i = 0; i < kEach; ++i) screen->addNewBriskoMsg(make({.index = base + i}));
    };
    std::thread a(send, 1000), b(send, 2000);
    a.join();
    b.join();
    // Waits for all 100 posts, since the merge may still be running when the threads have ended.
    ASSERT_TRUE(runUntil([&] { return screen->wholeChatArray().size() == 2u * kEach; }));
    int lastA = 0, lastB = 0;
    for (const auto& m : screen->wholeChatArray()) {
        // Each thread's last number is kept apart, so a post from the other thread in between does
        // not count as a break in the order.
        int& last = m->index < 2000 ? lastA : lastB;
        EXPECT_GT(m->index, last);
        last = m->index;
    }
}

// The range ends right before the second post and starts 19 earlier: with 57 second it is 37 to
// 56. With 15 second it would start below 1, so it is 1 to 14. A second post numbered 1, no second
// post or no owner means nothing is asked.
TEST_F(ChatsListsTest, PagingAsksForTheTwentyPostsBeforeTheSecond) {
    struct Case {
        std::vector<int32_t> posts;
        bool owner;
        const char* asked;
    } cases[] = {
        {{1, 57, 58}, true, "more 305 37 56"},
        {{1, 15}, true, "more 305 1 14"},
        {{1, 1}, true, nullptr},
        {{1}, true, nullptr},
        {{1, 57}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posts.size() * 100 + c.posts.back());
        // The cases that ask end without an answer, so after clearing, the screen must be able to
        // ask again in the next one.
        screen->clearData();
        owner->calls.clear();
        screen->setDelegate(c.owner ? std::weak_ptr<BriskoChatsControllerDelegate>(owner)
                                    : std::weak_ptr<BriskoChatsControllerDelegate>());
        for (int32_t i : c.posts) screen->addNewBriskoMsg(make({.index = i}));
        drain();
        const size_t before = toasts("亲，没有更多了哦");
        screen->paging().reloadTableViewDataSource();
        // Loading is on even when nothing can be asked. It then ends by itself after one second,
        // together with the toast.
        EXPECT_TRUE(screen->paging().isAllLoading());
        if (c.asked) {
            EXPECT_EQ(owner->calls, (std::vector<std::string>{c.asked}));
            continue;
        }
        EXPECT_TRUE(owner->calls.empty());
        // Stops just short of the second, so that the next tenth shows the toast comes at 1.0 and
        // not earlier.
        advance(0.9);
        EXPECT_EQ(toasts("亲，没有更多了哦"), before);
        advance(0.1);
        EXPECT_EQ(toasts("亲，没有更多了哦"), before + 1);
        EXPECT_FALSE(screen->paging().isAllLoading());
        advance(3);  // the toast leaves
    }
}

TEST_F(ChatsListsTest, HostStatusReachesBothLists) {
    // All three posts mention the user, so they stand in both lists and at the same places.
    live({{.index = 1, .at = kUser},
          {.index = 2, .showType = 0, .at = kUser},
          {.index = 3, .showType = 0, .at = kUser}});
    auto& center = platform::NotificationCenter::defaultCenter();
    (void)center;
    const auto& all = screen->lists().wholeChatEntries();
    const auto& my = screen->lists().myChatEntries();
    ASSERT_EQ(my.size(), 3u);

    // Status 0 only updates the count, which arrives here as text and is stored as a number.
    screen->updateBriskoTableWithDic(platform::Value::dictionary({{"idx", 1}, {"giftCount", "3"}, {"status", 0}}));
    EXPECT_EQ(all.messages[0]->giftCount, 3);  // counted in the all list only

    // Copies hold on to the two bubbles, so the checks after the update look at the same views as
    // before it.
    auto allBubble = all.bubbles[1], myBubble = my.bubbles[1];
    EXPECT_FALSE(allBubble->isReadImageView()->isHidden());
    // Status 1 marks the post as read, and the one call must hide the mark on the bubbles of both
    // lists.
    screen->updateBriskoTableWithDic(platform::Value::dictionary({{"idx", 2}, {"status", 1}}));
    EXPECT_TRUE(all.messages[1]->isRead);
    EXPECT_TRUE(allBubble->isReadImageView()->isHidden());
    EXPECT_TRUE(myBubble->isReadImageView()->isHidden());

    // The playing post keeps its bubbles until its play ends.
    screen->playback().setCurVoiceButton(all.bubbles[2]);
    screen->updateBriskoTableWithDic(platform::Value::dictionary({{"idx", 3}, {"status", 2}}));
    EXPECT_EQ(screen->lists().currentDelUrl(), "http://files/3.mp3");
    EXPECT_TRUE(all.bubbles[2] && my.bubbles[2]);
    EXPECT_EQ(all.messages[2]->showType, 0);
    // The end of another voice must not carry out the waiting deletion.
    screen->lists().deleteVOiceButtonByUrl("http://files/other.mp3");
    EXPECT_TRUE(all.bubbles[2]);
    // With the noted address the deletion is carried out: both bubbles go, the post becomes type 3
    // with the deleted text, and the noted address and the current voice button are cleared.
    screen->lists().deleteVOiceButtonByUrl("http://files/3.mp3");
    EXPECT_FALSE(all.bubbles[2] || my.bubbles[2]);
    EXPECT_EQ(all.messages[2]->showType, 3);
    EXPECT_EQ(all.messages[2]->messageContent, "该条信息已被杠主删除!");
    EXPECT_EQ(screen->lists().currentDelUrl(), "");
    EXPECT_FALSE(screen->playback().curVoiceButton());

    // Another post is deleted at once; an unknown one still reloads.
    screen->updateBriskoTableWithDic(platform::Value::dictionary({{"idx", 2}, {"status", 2}}));
    EXPECT_FALSE(all.bubbles[1]);
    EXPECT_EQ(all.messages[1]->messageContent, "该条信息已被杠主删除!");
    drain();
    // Taken after draining, so that a reload still waiting from the deletion above is not counted
    // with the next one.
    const size_t reloads = screen->lists().tableReloadCount();
    screen->updateBriskoTableWithDic(platform::Value::dictionary({{"idx", 99}, {"status", 2}}));
    drain();
    EXPECT_EQ(screen->lists().tableReloadCount(), reloads + 1);
}

TEST_F(ChatsListsTest, MentionCounterAndTheMyList) {
    // Stops at 99, the last count the button writes out. The next mention turns it into "99+",
    // with a smaller font and another inset.
    for (int i = 0; i < 99; ++i) screen->addNewBriskoMsg(make({.index = i + 1, .at = kUser}));
    drain();
    auto button = screen->lists().showMyButn();
    EXPECT_EQ(screen->lists().atUnreadCount(), 99);
    EXPECT_EQ(button->titleForState(ControlStates::Normal), "99");
    EXPECT_DOUBLE_EQ(button->titleEdgeInsets().left, -68);
    // The button slides in for 0.3 seconds. At x 260 and 60 wide it ends at the 320-point edge; at
    // x 320 it is just out of sight.
    advance(0.3);
    EXPECT_EQ(button->frame(), (Rect{260, 50, 60, 50}));
    live({{.index = 100, .showType = 0, .at = kUser}});
    EXPECT_EQ(button->titleForState(ControlStates::Normal), "99+");
    EXPECT_DOUBLE_EQ(button->titleEdgeInsets().left, -65);
    EXPECT_DOUBLE_EQ(button->titleLabel()->font().pointSize(), 11);

    // A heard voice post leaves the my list and the count.
    platform::NotificationCenter::defaultCenter().post("HideSelfUnreadImage", std::string("http://files/100.mp3"));
    drain();
    EXPECT_EQ(screen->lists().atUnreadCount(), 99);
    EXPECT_EQ(screen->myChatArray().size(), 99u);
    EXPECT_EQ(button->titleForState(ControlStates::Normal), "99");

    // Opening the my list swaps the two tables and sends the button away, but the count of 99
    // stays until the list is closed.
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    advance(0.3);
    EXPECT_EQ(screen->lists().style(), 1);
    EXPECT_FALSE(screen->lists().myTableView()->isHidden());
    EXPECT_TRUE(screen->lists().allTableView()->isHidden());
    EXPECT_FALSE(screen->lists().closeMyButn()->isHidden());
    EXPECT_EQ(button->frame().origin.x, 320);
    // While the my list shows, the user's own posts join it.
    live({{.index = 200, .idx = kUser}});
    EXPECT_EQ(screen->myChatArray().back()->index, 200);
    // A mention then joins the open list without counting or bringing the button back.
    live({{.index = 201, .at = kUser}});
    EXPECT_EQ(screen->myChatArray().back()->index, 201);
    EXPECT_EQ(screen->lists().atUnreadCount(), 99);
    advance(0.3);
    EXPECT_EQ(button->frame().origin.x, 320);

    // Closing empties the my list and sets the count to 0, so the next mention starts again from
    // one.
    screen->lists().closeMyButn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    advance(0.3);
    EXPECT_EQ(screen->lists().style(), 0);
    EXPECT_TRUE(screen->myChatArray().empty());
    EXPECT_EQ(screen->lists().atUnreadCount(), 0);
    EXPECT_TRUE(screen->lists().myTableView()->isHidden());
    EXPECT_DOUBLE_EQ(screen->lists().allTableView()->frame().origin.y, 26);
}

// The table's delegate is called directly, as a tap would do it. A selected index of -1 means that
// no row is open.
TEST_F(ChatsListsTest, SelectionOpensTheBarAndAsksForTheFollowState) {
    live({{.index = 1, .idx = kUser}, {.index = 2, .idx = "2001"}, {.index = 3, .idx = "2002"}});
    auto table = screen->lists().allTableView();
    auto& delegate = *table->delegate();  // the delegate the table calls
    const double plain = delegate.tableViewHeightForRowAtIndexPath(*table, {0, 1});
    EXPECT_DOUBLE_EQ(plain, 17 + 69);  // one 14-point line

    // Own posts cannot be selected, so no bar opens and no follow state is asked for.
    delegate.tableViewDidSelectRowAtIndexPath(*table, {0, 0});  // own post
    EXPECT_EQ(screen->lists().allSelIndexPath(), -1);
    EXPECT_TRUE(owner->calls.empty());

    delegate.tableViewDidSelectRowAtIndexPath(*table, {0, 1});
    EXPECT_EQ(screen->lists().allSelIndexPath(), 1);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"followState 2001"}));
    // The open row is 50 points higher to make room for the bar, here 136 instead of 86.
    EXPECT_DOUBLE_EQ(delegate.tableViewHeightForRowAtIndexPath(*table, {0, 1}), plain + 50);
    drain();
    auto cell = std::dynamic_pointer_cast<BriskoChatsCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->bottomView()->isHidden());

    // The bar's buttons: share refuses a text post, follow asks the owner.
    cell->bottomView()->updateFollowFollowType(-1, 0);
    cell->bottomView()->shareBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(toasts("只能分享语音消息"), 1u);
    // The share type is set although the share itself is refused.
    EXPECT_EQ(screen->input().shareTpye(), 2);
    cell->bottomView()->supportBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // The press passes through the cell's select handler to the list and on to the owner, and
    // leaves the post's user as the current mention.
    EXPECT_EQ(owner->calls.back(), "follow 2001");
    EXPECT_EQ(screen->input().currentAtUid(), "2001");
    EXPECT_EQ(screen->input().currentAtName(), "u2001");

    // A mention arriving while a row is selected asks for the mentioned user's state.
    live({{.index = 4, .at = "2002"}});
    EXPECT_EQ(owner->calls.back(), "followState 2002");

    // Selecting the open row a second time closes it.
    delegate.tableViewDidSelectRowAtIndexPath(*table, {0, 1});
    EXPECT_EQ(screen->lists().allSelIndexPath(), -1);

    // After the end, an action from a cell gets only the notice that the debate is over.
    screen->briskoWillEnd();
    screen->lists().cellSelectAction(1, "2001", "u2001");
    EXPECT_EQ(toasts("Brisko已经结束了！"), 1u);
}

// The round speak button lies over the list's bottom right: the newest post, selected, shows
// its bar of buttons above it, not under it.
TEST_F(ChatsListsTest, TheLastPostsBarShowsAboveTheSpeakButton) {
    // Eight rows of 86 points make 688, more than the screen's 400-point frame, so the last row is
    // reached only by scrolling. Each post is drained on its own, as in a live room.
    for (int i = 1; i <= 8; ++i) live({{.index = i, .idx = "2001"}});
    auto table = screen->lists().allTableView();
    const int last = static_cast<int>(screen->lists().wholeChatEntries().messages.size()) - 1;
    table->delegate()->tableViewDidSelectRowAtIndexPath(*table, {0, last});
    // Gives the scroll that brings the opened row into view time to finish before positions are
    // read.
    advance(1);
    drain();
    auto cell = std::dynamic_pointer_cast<BriskoChatsCell>(table->cellForRowAtIndexPath({0, last}));
    ASSERT_TRUE(cell);
    ASSERT_FALSE(cell->bottomView()->isHidden());
    const auto& speak = screen->voiceRoad().directSpeakButn();
    // The bar and the button have different parents, so both are converted to one common space
    // before they are compared. Y grows downwards; touching edges are allowed.
    const Rect bar = cell->bottomView()->convertRectToView(cell->bottomView()->bounds(), nullptr);
    EXPECT_LE(bar.maxY(), speak->convertRectToView(speak->bounds(), nullptr).minY());
}

// Types 0, 1 and 2 take turns over 30 posts, which gives ten of each. Only text needs measuring,
// hence 10, and a reload must add none.
TEST_F(ChatsListsTest, RowHeightsAreMeasuredOnce) {
    std::vector<Post> posts;
    for (int i = 0; i < 30; ++i) posts.push_back({.index = i + 1, .showType = i % 3});
    for (const Post& p : posts) screen->addNewBriskoMsg(make(p));
    drain();
    auto table = screen->lists().allTableView();
    auto& delegate = *table->delegate();  // the delegate the table calls
    const size_t measured = screen->lists().textMeasureCount();
    EXPECT_EQ(measured, 10u);
    table->reloadData();
    EXPECT_EQ(screen->lists().textMeasureCount(), measured);
    // Photo rows: big pictures by height, small ones fixed; voice rows 85.
    auto photo = screen->wholeChatArray()[2];
    // Half of 300 is 150, plus 56 makes 206; the 100 by 100 picture gets a fixed 156. The post is
    // changed in place between the calls, so the height must follow the present size and not a
    // remembered one.
    photo->picWidth = 100;
    photo->picHeight = 300;
    EXPECT_DOUBLE_EQ(delegate.tableViewHeightForRowAtIndexPath(*table, {0, 2}), 206);
    photo->picHeight = 100;
    EXPECT_DOUBLE_EQ(delegate.tableViewHeightForRowAtIndexPath(*table, {0, 2}), 156);
    EXPECT_DOUBLE_EQ(delegate.tableViewHeightForRowAtIndexPath(*table, {0, 0}), 85);
    // A changed text is measured again.
    screen->wholeChatArray()[1]->messageContent = std::string(100, 'x');
    EXPECT_DOUBLE_EQ(delegate.tableViewHeightForRowAtIndexPath(*table, {0, 1}), 4 * 17 + 69);
    EXPECT_EQ(screen->lists().textMeasureCount(), measured + 1);
}

// Mode 1 stops following new posts. The five seconds run from the end of the scrolling, not from
// the start of the drag: 4 seconds before it do not count, and after it 4 are too few and 5
// enough.
TEST_F(ChatsListsTest, FollowModeResumesFiveSecondsAfterScrolling) {
    live({{.index = 1}});
    auto table = screen->lists().allTableView();
    auto& delegate = *table->delegate();  // the delegate the table calls
    delegate.scrollViewWillBeginDragging(*table);
    EXPECT_EQ(screen->paging().mode(), 1);
    advance(4);
    delegate.scrollViewDidEndDecelerating(*table);
    advance(4);
    EXPECT_EQ(screen->paging().mode(), 1);
    advance(1);
    EXPECT_EQ(screen->paging().mode(), 0);
}

// Two posts arrive but only the user's own may write a log line, so the list must hold exactly
// one.
TEST_F(ChatsListsTest, OwnPostShowsTheSendLog) {
    std::vector<std::string> logs;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver("KNotificationShowLog", this,
                       [&](const platform::Notification& n) { logs.push_back(n.userInfo["logString"].stringValue()); });
    live({{.index = 1}, {.index = 2, .idx = kUser}});
    // The observer refers to the local list of logs, so it has to be removed before the test
    // returns. The posts are drained by then, so their log has already arrived.
    center.removeObserversOf(this);
    EXPECT_EQ(logs, (std::vector<std::string>{"语音发送完成："}));
}
