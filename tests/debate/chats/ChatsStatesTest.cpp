// The debate screen as its owner drives it: the topic record's hand-over, the vote state it
// restores, the four topic states, the notifications it observes and the share picture.

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/models/Room.h"
#include "debate/DebateScreens.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsInput.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsPaging.h"
#include "debate/chats/BriskoChatsVoiceRoad.h"
#include "debate/chats/BriskoChatsVotes.h"
#include "debate/chats/BriskoGrayViewController.h"
#include "debate/chats/BriskoRoomController.h"
#include "peers/base/WebPeer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ScreenTestSupport.h"

#include <thread>

using namespace platform::ui;

namespace {

// The room screen's part until it lands: records what the debate screen asks.
class OwnerStandIn : public BriskoChatsControllerDelegate {
public:
    // Calls are kept as plain text in one list, so a test can compare the whole sequence at once;
    // an extra, missing or reordered call then fails the comparison.
    void BriskoChatsGetCoinBagInfo() override { calls.push_back("coinbag"); }
    void briskoChatsControllerHandlerWithTypeUserID(int type, int64_t userId) override {
        // The type comes first and the user id second: type 2 with user 0 is recorded as "handler
        // 2 0".
        calls.push_back(fmt::format("handler {} {}", type, userId));
    }
    std::vector<std::string> calls;
};

// Makes a topic record with fixed times and counts. The defaults stand for a topic the user has
// not voted on and whose final vote is not open; winSide is left alone, so a test that cares about
// it sets it.
std::shared_ptr<BriskoRoomInfo> topic(int32_t topicId, int32_t myVote = 0, int32_t isVote = 0) {
    auto info = std::make_shared<BriskoRoomInfo>();
    info->topicId = topicId;
    info->time1 = "2014-05-01 20:00:00";
    info->time2 = "2014-05-01 21:00:00";
    info->voteRed = 12;
    info->voteBlue = 7;
    info->nMyVote = myVote;
    info->nIsVote = isVote;
    return info;
}

// The index is what tells one post from another, since the text and the show type are the same for
// each.
std::shared_ptr<BriskoChatMessage> post(int index) {
    auto m = std::make_shared<BriskoChatMessage>();
    m->index = index;
    m->messageContent = "post";
    m->showType = 1;
    return m;
}

}  // namespace

// The screen is made for each test but not shown. Tests that depend on its window, its frame or
// its owner call present() first; the picker, grey overlay and room container tests do without it.
struct ChatsStatesTest : ScreenTest {
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<OwnerStandIn> owner = std::make_shared<OwnerStandIn>();
    std::shared_ptr<BriskoChatsController> screen;
    std::shared_ptr<NavigationController> navigation;

    // Room 18 and user 1000 are set before the screen is made, and the tests use the same pair as
    // keys: the vote and share flags are stored under (18, 1000, topic), and the current debate's
    // id begins with 18.
    ChatsStatesTest() {
        Application::sharedApplication().setDelegate(app);
        auto room = std::make_shared<Room>();
        room->setRoomId(18);
        UserStatus::getGlobalUserStatus()->setEnterRoom(room);
        UserStatus::getGlobalUserStatus()->setUserid("1000");
        // Registration has to come before the lookup by name below, which relies on it to find the
        // screen.
        DebateScreens::registerScreens();
        screen = std::dynamic_pointer_cast<BriskoChatsController>(
            ScreenRegistry::makeViewController("BriskoChatsController"));
    }

    // Shows the screen, then gives it its owner and its frame. The final drain runs what setVFrame
    // queued, so a test starts with hideUI already done and not pending behind its own steps.
    void present() {
        navigation = showInNavigation(screen);
        screen->setDelegate(owner);
        // The height of 400 returns in later checks: a list parked below the frame has its top at
        // y 400.
        screen->setVFrame({0, 64, 320, 400});
        drain();
    }

    size_t alertsShown() { return UiTesting::topAlert() ? 1 : 0; }
};

