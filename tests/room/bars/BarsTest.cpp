/*
 * Drives the room screen's notice and loudspeaker bars and its colour-bar picker, then checks what
 * they post to the notification center and where their frames come to rest. A test sets the user's
 * state in UserStatus, types into a bar or taps the picker, and reads the outcome from Posts,
 * which records four notification names from whatever thread they come on. Time moves through
 * advance(), so frames are read after an advance, and the sending intervals are traced in seconds.
 * Sign-in, level and manager level live in the shared UserStatus, which a test changes just before
 * the send that depends on it.
 */
#include "room/RoomTestSupport.h"

#include "core/config/ColourBar.h"
#include "core/session/UserStatus.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Screen.h"
#include "room/bars/AnchorBars.h"
#include "room/bars/ColorBarView.h"
#include "room/bars/LoudSpeaker.h"
#include "room/bars/NoticeView.h"
#include "room/gifts/GiftView.h"
#include "room/input/AnchorInput.h"
#include "room/input/ChatToolView.h"
#include "room/panels/PublicChatView.h"
#include "room/screen/AnchorLayout.h"
#include "room/send/AnchorSendRoad.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace roomtest;
namespace ui = platform::ui;
using platform::Value;
using Map = UserStatus::RoomUserMap;

namespace {

const std::string kFace = "/[MRF_100001";  // an emoticon code: 12 characters

// One recorded notification. A default Post, with an empty name, stands for "nothing came" in
// last().
struct Post {
    std::string name;
    Value info;
};

// The posts of the bars and the picker to the send road, from any thread. The observers keep
// the record alive, so a worker still delivering when the test ends touches nothing freed.
class Posts {
public:
    // The handler captures the shared state and not this; this serves as the key under which the
    // destructor takes the observers away again.
    Posts() {
        for (const char* name : {"SendBroadCast", "SendTempPost", "SendPublicChatMessage", "SendColourBar"})
            platform::NotificationCenter::defaultCenter().addObserver(
                name, this, [state = m_state](const platform::Notification& n) {
                    std::lock_guard lock(state->mutex);
                    state->posts.push_back({n.name, n.userInfo});
                    // Wakes waitCount(), which sleeps on the same mutex and tests the size again.
                    state->cv.notify_all();
                });
    }
    // Stops new deliveries. One already running still holds its own reference to the state, so it
    // can finish after this object is gone.
    ~Posts() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }
    // Returns a copy made under the lock, so a test can walk the posts while a worker adds more.
    std::vector<Post> all() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->posts;
    }
    // Waits for at least n posts, so a surplus post also ends the wait; a test that needs an exact
    // number counts afterwards.
    bool waitCount(size_t n) {
        std::unique_lock lock(m_state->mutex);
        return testsupport::waitFor(m_state->cv, lock, [&] { return m_state->posts.size() >= n; });
    }
    void clear() {
        std::lock_guard lock(m_state->mutex);
        m_state->posts.clear();
    }
    // With nothing recorded this gives an empty Post, so a comparison fails in the ordinary way
    // instead of calling back() on an empty vector.
    Post last() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->posts.empty() ? Post{} : m_state->posts.back();
    }

private:
    // Kept apart from Posts so that the observers can share it and outlive the recorder.
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<Post> posts;
    };
    const std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The markup around a refusal shown in the chat. Tests compare the whole string, so colour and
// size are part of what they check. The interval refusals of the colour bars come without it.
std::string grey(const std::string& text) {
    return "<font style=\"color:#7d899f;font-size:12px;\">" + text + "</font>";
}

// A user record for the online map: person() supplies the levels, and the id goes in as text. The
// manager level stays 0 unless a test needs the right to send notices.
Value entry(int id, std::string name, int level, int managerLevel = 0) {
    Value e = person(level, 0, managerLevel);
    e.set("USER_ID", std::to_string(id));
    e.set("USER_NAME", std::move(name));
    return e;
}

// Signs the user in and puts two people, the user at level 3 and Zhang at level 5, into the online
// map before a test body runs.
struct BarsTest : RoomScreenTest {
    BarsTest() {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setRoomUser(Map::OnlineUsers, std::to_string(kMe), entry(kMe, "我自己", 3));
        status->setRoomUser(Map::OnlineUsers, std::to_string(kZhang), entry(kZhang, "张三", 5));
        // Runs what the set-up queued before the recorder exists, so a test starts with no posts.
        drain();
        posts = std::make_unique<Posts>();
    }
    // The observers go first, before the base fixture takes the room screen down.
    ~BarsTest() override { posts.reset(); }