TEST_F(ChatsStatesTest, HandOverNamesTheCurrentDebateUntilTheScreenLeaves) {
    ASSERT_TRUE(screen);
    present();
    EXPECT_TRUE(screen->lists().allTableView()->isHidden());  // setVFrame queued hideUI
    auto header = screen->paging().refreshHeaderView();
    ASSERT_TRUE(header);
    EXPECT_DOUBLE_EQ(header->triggerOffset(), -25);
    // The header's top is the table's top less the frame height: 26 - 400 = -374.
    EXPECT_DOUBLE_EQ(header->frame().origin.y, -374);
    EXPECT_DOUBLE_EQ(screen->lists().allTableView()->frame().origin.y, 26);
    screen->setVFrame({0, 64, 320, 400});
    EXPECT_EQ(screen->paging().refreshHeaderView(), header);  // made once
    auto first = topic(305);
    // A value other than 0 is put in beforehand, so the check for 0 after the hand-over proves
    // that the screen reset it in the caller's own record, which is shared and not copied.
    first->winSide = 2;
    screen->setBriRoomInfo(first);
    // The id joins the room id, the topic id and a closing 3 with underscores; for room 18 and
    // topic 305 that gives "18_305_3". A second record replaces it with "18_306_3".
    EXPECT_EQ(app->currentBriskoId(), "18_305_3");
    EXPECT_EQ(first->winSide, 0);
    auto second = topic(306);
    second->winSide = 1;
    screen->setBriRoomInfo(second);
    EXPECT_EQ(second->winSide, 0);
    EXPECT_EQ(screen->briRoomInfo(), second);
    EXPECT_EQ(app->currentBriskoId(), "18_306_3");

    // Covering the screen with another one is enough to empty the id; the debate screen itself
    // stays alive in the navigation stack.
    navigation->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
    drain();
    EXPECT_EQ(app->currentBriskoId(), "");
}

// The record is asked first and the store last: an own vote settles everything, then an open final
// vote, and only when both are 0 does the locally stored flag decide whether the counts show.
TEST_F(ChatsStatesTest, VoteStateFromTheRecordOrTheStore) {
    present();
    {
        PDataBase store;
        ASSERT_TRUE(store.open());
        // Only topic 401 gets a stored flag. The last two cases have identical records apart from
        // the topic id, so their different results can come only from this row.
        store.insertBriskoVoteRoomIDSetUidSetTopicidIsVote(18, 1000, 401, 1);
        store.close();
    }
    // The first three fields go into the topic record; the others are what the screen must report
    // after receiving it.
    struct Case {
        int32_t topicId;
        int32_t myVote;
        int32_t isVote;
        bool finalVote;
        bool doFinalVote;
        bool counts;
        const char* title;
    } cases[] = {
        {400, 2, 0, true, true, true, ""},  // own vote, no local flag
        {401, 2, 1, true, true, true, ""},  // own vote wins over the open vote
        {400, 0, 1, true, false, false, "红蓝方胜利最终投票已经开始"},
        {400, 0, 0, false, false, false, ""},  // the local flag decides: none
        {401, 0, 0, false, false, true, ""},   // the local flag decides: voted
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: topic 401 with own vote 2 and
        // open vote 1 reads 40121.
        SCOPED_TRACE(c.topicId * 100 + c.myVote * 10 + c.isVote);
        // A new screen for each case keeps the vote state of the previous one from leaking in. Its
        // view is loaded before the record is handed over.
        auto fresh = BriskoChatsController::initWithNibNameBundle();
        fresh->view();
        fresh->setBriRoomInfo(topic(c.topicId, c.myVote, c.isVote));
        EXPECT_EQ(fresh->votes().isFinalVote(), c.finalVote);
        EXPECT_EQ(fresh->votes().isDoFinalVote(), c.doFinalVote);
        EXPECT_EQ(fresh->votes().isShowVoteCounts(), c.counts);
        EXPECT_EQ(fresh->votes().supportBarTitle(), c.title);
    }
}

TEST_F(ChatsStatesTest, WillEndAsksOncePerTopicToShare) {
    present();
    screen->setBriRoomInfo(topic(305));
    screen->briskoWillEnd();
    EXPECT_EQ(screen->briskoStatus(), 3);
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Brisko已结束，是否分享给你的好友？");
    EXPECT_EQ(alert->tag(), 4);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "分享");
    {
        PDataBase store;  // stored before any answer
        ASSERT_TRUE(store.open());
        EXPECT_EQ(store.getIsShareRoomIDSetUidSetTopicid(18, 1000, 305), 1);
        store.close();
    }
    // In state 3 the speak and photo buttons go away while the list of posts stays visible.
    EXPECT_TRUE(screen->voiceRoad().speakButn()->isHidden());
    EXPECT_TRUE(screen->input().photoButn()->isHidden());
    EXPECT_FALSE(screen->lists().allTableView()->isHidden());
    // Index 0 is the cancel button. Declining does not clear the stored flag, so the second
    // briskoWillEnd below stays silent.
    alert->dismissWithClickedButtonIndexAnimated(0, false);
    drain();
    ASSERT_FALSE(UiTesting::topAlert());
    screen->briskoWillEnd();
    EXPECT_FALSE(UiTesting::topAlert());

    // A topic shared before shows nothing.
    {
        PDataBase store;
        ASSERT_TRUE(store.open());
        // Topic 306 has never ended on this screen, so the silence that follows must come from the
        // stored flag and not from anything the screen remembers.
        store.insertBriskoShareRoomIDSetUidSetTopicidIsVote(18, 1000, 306, 1);
        store.close();
    }
    screen->setBriRoomInfo(topic(306));
    screen->briskoWillEnd();
    EXPECT_FALSE(UiTesting::topAlert());
}

// The share question belongs to the ending seen in the room: with the room off the display (in
// the background, hung up, or under another screen) it is not asked over whatever shows, nor
// marked as asked; the room shown again asks it, once, while the topic is still ending.
TEST_F(ChatsStatesTest, WillEndOffTheDisplayAsksWhenTheRoomShowsAgain) {
    present();
    // Opens and closes the store for each read, so it sees what was written up to that moment.
    // EXPECT is used because ASSERT returns without a value and cannot stand in a lambda that
    // returns an int.
    const auto shareFlag = [](int32_t topicId) {
        PDataBase store;
        EXPECT_TRUE(store.open());
        const int flag = store.getIsShareRoomIDSetUidSetTopicid(18, 1000, topicId);
        store.close();
        return flag;
    };
    struct Case {
        const char* name;
        int32_t topicId;
        bool finishedMeanwhile;  // the topic finished before the room showed again
    };
    // Each case has its own topic, because the first one leaves the share flag of 401 set and a
    // repeat with that topic would not be asked again.
    for (const Case& c : {Case{"still ending", 401, false}, Case{"finished", 402, true}}) {
        SCOPED_TRACE(c.name);
        screen->setBriRoomInfo(topic(c.topicId));
        navigation->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
        drain();
        // The rest of the case depends on this: the view has no window while the pushed screen
        // covers it.
        ASSERT_EQ(screen->view()->window(), nullptr);
        screen->briskoWillEnd();
        EXPECT_EQ(screen->briskoStatus(), 3);
        EXPECT_FALSE(UiTesting::topAlert()) << "asked over another screen";
        EXPECT_NE(shareFlag(c.topicId), 1);
        screen->roomDidAppear();  // still covered
        EXPECT_FALSE(UiTesting::topAlert());
        // Moves the topic on from state 3 while it is still covered, so the question is no longer
        // due when the room returns.
        if (c.finishedMeanwhile) screen->briskoDidFinish();
        navigation->popViewControllerAnimated(false);
        drain();
        screen->roomDidAppear();
        auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
        // For 401 the alert appears and the flag becomes 1; for 402 there is neither alert nor
        // flag. Question and flag go together in both cases.
        EXPECT_EQ(alert != nullptr, !c.finishedMeanwhile);
        EXPECT_EQ(shareFlag(c.topicId) == 1, !c.finishedMeanwhile);
        if (alert) {
            EXPECT_EQ(alert->message(), "Brisko已结束，是否分享给你的好友？");
            alert->dismissWithClickedButtonIndexAnimated(0, false);
            drain();
        }
        screen->roomDidAppear();  // asked once
        EXPECT_FALSE(UiTesting::topAlert());
    }
}