    // Replaces the whole text of the field; it does not append to it.
    static void type(RoomInputBar& bar, const std::string& text) { bar.textfield()->setText(text); }
    // Repeats a whole string, so n counts characters even where one takes several bytes: 100 times
    // "喇" is 300 bytes of UTF-8 but 100 characters.
    static std::string repeat(const std::string& s, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i) out += s;
        return out;
    }
    std::unique_ptr<Posts> posts;
};

// The limit is inclusive: 100 characters go out and 101 are refused. A sent text leaves the field,
// a refused one stays, and a signed-out user's click posts nothing.
TEST_F(BarsTest, TheLoudspeakerPostsAHundredCharactersAndRefusesMore) {
    auto bar = anchor->bars().loudSpeakerTool();
    ASSERT_TRUE(bar);
    type(*bar, repeat("喇", 100));
    bar->clickSendMessageButton();
    // Nothing is drained or waited for after the click, so the post must have been made by the
    // time the click returns.
    ASSERT_EQ(posts->all().size(), 1u);
    EXPECT_EQ(posts->last().name, "SendBroadCast");
    EXPECT_EQ(posts->last().info["BroadCastMessage"].stringValue(), repeat("喇", 100));
    EXPECT_EQ(posts->last().info["FromUserId"].stringValue(), std::to_string(kMe));
    // The online map calls this user "我自己", so the sender's name is not taken from that record.
    EXPECT_EQ(posts->last().info["FromUserName"].stringValue(), "tester");
    EXPECT_EQ(bar->textfield()->text(), "");

    type(*bar, repeat("喇", 101));
    // The return key takes the same way as the send button, so the limit holds for both.
    bar->textFieldShouldReturn(*bar->textfield());
    EXPECT_EQ(posts->last().name, "SendPublicChatMessage");
    EXPECT_EQ(posts->last().info["DESC"].stringValue(), grey("字符个数不能大于100..."));
    EXPECT_EQ(bar->textfield()->text(), repeat("喇", 101));

    // Blanks alone count as an empty message.
    type(*bar, "  ");
    bar->clickSendMessageButton();
    EXPECT_EQ(posts->last().info["DESC"].stringValue(), grey("不能发送空消息..."));

    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    // Forgets the refusals above, so the empty list below speaks for this click alone.
    posts->clear();
    type(*bar, "hello");
    bar->clickSendMessageButton();
    EXPECT_TRUE(posts->all().empty());
}

// An emoticon has two forms, the short token shown in the field and the longer code that goes out.
// The limit is measured on the first, and the second is put in while sending.
TEST_F(BarsTest, EmoticonsCountAsTheirTokensAndGoOutAsCodes) {
    auto bar = anchor->bars().loudSpeakerTool();
    anchor->bars().loudSpeakerAction();
    advance(1);
    auto& center = platform::NotificationCenter::defaultCenter();
    // A raised bar rests at the screen height minus 78, so this branch runs on screens taller than
    // 458 and is passed over on shorter ones.
    if (bar->frame().origin.y > 380) {
        center.post("FaceBtnPressed", kFace + "微笑");
        EXPECT_TRUE(bar->facesFn().empty());  // below the 380 line nothing is taken
    }
    // Makes room for the emoticon picker, which lifts the bar to the 380 line or above, where it
    // accepts emoticons.
    anchor->bars().loudSpeakerFaceShow();
    advance(1);
    ASSERT_LE(bar->frame().origin.y, 380);
    // The picker posts the code with the name directly behind it; the bar keeps the name in
    // brackets as its token.
    center.post("FaceBtnPressed", kFace + "微笑");
    ASSERT_EQ(bar->facesFn(), std::vector<std::string>{"[微笑]"});
    // 96 characters and a four-character token: 100 as typed.
    bar->textfield()->setText(repeat("a", 96) + bar->textfield()->text());
    bar->clickSendMessageButton();
    // What goes out has 96 + 12 = 108 characters, over the limit of 100, so a check made after the
    // replacement would have refused it.
    EXPECT_EQ(posts->last().info["BroadCastMessage"].stringValue(), repeat("a", 96) + kFace);
    // A send empties both lists along with the text; closing the bar, tested further down, leaves
    // them filled.
    EXPECT_TRUE(bar->facesFn().empty());
    EXPECT_TRUE(bar->facesHk().empty());
}

// Checks both edges of the two limits: manager level 50 may send and 49 may not, 400 characters
// pass and 401 do not. A refusal for the level posts nothing and shows a label instead, with the
// text kept.
TEST_F(BarsTest, TheNoticeNeedsManagerLevelFiftyAndFourHundredCharacters) {
    auto bar = anchor->bars().noticeView();
    ASSERT_TRUE(bar);
    auto status = UserStatus::getGlobalUserStatus();
    // Replaces the whole record of the user. The bar was made before this, so it has to look the
    // level up when it sends.
    status->setRoomUser(Map::OnlineUsers, std::to_string(kMe), entry(kMe, "我自己", 3, 50));
    type(*bar, repeat("公", 400));
    bar->clickSendMessageButton();
    EXPECT_EQ(posts->last().name, "SendTempPost");
    EXPECT_EQ(posts->last().info["TempPostMessage"].stringValue(), repeat("公", 400));
    type(*bar, repeat("公", 401));
    bar->clickSendMessageButton();
    EXPECT_EQ(posts->last().info["DESC"].stringValue(), grey("字符个数不能大于400..."));

    status->setRoomUser(Map::OnlineUsers, std::to_string(kMe), entry(kMe, "我自己", 3, 49));
    posts->clear();
    type(*bar, "今晚八点");
    bar->clickSendMessageButton();
    EXPECT_TRUE(posts->all().empty());
    EXPECT_FALSE(bar->lowLevelLabel()->isHidden());
    EXPECT_EQ(bar->textfield()->text(), "今晚八点");
    advance(1);
    bar->clickSendMessageButton();  // a second refusal a second later
    // The refusals came at 0 and 1 second, and this reaches 3.5. A hide still pending from the
    // first would have struck at about 3, so the second refusal must have started the wait anew;
    // at 4.1 the label is gone.
    advance(2.5);
    EXPECT_FALSE(bar->lowLevelLabel()->isHidden());
    advance(0.6);
    EXPECT_TRUE(bar->lowLevelLabel()->isHidden());
}

// Closing differs from sending: the text goes but both emoticon lists stay, and the current tool
// falls back to chat.
TEST_F(BarsTest, CloseEmptiesTheTextKeepsTheEmoticonsAndPutsTheBarDown) {
    auto bar = anchor->bars().noticeView();
    anchor->bars().noticeAction();
    anchor->bars().noticeViewFaceShow();
    advance(1);
    platform::NotificationCenter::defaultCenter().post("FaceBtnPressed", kFace + "微笑");
    ASSERT_EQ(bar->facesFn().size(), 1u);
    bar->closePressed();
    advance(1);
    EXPECT_EQ(bar->textfield()->text(), "");
    EXPECT_EQ(bar->facesFn().size(), 1u);
    EXPECT_EQ(bar->facesHk().size(), 1u);
    EXPECT_EQ(anchor->tool().which(), RoomTool::Chat);
    // A bar that is down has its top edge exactly at the screen's height, just out of sight.
    EXPECT_EQ(bar->frame().origin.y, ui::Screen::mainScreen().bounds().size.height);
}

// The raise actions share one current tool, and the keyboard handlers move the bar that tool
// names. Raising a second bar therefore has to lower the first, or two would stand in the same
// place.
TEST_F(BarsTest, EachRaiseBringsItsBarUpAndTheOthersDownAndTheKeyboardMovesTheCurrentOne) {
    const double h = ui::Screen::mainScreen().bounds().size.height;
    auto notice = anchor->bars().noticeView();
    auto loud = anchor->bars().loudSpeakerTool();
    // Puts the chat bar up first, so that the notice has something to push down.
    anchor->input().chatAction();
    anchor->bars().noticeAction();
    advance(1);
    EXPECT_EQ(anchor->tool().which(), RoomTool::Notice);
    EXPECT_EQ(notice->frame().origin.y, h - 78);
    EXPECT_EQ(anchor->chattool()->frame().origin.y, h);
    anchor->bars().loudSpeakerAction();
    advance(1);
    EXPECT_EQ(anchor->tool().which(), RoomTool::LoudSpeaker);
    EXPECT_EQ(loud->frame().origin.y, h - 78);
    EXPECT_EQ(notice->frame().origin.y, h);

    // Stands in for the system's keyboard notification: a boxed rectangle, 216 high, at the bottom
    // of the screen.
    platform::Notification shown;
    shown.userInfo = Value::dictionary({{ui::Keyboard::FrameEndUserInfoKey,
                                         Value::object(std::make_shared<ui::Rect>(ui::Rect{0, h - 216, 320, 216}))}});
    anchor->layout().keyboardWillShown(shown);
    advance(1);
    // The bar sits directly on the keyboard. This is measured from the height of the room's view,
    // not the screen's, since the bar is placed inside that view.
    EXPECT_EQ(loud->frame().origin.y, anchor->view()->frame().size.height - 216 - 78);
    anchor->layout().keyboardWillHidden(platform::Notification{});
    advance(1);
    // Hiding the keyboard takes the bar right off the screen, not back to its resting place 78
    // above the bottom.
    EXPECT_EQ(loud->frame().origin.y, h);
    anchor->bars().loudSpeakerDown();
    EXPECT_EQ(anchor->tool().which(), RoomTool::Chat);
}