TEST_F(ChatsStatesTest, DidStartAsksTheOwnerAndClearsThePosts) {
    present();
    screen->setBriRoomInfo(topic(305));
    screen->addNewBriskoMsg(post(0));
    screen->addNewBriskoMsg(post(1));
    drain();
    ASSERT_EQ(screen->wholeChatArray().size(), 2u);
    // Old text is put in so that an empty label afterwards shows it was cleared, and not merely
    // never set.
    screen->noteLabel()->setText("old");
    screen->briskoDidStart();
    EXPECT_EQ(screen->briskoStatus(), 2);
    // Comparing the whole list fixes the order too: the coin bag is asked for first, then the
    // handler with type 2 and user 0.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"coinbag", "handler 2 0"}));
    EXPECT_EQ(screen->noteLabel()->text(), "");  // there were posts
    EXPECT_TRUE(screen->lists().allTableView()->isUserInteractionEnabled());
    EXPECT_TRUE(screen->wholeChatArray().empty());
    EXPECT_FALSE(screen->lists().allTableView()->isHidden());
    EXPECT_DOUBLE_EQ(screen->lists().myTableView()->frame().origin.y, 400);  // parked below the frame

    // The first start emptied the posts, so the same call now takes the other branch: the label
    // shows the waiting text and the table stops taking touches.
    screen->briskoDidStart();  // no posts now
    EXPECT_EQ(screen->noteLabel()->text(), "等待杠主发言");
    EXPECT_FALSE(screen->lists().allTableView()->isUserInteractionEnabled());

    screen->briskoWillStart();
    EXPECT_EQ(screen->briskoStatus(), 1);
    EXPECT_TRUE(screen->lists().allTableView()->isHidden());
    EXPECT_TRUE(screen->noBriskoImageView()->isHidden());

    screen->briskoDidFinish();
    EXPECT_EQ(screen->briskoStatus(), 4);
    EXPECT_FALSE(screen->noBriskoImageView()->isHidden());
    EXPECT_FALSE(screen->activityView()->isAnimating());

    // Closing is kept as a flag of its own: the state stays 4 from the finish before it, and the
    // speak button stops responding.
    screen->closeBrisko();
    EXPECT_EQ(screen->briskoStatus(), 4);
    EXPECT_TRUE(screen->isCloseBrisko());
    EXPECT_FALSE(screen->voiceRoad().speakButn()->isUserInteractionEnabled());
}

TEST_F(ChatsStatesTest, QuietNotificationsChangeNothing) {
    present();
    screen->setBriRoomInfo(topic(305));
    screen->briskoDidStart();
    screen->addNewBriskoMsg(post(0));
    drain();
    // The snapshot is taken after the drain, so that the queued work of the added post is already
    // in it and cannot pass for an effect of the notifications.
    const std::string before = UiTesting::dumpTree();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {"enterBackGround", "enterForeground", "brisko.segment.message"}) center.post(name);
    drain();
    EXPECT_EQ(UiTesting::dumpTree(), before);
    EXPECT_EQ(screen->wholeChatArray().size(), 1u);
    EXPECT_EQ(screen->briskoStatus(), 2);

    center.post("brisko.updateVoteCount", std::any(), platform::Value::dictionary({{"nRed", "12"}, {"nBlue", 7}}));
    EXPECT_EQ(screen->briRoomInfo()->voteRed, 12);
    EXPECT_EQ(screen->briRoomInfo()->voteBlue, 7);
}

// The room posts "JustComeToBrisko" on its event thread and sets the clock offset there.
TEST_F(ChatsStatesTest, JustComeFromTheRoomThreadClearsOnTheMainThread) {
    present();
    screen->addNewBriskoMsg(post(0));
    drain();
    ASSERT_EQ(screen->wholeChatArray().size(), 1u);
    // The three calls run in the room's order on another thread: clock offset, notification, first
    // post. The clearing and the post must reach the main thread in that same order, or the new
    // post would be wiped with the old ones.
    std::thread roomThread([this] {
        screen->setTimestamp(90.0);
        platform::NotificationCenter::defaultCenter().post("JustComeToBrisko");
        screen->addNewBriskoMsg(post(1));  // the topic's first post, after the clearing
    });
    // Joining blocks the main thread, so nothing queued for it can have run by the next check; the
    // one post counted there is still the old one.
    roomThread.join();
    EXPECT_EQ(screen->wholeChatArray().size(), 1u);  // nothing touched off the main thread
    // The size is 1 both before and after, so only the index shows the change: post 0 was cleared
    // and post 1 was added after it.
    ASSERT_TRUE(
        runUntil([&] { return screen->wholeChatArray().size() == 1u && screen->wholeChatArray()[0]->index == 1; }));
    EXPECT_DOUBLE_EQ(screen->timestamp(), 90.0);
}