// Every other input and every layout reset puts the gift picker (and the colour-bar picker)
// down, and an input that raises its bar lays both pickers behind it.
TEST_F(BarsTest, EveryOtherInputAndEveryResetPutsThePickersDown) {
    const double h = ui::Screen::mainScreen().bounds().size.height;
    // One action and what it must leave behind. A null front skips the depth checks, and
    // colourDown is false where the colour-bar picker's place is not checked.
    struct Case {
        const char* what;
        std::function<void(AnchorView&)> act;
        std::shared_ptr<ui::View> front;  // the bar that comes to the front, if any
        bool colourDown;
    };
    const std::vector<Case> cases = {
        {"chatAction", [](AnchorView& a) { a.input().chatAction(); }, anchor->chattool(), true},
        {"noticeAction", [](AnchorView& a) { a.bars().noticeAction(); }, anchor->bars().noticeView(), true},
        {"loudSpeakerAction", [](AnchorView& a) { a.bars().loudSpeakerAction(); }, anchor->bars().loudSpeakerTool(),
         true},
        {"a gift sent",
         [](AnchorView& a) {
             a.sendRoad().sendGiftOnThread(Value::dictionary(
                 {{"GIFT_POSITION", "0"}, {"TO_USER_ID", std::to_string(kZhang)}, {"GIFT_NUM", "1"}}));
         },
         anchor->chattool(), true},
        {"restoreViewLocation", [](AnchorView& a) { a.layout().restoreViewLocation(); }, anchor->chattool(), true},
        {"restoreStartLocation", [](AnchorView& a) { a.layout().restoreStartLocation(); }, nullptr, true},
        {"keyboardWillHidden", [](AnchorView& a) { a.layout().keyboardWillHidden(platform::Notification{}); }, nullptr,
         false},
        {"restoreSendMessageLocation", [](AnchorView& a) { a.input().restoreSendMessageLocation(); }, nullptr, true},
    };
    // Subviews are ordered from back to front, so a smaller index lies further behind.
    const auto depth = [this](const std::shared_ptr<ui::View>& v) {
        const auto& all = anchor->view()->subviews();
        return std::find(all.begin(), all.end(), v) - all.begin();
    };
    auto gift = anchor->giftView();
    auto colour = anchor->bars().colorBarView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Raises the gift picker afresh for each case, since the case before put it down.
        anchor->input().giftAction();
        // The colour-bar picker is placed by hand, so both pickers are up at once when the action
        // comes.
        colour->setFrame(ui::Rect{0, h - ColorBarView::kHeight, 320, ColorBarView::kHeight});
        ASSERT_EQ(gift->frame().origin.y, h - 398);
        c.act(*anchor);
        advance(1);
        EXPECT_EQ(gift->frame().origin.y, h);
        if (c.colourDown) {
            EXPECT_EQ(colour->frame().origin.y, h);
        }
        if (c.front) {
            EXPECT_LT(depth(gift), depth(c.front));
            EXPECT_LT(depth(colour), depth(c.front));
        }
    }
}

// Every layout reset takes the notice and loudspeaker bars below the screen, wherever they were.
TEST_F(BarsTest, EveryResetTakesTheNoticeAndLoudspeakerBarsBelowTheScreen) {
    const double h = ui::Screen::mainScreen().bounds().size.height;
    const std::vector<std::pair<const char*, std::function<void(AnchorView&)>>> resets = {
        {"restoreViewLocation", [](AnchorView& a) { a.layout().restoreViewLocation(); }},
        {"restoreStartLocation", [](AnchorView& a) { a.layout().restoreStartLocation(); }},
        {"keyboardWillHidden", [](AnchorView& a) { a.layout().keyboardWillHidden(platform::Notification{}); }},
    };
    auto notice = anchor->bars().noticeView();
    auto loud = anchor->bars().loudSpeakerTool();
    ASSERT_TRUE(notice && loud);
    for (const auto& [what, reset] : resets) {
        SCOPED_TRACE(what);
        // The two bars start at different heights, one resting and one lifted, so a reset must set
        // a fixed place and not shift them by some distance.
        notice->setFrame(ui::Rect{0, h - 78, 320, 78});
        loud->setFrame(ui::Rect{0, h - 300, 320, 78});
        reset(*anchor);
        advance(1);
        EXPECT_EQ(notice->frame().origin.y, h);
        EXPECT_EQ(loud->frame().origin.y, h);
    }
}

// After a notice or a loudspeaker line went out, the keyboard is down and the bar that sent
// it rests over the short panels.
TEST_F(BarsTest, AfterANoticeOrLoudspeakerSendTheKeyboardIsDownAndTheBarRests) {
    const double h = ui::Screen::mainScreen().bounds().size.height;
    auto nav = showInNavigation(anchor);  // shown, the screen follows the keyboard
    drain();
    auto status = UserStatus::getGlobalUserStatus();
    // Manager level 50 is what the notice case needs; without it the send is refused and the bar
    // is not tested after a send.
    status->setRoomUser(Map::OnlineUsers, std::to_string(kMe), entry(kMe, "我自己", 3, 50));
    status->setUserCash(10000);
    struct Case {
        const char* what;
        std::function<void(AnchorView&)> raise;
        std::shared_ptr<RoomInputBar> bar;
    };
    const std::vector<Case> cases = {
        {"notice", [](AnchorView& a) { a.bars().noticeAction(); }, anchor->bars().noticeView()},
        {"loudspeaker", [](AnchorView& a) { a.bars().loudSpeakerAction(); }, anchor->bars().loudSpeakerTool()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.raise(*anchor);
        c.bar->textfield()->becomeFirstResponder();
        advance(1);
        drain();
        ASSERT_TRUE(ui::Keyboard::isVisible());
        ASSERT_LT(c.bar->frame().origin.y, h - 78);  // over the keyboard
        type(*c.bar, "今晚八点");
        c.bar->clickSendMessageButton();
        drain();
        advance(1);
        EXPECT_FALSE(ui::Keyboard::isVisible());
        EXPECT_EQ(c.bar->frame().origin.y, h - 78);
        // The panel starts at 268 and is h - 346 high, so it ends at h - 78, exactly where the
        // resting bar begins.
        EXPECT_EQ(anchor->pubchat()->view()->frame(), (ui::Rect{0, 268, 320, h - 346}));
    }
}

// Colour bars ----------------------------------------------------------------------------------

std::vector<std::shared_ptr<ColourBar>> bars(int n) {
    std::vector<std::shared_ptr<ColourBar>> out;
    for (int i = 0; i < n; ++i) {
        auto bar = std::make_shared<ColourBar>();
        // Ids count from 1 while positions and button tags count from 0, so mixing the two up
        // shows.
        bar->colourBarId = i + 1;
        bar->title = "彩条" + std::to_string(i + 1);
        bar->imageName = "cb" + std::to_string(i + 1) + ".png";
        out.push_back(bar);
    }
    return out;
}

struct ColorBarTest : BarsTest {
    ColorBarTest() { picker = anchor->bars().colorBarView(); }
    // Calls the sending step on the test's own thread with the person now held by the button, its
    // tag as the id and its title as the name. The post can then be read straight after.
    void tap(int position = 0) {
        picker->sendNotificationOfSelectedColourBarOnThread(
            std::to_string(position), picker->people_select_btn()->tag(),
            picker->people_select_btn()->titleForState(ui::ControlStates::Normal));
    }
    std::string lastDesc() const { return posts->last().info["DESC"].stringValue(); }
    std::shared_ptr<ColorBarView> picker;
};

// Level 3 waits 80 seconds between bars and level 11 waits 3. Sent at 0, refused at 30 with 50
// left, sent at 80; then, at level 11, refused at 82 with 1 left and sent at 83.
TEST_F(ColorBarTest, TheIntervalFollowsTheOwnLevel) {
    ASSERT_TRUE(picker);
    tap();
    EXPECT_EQ(posts->last().info["TO_USER_ID"].stringValue(), "-1");  // no person: everyone
    EXPECT_EQ(posts->last().info["COLOUR_BAR_POSITION"].stringValue(), "0");
    advance(30);
    tap();
    EXPECT_EQ(lastDesc(), "离下次发送彩条还剩50秒!");
    advance(50);
    tap();
    // This send at 80 seconds also shows that the refused tap at 30 did not start the interval
    // again.
    EXPECT_EQ(posts->last().info["TO_USER_ID"].stringValue(), "-1");

    UserStatus::getGlobalUserStatus()->setRoomUser(Map::OnlineUsers, std::to_string(kMe), entry(kMe, "我自己", 11));
    advance(2);
    tap();
    EXPECT_EQ(lastDesc(), "离下次发送彩条还剩1秒!");
    advance(1);
    tap();
    // A refusal carries its text under DESC and a sent bar has no such key, so its absence marks a
    // send.
    EXPECT_FALSE(posts->last().info.contains("DESC"));
}

TEST_F(ColorBarTest, OneselfIsRefusedButStartsAnInterval) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post("UpdateSelectPersonColourBar", std::to_string(kMe));
    tap();
    EXPECT_EQ(lastDesc(), grey("不能给自己发彩条..."));
    center.post("UpdateSelectPersonColourBar", std::to_string(kZhang));
    EXPECT_EQ(picker->people_select_btn()->titleForState(ui::ControlStates::Normal), "张三");
    tap();
    // No time has passed since the tap on oneself, and the full 80 seconds remain: that refusal
    // was counted like a send.
    EXPECT_EQ(lastDesc(), "离下次发送彩条还剩80秒!");
    advance(80);
    tap();
    EXPECT_EQ(posts->last().info["TO_USER_ID"].stringValue(), std::to_string(kZhang));
    EXPECT_EQ(posts->last().info["TO_USER_NAME"].stringValue(), "张三");

    // An id not in the map: tag 0, no title, and the next bar goes to everyone.
    center.post("UpdateSelectPersonColourBar", std::string("4242"));
    EXPECT_EQ(picker->people_select_btn()->tag(), 0);
    EXPECT_EQ(picker->people_select_btn()->titleForState(ui::ControlStates::Normal), "");
    advance(80);
    tap();
    EXPECT_EQ(posts->last().info["TO_USER_ID"].stringValue(), "-1");
}