TEST_F(ChatsStatesTest, SilentSharePictureFallsBackAfterTenSeconds) {
    peers::WebPeer web;
    web.route("/silent.png", [](const peers::WebRequest&) {
        peers::WebReply reply = peers::WebReply::text("png", "image/png");
        // Held back far longer than the ten seconds the screen waits, so this reply cannot arrive
        // during the test's 9 + 1 seconds.
        reply.delay = std::chrono::seconds(60);
        return reply;
    });
    web.route("/room.png", peers::WebReply::text("png", "image/png"));
    app->setAppCon(std::make_shared<ViewController>());

    struct Case {
        const char* bkIcon;
        const char* icon;
        bool answers;
    } cases[] = {{"silent.png", "", false}, {"", "room.png", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        auto room = std::make_shared<Room>();
        // The dereference looks at the first character, so a case without a name for this picture
        // sets an empty address and does not build one from the server's root.
        room->setBkIconUrl(*c.bkIcon ? web.url(c.bkIcon) : "");
        room->setIconUrl(*c.icon ? web.url(c.icon) : "");
        // The selected room must be in place before the view loads, as loading is what starts the
        // picture's request.
        UserStatus::getGlobalUserStatus()->setSelRoom(room);
        auto fresh = BriskoChatsController::initWithNibNameBundle();
        fresh->view();  // returns at once, whatever the server does
        EXPECT_EQ(fresh->input().shareUrl(), "");
        if (c.answers) {
            ASSERT_TRUE(runUntil([&] { return !fresh->input().shareUrl().empty(); }));
            EXPECT_EQ(fresh->input().shareUrl(), web.url(c.icon));
        } else {
            // Waits until the request has reached the server, so the fallback is caused by a
            // missing answer and not by a request that never went out. After 9 seconds the address
            // is still empty; the tenth brings the default.
            ASSERT_TRUE(web.waitPath("/silent.png").has_value());
            advance(9);
            EXPECT_EQ(fresh->input().shareUrl(), "");
            advance(1);
            EXPECT_EQ(fresh->input().shareUrl(), BriskoChatsInput::defaultShareUrl());
        }
    }
}

TEST_F(ChatsStatesTest, PickerPanelAnswers) {
    // These answers need no window, so the screen is asked directly without present(). The index
    // path {0, 2} means section 0, row 2.
    EXPECT_EQ(screen->input().checkPickerPanelNumberOfRowsInSection(0), 4);
    EXPECT_DOUBLE_EQ(screen->input().checkPickerPanelHeightForRowAtIndexPath({0, 2}), 40);
    screen->input().checkPickerPanelDidSelectIndexPath({0, 2});  // only a log line
}

TEST_F(ChatsStatesTest, GreyOverlayRunsItsBlockOnTouch) {
    int shown = 0;
    // The block captures the counter by reference and has run by the time tap returns, which is
    // why the count is checked without a drain.
    auto gray = BriskoGrayViewController::initWithCompelte([&] { ++shown; });
    show(gray);
    drain();
    EXPECT_DOUBLE_EQ(gray->view()->backgroundColor()->alpha(), 0.3);
    EXPECT_TRUE(UiTesting::tap(gray->view()));
    EXPECT_EQ(shown, 1);
}

TEST_F(ChatsStatesTest, RoomContainerShowsADebateScreenBelowItsBar) {
    auto first = std::make_shared<ViewController>();
    // A plain screen sits at the root, so that the back button has something to return to.
    navigation = showInNavigation(first);
    auto container = BriskoRoomController::initWithNibNameBundle();
    navigation->pushViewControllerAnimated(container, false);
    drain();
    ASSERT_TRUE(container->chat());
    const Rect frame = container->chat()->view()->frame();
    EXPECT_DOUBLE_EQ(frame.origin.y, 200);
    EXPECT_DOUBLE_EQ(frame.size.width, 320);
    // The debate view starts at y 200 and takes the remaining height, so its bottom edge meets the
    // container's: 200 + (height - 200) = height.
    EXPECT_DOUBLE_EQ(frame.size.height, container->view()->bounds().size.height - 200);
    ASSERT_TRUE(container->navigationItem().rightBarButtonItem());
    std::dynamic_pointer_cast<Button>(container->navigationItem().rightBarButtonItem()->customView())
        ->sendActionsForControlEvents(ControlEvent::TouchUpInside);  // "用户" does nothing
    // The container still being on top shows that the right button neither pushed nor popped a
    // screen.
    EXPECT_EQ(navigation->topViewController(), container);
    ASSERT_TRUE(container->navigationItem().leftBarButtonItem());
    auto back = std::dynamic_pointer_cast<Button>(container->navigationItem().leftBarButtonItem()->customView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->titleForState(ControlStates::Normal), "返回");
    back->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    advance(1);  // the pop's animation
    EXPECT_EQ(navigation->topViewController(), first);
}