TEST_F(ColorBarTest, SignedOutIsRefused) {
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    tap();
    EXPECT_EQ(lastDesc(), "您未登录！");
    // Unlike a bar to oneself, this refusal leaves the time of the last send at zero, so no
    // interval begins.
    EXPECT_EQ(picker->lastSendColorBarTime(), 0);
}

// Both taps go to workers at nearly the same moment. Checking the interval and noting the new send
// time must be one step, or both would find it free and send.
TEST_F(ColorBarTest, TwoTapsAtOnceOnWorkerThreadsSendOnce) {
    picker->selectedColorBar(1);
    picker->selectedColorBar(1);
    ASSERT_TRUE(posts->waitCount(2));
    int sent = 0, refused = 0;
    // The conditional picks which counter to raise: a post with DESC is a refusal, one without it
    // is a sent bar.
    for (const Post& p : posts->all()) (p.info.contains("DESC") ? refused : sent)++;
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(refused, 1);
}

TEST_F(ColorBarTest, PagesHoldEightBarsEachAndSixteenAtMost) {
    picker->setColourBarItems(bars(5));
    ASSERT_EQ(picker->items().size(), 5u);
    // Four cells of 80 fill a row of 320, so the fifth bar, index 4, opens the second row at x 0,
    // y 65.
    EXPECT_EQ(picker->items()[4]->frame(), (ui::Rect{0, 65, 80, 65}));
    EXPECT_EQ(picker->items()[3]->frame(), (ui::Rect{240, 0, 80, 65}));
    EXPECT_EQ(picker->items()[4]->nameLable()->text(), "彩条5");
    EXPECT_EQ(picker->items()[4]->btnSelected()->tag(), 4);
    const double width = ui::Screen::mainScreen().bounds().size.width;
    EXPECT_EQ(picker->colorSroll()->contentSize().width, 2 * width);
    picker->setColourBarItems(bars(18));
    // New items replace the earlier five, and of the 18 given the last two are left out: 16
    // remain, tagged 0 to 15.
    EXPECT_EQ(picker->items().size(), 16u);
    EXPECT_EQ(picker->items()[15]->btnSelected()->tag(), 15);
}

}  // namespace
