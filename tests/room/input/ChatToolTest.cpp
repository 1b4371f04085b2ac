/*
 * Drives the room's chat input bar through a simulated room and checks what the user sees against
 * what the chat peer receives. A test types into the bar and presses its buttons or posts the
 * notifications it listens to, then reads back two records: the lines recorded for the chat
 * panels, where a refusal shows as a system notice, and the frames that reached the peer. Other
 * tests check the geometry and state of the emoticon pages, the person picker, the quick menu and
 * the combo box. The login state, levels and emoticon list sit in one global user status, so each
 * test sets the values it depends on before acting. Time passes only where a test advances it,
 * which lets the interval between two lines be checked to the second.
 */
#include "room/RoomTestSupport.h"

#include "core/config/PFace.h"
#include "core/session/UserStatus.h"
#include "peers/chat/RoomPeer.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Screen.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomSocket.h"
#include "room/chat/AnchorChatLines.h"
#include "room/input/AnchorInput.h"
#include "room/input/ChatToolView.h"
#include "room/input/ComboBoxView.h"
#include "room/input/faceImageView.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/panels/PrivateChatView.h"
#include "room/panels/PublicChatView.h"
#include "room/send/AnchorSendRoad.h"

#include <fmt/format.h>
#include "room/screen/AnchorLayout.h"
#include "shell/AppDelegate.h"
#include "shell/views/WDActionSheet.h"

#include <gtest/gtest.h>

using namespace roomtest;
namespace pr = peers::room;
namespace ui = platform::ui;

namespace {

const std::string kFace = "/[MRF_100001";  // one emoticon code: 12 characters

// Starts from the support code's person of that level and fills in identity. The id is stored as
// text, the same form that serves as the key in the online list and as the payload of the
// selection notifications.
platform::Value entry(int id, std::string name, int level) {
    platform::Value e = person(level);
    e.set("USER_ID", std::to_string(id));
    e.set("USER_NAME", std::move(name));
    return e;
}

struct ChatToolTest : RoomScreenTest {
    // The queued work left by entering the room is drained first, so that it runs before the
    // values below are set. The recorder is cleared last, so a test starts without the lines that
    // entering produced.
    ChatToolTest() : room(*recorder) {
        drain();
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setLevel(5);
        status->setM_bBlockSysInfo(0);
        status->setM_nVisitorPrivate(1);
        status->setB_Replay(false);
        // Level 5 on both sides puts the default sender under the visitor limits on length and
        // emoticons that VisitorRules checks.
        setLevels(5, 5);
        bar = anchor->chattool();
        recorder->clear();
    }

    // Changes the levels in the online list only. The level held by the status itself is a
    // separate value, set with setLevel(), and the two govern different rules: see SendRules,
    // where the list says 11 while the status says 10.
    void setLevels(int own, int zhang) {
        auto status = UserStatus::getGlobalUserStatus();
        using Map = UserStatus::RoomUserMap;
        status->setRoomUser(Map::OnlineUsers, std::to_string(kMe), entry(kMe, "我自己", own));
        status->setRoomUser(Map::OnlineUsers, std::to_string(kZhang), entry(kZhang, "张三", zhang));
    }
    // Selects a person through the notification the picker also posts, with the id as text. -1
    // stands for everyone, and an id that is not in the room leaves the bar's button as it was.
    void target(int id) {
        platform::NotificationCenter::defaultCenter().post("UpdateSelectPersonChatTool", std::to_string(id));
    }

    // Types and sends `text`; the refusal notice shown for it, or "" when it went out.
    std::string send(const std::string& text) {
        // Drops earlier lines, so a notice found below can only come from this attempt.
        recorder->clear();
        bar->textfield()->setText(text);
        bar->clickSendMessageButton();
        drain();
        // A refusal is recognised by the icon of a system line. An empty result therefore means
        // only that no notice was shown; that the text really left has to be checked with
        // peerGets().
        for (const Line& l : recorder->lines("PublicMessage"))
            if (l.html.find("systemPrompt.png") != std::string::npos) return l.html;
        return "";
    }
    // The chat lines the peer received so far (their "Tx").
    std::vector<std::string> received() {
        // Takes the frames that have arrived up to now and does not wait for more. The texts stay
        // in the peer's GBK bytes, which for plain ASCII equal the source literal, so they can be
        // compared directly with a word such as "me".
        std::vector<std::string> out;
        for (const auto& frame : room.peer().frames()) {
            if (frame.command != ROOM_CMD_CHAT) continue;
            // The 4 is the length of "<Tx>". In "<Tx>ab</Tx>" open is 0 and close is 6, so the
            // text starts at 4 and has 6 - 0 - 4 = 2 characters.
            const size_t open = frame.payload.find("<Tx>"), close = frame.payload.find("</Tx>");
            out.push_back(frame.payload.substr(open + 4, close - open - 4));
        }
        return out;
    }
    // Waits for the peer's next chat lines until one carries `text`.
    bool peerGets(const std::string& text) {
        // The position survives between calls, so each frame is examined once and the expected
        // texts must be asked for in the order they were sent. Chat lines with another text are
        // passed over, not reported.
        for (;; ++seen) {
            const auto frame = room.peer().waitFrame(seen);
            if (!frame) return false;
            if (frame->command != ROOM_CMD_CHAT) continue;
            const size_t open = frame->payload.find("<Tx>"), close = frame->payload.find("</Tx>");
            // The peer holds GBK while the literals here are UTF-8, so the expected text is
            // converted before comparing.
            if (frame->payload.substr(open + 4, close - open - 4) == pr::gbk(text)) {
                // Returning skips the loop's own increment. Without this step the next call would
                // look at the same frame again and could match a line already accounted for.
                ++seen;
                return true;
            }
        }
    }

    EnteredRoom room;
    std::shared_ptr<ChatToolView> bar;
    // Index of the first peer frame that peerGets() has not examined yet.
    size_t seen = 0;
};

}  // namespace

// Runs one table of lines through the bar, each row with its own levels, switch and room settings.
// With both sides at level 5, a public line may hold 5 characters and one emoticon, a whisper 10
// characters. A recipient of level 36 or a sender of level 11 lifts these limits, but ten
// emoticons remain the ceiling for the line to level 36.
TEST_F(ChatToolTest, VisitorRules) {
    ASSERT_TRUE(room.entered());
    struct Case {
        // targetLevel is the level given to 张三 even in rows where nobody is chosen; the value 36
        // also makes the loop choose him for a public line.
        int ownLevel, targetLevel;
        bool whisper;
        // With block at 1, visitors of levels 1 to 3 may not speak publicly but may still whisper.
        // With visitorPrivate at 0, visitors may not whisper.
        int block, visitorPrivate;
        std::string text;
        const char* refusal;  // part of the notice, nullptr when the line goes out
    };
    // The lengths sit on both sides of the limits: 5 and 6 for public lines, 10 and 11 for
    // whispers. An emoticon code has 12 characters of its own, so a code followed by five letters
    // can pass only if codes are left out of the character count.
    const std::string five = "abcde", six = "abcdef", ten = "abcdefghij", eleven = "abcdefghijk";
    const std::vector<Case> cases = {
        {5, 5, false, 0, 1, five, nullptr},
        {5, 5, false, 0, 1, six, "最多能发送5个字符"},
        {5, 5, false, 0, 1, kFace + five, nullptr},
        {5, 5, false, 0, 1, kFace + six, "最多能发送5个字符"},
        {5, 5, false, 0, 1, kFace + kFace, "表情数不能超过1个"},
        {5, 5, true, 0, 1, ten, nullptr},
        {5, 5, true, 0, 1, eleven, "最多能发送10个字符"},
        {5, 5, true, 0, 1, kFace + ten, nullptr},
        {5, 5, true, 0, 1, kFace + eleven, "最多能发送10个字符"},
        {5, 5, true, 0, 1, kFace + kFace + eleven + eleven, nullptr},
        {5, 5, true, 0, 1, kFace + kFace + kFace, "表情数不能超过2个"},
        {3, 5, false, 1, 1, "ab", "1-3级游客在房间里不能公聊"},
        {3, 5, true, 1, 1, "ab", nullptr},
        {3, 5, true, 1, 0, "ab", "房间里游客不能私聊"},
        {5, 36, false, 1, 0, eleven + eleven, nullptr},
        {5, 36, false, 0, 1,
         [] {
             std::string s;
             // Eleven codes, one more than the limit of ten named in the expected notice.
             for (int i = 0; i < 11; ++i) s += kFace;
             return s;
         }(),
         "表情数不能超过10个"},
        {11, 5, true, 0, 0, eleven + kFace + kFace + kFace, nullptr},
    };
    auto status = UserStatus::getGlobalUserStatus();
    int n = 0;
    for (const Case& c : cases) {
        // A text of its own per case (no repeat), and time enough (no interval).
        const std::string& text = c.text;
        SCOPED_TRACE(::testing::Message() << "case " << n++ << ": " << text);
        setLevels(c.ownLevel, c.targetLevel);
        status->setM_bBlockSysInfo(c.block);
        status->setM_nVisitorPrivate(c.visitorPrivate);
        // The button toggles, so it is pressed only when the bar's state differs from the one the
        // row wants; the state carries over from the row before.
        if (c.whisper != bar->isPrivateMessage()) bar->privatebtnPressed();
        // The condition reads as (whisper or level 36) ? 张三 : everyone. A whisper needs a person,
        // and the public rows for level 36 must be addressed to him for his level to count.
        target(c.whisper || c.targetLevel == 36 ? kZhang : -1);
        advance(10);
        const std::string notice = send(text);
        if (c.refusal) {
            EXPECT_NE(notice.find(c.refusal), std::string::npos) << notice;
        } else {
            // No notice is not yet proof of delivery, so the same text must also turn up at the
            // peer.
            EXPECT_EQ(notice, "");
            EXPECT_TRUE(peerGets(text));
        }
        // The memory of the last line would refuse an equal text next: clear it by time and text.
        advance(10);
        // The trace above has already raised n, so the first row sends "reset1" and each row has a
        // different text. The result is ignored on purpose: if the line does reach the peer, the
        // next peerGets() passes over it.
        send("reset" + std::to_string(n));
    }
}

TEST_F(ChatToolTest, SendRules) {
    ASSERT_TRUE(room.entered());
    setLevels(11, 5);  // no visitor limits
    // The waiting time follows the level in the status, not the 11 in the online list: 10 still
    // has to wait, while 11 further down does not.
    UserStatus::getGlobalUserStatus()->setLevel(10);
    EXPECT_EQ(send("first"), "");  // the first line always passes the interval
    advance(5);
    // Five seconds have passed since "first" and the notice says one is left, so the interval is
    // six seconds.
    EXPECT_NE(send("second").find("离下次发送聊天消息还剩1秒!"), std::string::npos);
    advance(1);
    // 5 + 1 seconds after "first" the line goes out, which also shows that the refused attempt did
    // not restart the wait.
    EXPECT_EQ(send("second"), "");
    advance(6);
    // The six seconds are over, so only the comparison with the previous line can refuse this one.
    EXPECT_NE(send("second").find("前后两句的聊天内容不能相同!"), std::string::npos);
    advance(6);
    EXPECT_EQ(send("third"), "");
    advance(6);
    // The same text is accepted again once "third" has gone out in between: only the last line
    // sent is remembered.
    EXPECT_EQ(send("second"), "");
    // No time has passed since the last accepted line, yet this notice and the next are about the
    // content. These checks therefore take precedence over the interval.
    EXPECT_NE(send("111").find("前后两句的聊天内容不能相同..."), std::string::npos);
    EXPECT_NE(send("  ").find("不能发送空消息..."), std::string::npos);

    UserStatus::getGlobalUserStatus()->setLevel(11);
    EXPECT_EQ(send("no interval"), "");
    // Two lines directly after each other, with no advance() between them: at level 11 the
    // interval is gone.
    EXPECT_EQ(send("for level eleven"), "");

    // No person chosen: to everyone, public, whatever the switch.
    bar->privatebtnPressed();
    ASSERT_TRUE(bar->isPrivateMessage());
    EXPECT_EQ(send("to all"), "");
    ASSERT_TRUE(peerGets("to all"));
    const auto frames = room.peer().frames();
    // The first payload byte tells public from whisper and is 0 here although the switch is on.
    // The recipient follows as zero-terminated text, "-1" for everyone. Waiting for the line above
    // ensures that its frame is there to be read.
    EXPECT_EQ(frames.back().payload[0], 0);
    EXPECT_EQ(std::string(frames.back().payload.c_str() + 1), "-1");

    target(kMe);
    EXPECT_NE(send("me").find("不能给自己发消息..."), std::string::npos);
    // The status is shared by the whole test program; the fixture's constructor logs the user in
    // again for the next test.
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    EXPECT_NE(send("x").find("您未登录！"), std::string::npos);
    for (const std::string& t : received()) EXPECT_NE(t, "me");
}

TEST_F(ChatToolTest, ShowLogOpensTheConsoleAndPostsNothing) {
    auto app = AppDelegate::make();
    // The console is added to the application window, so the test supplies a fresh one and can
    // count its subviews afterwards.
    app->setWindow(ui::Window::make(ui::Screen::mainScreen().bounds()));
    ui::Application::sharedApplication().setDelegate(app);
    bool posted = false;
    platform::NotificationCenter::defaultCenter().addObserver("SendPublicChatMessage", this,
                                                              [&](const platform::Notification&) { posted = true; });
    bar->textfield()->setText("showLog");
    bar->clickSendMessageButton();
    EXPECT_FALSE(posted);
    EXPECT_FALSE(anchor->sendRoad().chattoolShouldSend());
    EXPECT_EQ(app->window()->subviews().size(), 1u);
    // The observer refers to a local variable of this test, so it has to be removed before the
    // test returns. The delegate is reset as well, so that no later test finds this window.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    ui::Application::sharedApplication().setDelegate(nullptr);
}

TEST_F(ChatToolTest, APersonChangeIsRecordedForTheReport) {
    std::vector<platform::Value> recorded;
    platform::NotificationCenter::defaultCenter().addObserver("RecordReportPerson", this,
                                                              [&](const platform::Notification& n) {
                                                                  const auto* v = n.objectAs<platform::Value>();
                                                                  // A notification without a person is kept as a null
                                                                  // value, so it still counts and can be told apart
                                                                  // from a real person below.
                                                                  recorded.push_back(v ? *v : platform::Value());
                                                              });
    target(kZhang);
    EXPECT_EQ(bar->people_select_btn()->tag(), kZhang);
    EXPECT_EQ(bar->people_select_btn()->titleForState(ui::ControlStates::Normal), "张三");
    target(9999);  // not in the room: the button stays
    EXPECT_EQ(bar->people_select_btn()->tag(), kZhang);
    // The unknown id was announced too: the first entry is 张三, the second carries nobody, although
    // the button kept its old choice.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0]["USER_ID"].stringValue(), std::to_string(kZhang));
    EXPECT_TRUE(recorded[1].isNull());
    platform::NotificationCenter::defaultCenter().post("UpdateSelectPersonChatTool", std::string("-1"));
    EXPECT_EQ(bar->people_select_btn()->tag(), -1);
    EXPECT_EQ(bar->people_select_btn()->titleForState(ui::ControlStates::Normal), "所有人");
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

TEST_F(ChatToolTest, Emoticons) {
    auto status = UserStatus::getGlobalUserStatus();
    const auto makeFaces = [](int n) {
        std::vector<std::shared_ptr<PFace>> faces;
        for (int i = 0; i < n; ++i) {
            auto f = std::make_shared<PFace>();
            f->fp = "f.png";
            // Names count from 0 and codes from 1, so the emoticon at index 1 is called 脸1 but has
            // the code /[MRF_100002. The two-digit padding keeps the codes equally long.
            f->fn = "脸" + std::to_string(i);
            f->hk = fmt::format("/[MRF_1000{:02}", i + 1);
            faces.push_back(f);
        }
        return faces;
    };
    status->setFaces(makeFaces(21));
    auto one = faceImageView::initWithFrame(ui::Rect{0, 568, 320, 82});
    one->setButtons();
    // A page holds 7 columns by 3 rows, so 21 emoticons just fill one and the 22nd, tested below,
    // opens a second.
    EXPECT_EQ(one->pageControl()->numberOfPages(), 1);
    ASSERT_EQ(one->buttonScroll()->subviews().size(), 1u);
    const auto& firstPage = one->buttonScroll()->subviews()[0];
    ASSERT_EQ(firstPage->subviews().size(), 21u);
    // The gap is (320 - 7 * 30) / 8 = 13.75, so columns are 43.75 apart and column 6 starts at
    // 13.75 + 6 * 43.75 = 276.25. Rows are 40 apart: index 20 is row 2, column 6, at y 10 + 2 * 40
    // = 90.
    EXPECT_EQ(firstPage->subviews()[0]->frame(), (ui::Rect{13.75, 10, 30, 30}));
    EXPECT_EQ(firstPage->subviews()[6]->frame(), (ui::Rect{276.25, 10, 30, 30}));
    EXPECT_EQ(firstPage->subviews()[20]->frame(), (ui::Rect{276.25, 90, 30, 30}));
    status->setFaces(makeFaces(22));
    auto two = faceImageView::initWithFrame(ui::Rect{0, 568, 320, 82});
    two->setButtons();
    EXPECT_EQ(two->pageControl()->numberOfPages(), 2);
    ASSERT_EQ(two->buttonScroll()->subviews().size(), 2u);
    EXPECT_EQ(two->buttonScroll()->subviews()[1]->subviews().size(), 1u);
    EXPECT_EQ(two->buttonScroll()->subviews()[1]->frame().origin.x, 320);
    two->buttonScroll()->setContentOffset(ui::Point{320, 0});
    // The page indicator is updated by this scroll callback, which the test calls itself: an
    // offset of 320 on pages 320 wide is page 1.
    two->scrollViewDidEndDecelerating(*two->buttonScroll());
    EXPECT_EQ(two->pageControl()->currentPage(), 1);

    // A tap reaches the raised bar only.
    std::vector<std::string> posted;
    platform::NotificationCenter::defaultCenter().addObserver(
        "FaceBtnPressed", this, [&](const platform::Notification& n) { posted.push_back(*n.objectAs<std::string>()); });
    anchor->input().chatAction();  // raised: y 490, over 380
    std::dynamic_pointer_cast<ui::Control>(two->buttonScroll()->subviews()[0]->subviews()[1])
        ->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The tap posts code and name joined in one string, so the receiver gets both the text to show
    // and the code to send.
    EXPECT_EQ(posted, std::vector<std::string>{"/[MRF_100002脸1"});
    // With the bar at y 490 the post changes nothing; after faceShow() has moved it to 350, the
    // same emoticon is inserted.
    EXPECT_EQ(bar->textfield()->text(), "");
    anchor->input().faceShow();  // over the emoticons: y 350
    EXPECT_EQ(bar->frame().origin.y, 350);
    two->btnClickFace(1);
    two->btnClickFace(22);  // past the list: nothing
    // The field shows the readable name in brackets while the code is kept beside it. Sending puts
    // the code back, which is why the peer gets "/[MRF_100002好", and empties the remembered names.
    EXPECT_EQ(bar->textfield()->text(), "[脸1]");
    EXPECT_EQ(bar->facesHk(), std::vector<std::string>{"/[MRF_100002"});
    ASSERT_TRUE(room.entered());
    advance(10);
    EXPECT_EQ(send(bar->textfield()->text() + "好"), "");
    EXPECT_TRUE(peerGets("/[MRF_100002好"));
    EXPECT_TRUE(bar->facesFn().empty());
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

TEST_F(ChatToolTest, RaisingAndLoweringTheChatBar) {
    const double H = ui::Screen::mainScreen().bounds().size.height;
    EXPECT_EQ(bar->frame(), (ui::Rect{0, H, 320, 78}));
    EXPECT_TRUE(anchor->input().chatToolisClosed());
    anchor->layout().setIsLandscape(true);
    anchor->tool().set(RoomTool::LoudSpeaker);
    anchor->input().chatAction();
    // In landscape the chat action has no effect: the tool chosen before stays and the bar remains
    // below the screen's edge.
    EXPECT_EQ(anchor->tool().which(), RoomTool::LoudSpeaker);
    EXPECT_EQ(bar->frame().origin.y, H);
    anchor->layout().setIsLandscape(false);
    anchor->input().chatAction();
    EXPECT_EQ(anchor->tool().which(), RoomTool::Chat);
    EXPECT_FALSE(anchor->input().chatToolisClosed());
    EXPECT_EQ(bar->frame().origin.y, H - 78);
    // The public chat starts at 268 and ends where the 78 high bar begins: H - 268 - 78 = H - 346.
    EXPECT_EQ(anchor->pubchat()->view()->frame(), (ui::Rect{0, 268, 320, H - 346}));
    anchor->input().faceShow();
    // The emoticon panel takes 140 at the bottom and the bar sits on top of it: H - 140 - 78 = H -
    // 218. The chat moves up by the same 140, from 268 to 128, and keeps its height.
    EXPECT_EQ(bar->frame().origin.y, H - 218);
    EXPECT_EQ(anchor->input().face()->frame(), (ui::Rect{0, H - 140, 320, 140}));
    EXPECT_EQ(anchor->chatPanels().segmentView()->frame().origin.y, 99.5);
    EXPECT_EQ(anchor->pubchat()->view()->frame(), (ui::Rect{0, 128, 320, H - 346}));
    // A name tapped while the bar is up changes nothing.
    anchor->chatPanels().creatChatToolViewToUpDateChatPeopleNameFromPublicChatView();
    EXPECT_EQ(bar->frame().origin.y, H - 218);
    bar->close_btn()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(anchor->input().chatToolisClosed());
    EXPECT_EQ(bar->frame().origin.y, H);
    EXPECT_EQ(anchor->input().face()->frame().origin.y, H);
    // With the bar gone the chat gets its 78 back and reaches the bottom again.
    EXPECT_EQ(anchor->pubchat()->view()->frame(), (ui::Rect{0, 268, 320, H - 268}));
    // A name tapped while it is down brings it up.
    anchor->chatPanels().creatChatToolViewToUpDateChatPeopleNameFromPublicChatView();
    EXPECT_EQ(bar->frame().origin.y, H - 78);

    // Over the keyboard with the chat bar's tool; not with the gift picker's.
    bar->setFrame(ui::Rect{0, H, 320, 78});
    anchor->tool().set(RoomTool::Gifts);
    platform::Value info(platform::Value::Dictionary{});
    // Builds the notification the system would send for a keyboard 216 high at the bottom of the
    // screen, with its frame wrapped as an object in the user info.
    info.set(ui::Keyboard::FrameEndUserInfoKey,
             platform::Value::object(std::make_shared<ui::Rect>(ui::Rect{0, H - 216, 320, 216})));
    const platform::Notification keyboard{ui::Keyboard::WillShowNotification, {}, nullptr, info};
    anchor->layout().keyboardWillShown(keyboard);
    EXPECT_EQ(bar->frame().origin.y, H);
    EXPECT_EQ(anchor->input().face()->frame().origin.y, H - 100);
    anchor->tool().set(RoomTool::Chat);
    anchor->layout().keyboardWillShown(keyboard);
    // The bar is placed from the height of the room's own view, not of the screen, less the
    // keyboard's 216 and its own 78.
    EXPECT_EQ(bar->frame().origin.y, anchor->view()->frame().size.height - 216 - 78);
}

TEST_F(ChatToolTest, CreatChatToolViewByTab) {
    const double H = ui::Screen::mainScreen().bounds().size.height;
    anchor->tool().set(RoomTool::Notice);
    platform::NotificationCenter::defaultCenter().post("CreatChatToolView");
    drain();
    EXPECT_EQ(bar->frame().origin.y, H);  // the notice bar is the tool
    anchor->chatPanels().segmentAction(anchor->chatPanels().segment_right_btn());
    // The same post now finds the right-hand tab in front. It switches back to the first tab,
    // makes chat the tool and raises the bar, whereas above it left the notice tool alone.
    platform::NotificationCenter::defaultCenter().post("CreatChatToolView");
    drain();
    EXPECT_EQ(anchor->chatPanels().inWhichView(), 0);
    EXPECT_EQ(anchor->tool().which(), RoomTool::Chat);
    EXPECT_EQ(bar->frame().origin.y, H - 78);
}

TEST_F(ChatToolTest, ThePersonPicker) {
    auto app = AppDelegate::make();
    app->setWindow(ui::Window::make(ui::Screen::mainScreen().bounds()));
    ui::Application::sharedApplication().setDelegate(app);
    std::vector<std::string> chosen;
    // One choice in the sheet must reach the chat bar, the gift bar and the colour bar, so all
    // three notifications are recorded in the order they arrive.
    for (const char* name : {"UpdateSelectPersonChatTool", "UpdateSelectPersonGift", "UpdateSelectPersonColourBar"})
        platform::NotificationCenter::defaultCenter().addObserver(name, this, [&](const platform::Notification& n) {
            chosen.push_back(n.name + "=" + *n.objectAs<std::string>());
        });
    bar->people_select_btn()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(anchor->input().whichaction(), 1);
    std::shared_ptr<WDActionSheet> sheet;
    // The sheet is found by its type among the window's subviews, since the button returns no
    // handle to it.
    for (const auto& v : app->window()->subviews())
        if (auto s = std::dynamic_pointer_cast<WDActionSheet>(v)) sheet = s;
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->sourceArray());
    EXPECT_EQ(*sheet->sourceArray(), (std::vector<std::string>{"所有人", "查看其TA"}));
    sheet->num_picker()->selectRowInComponentAnimated(0, 0, false);
    sheet->finishSegmentAction(sheet->finishSegment());
    EXPECT_EQ(chosen, (std::vector<std::string>{"UpdateSelectPersonChatTool=-1", "UpdateSelectPersonGift=-1",
                                                "UpdateSelectPersonColourBar=-1"}));
    EXPECT_EQ(bar->people_select_btn()->tag(), -1);
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    ui::Application::sharedApplication().setDelegate(nullptr);
}

TEST_F(ChatToolTest, TheQuickMenu) {
    const auto menu = anchor->menu();
    ASSERT_TRUE(menu);
    std::vector<std::string> names;
    for (const auto& item : menu->items()) names.push_back(item->name());
    EXPECT_EQ(names, (std::vector<std::string>{"公告", "喇叭", "聊天", "礼物", "充值"}));
    const double H = ui::Screen::mainScreen().bounds().size.height;
    // The menu's order differs from the tool numbers: entry 0 gives tool 1, entry 1 gives 2, entry
    // 2 (chat) gives 0 and entry 3 gives 3.
    const int expected[] = {1, 2, 0, 3};
    for (int i = 0; i < 4; ++i) {
        // Clears the tool before each choice, so a value left from the previous round cannot
        // satisfy the check.
        anchor->tool().set(-1);
        anchor->input().popoutMenuDidSelectIndex(*menu, i);
        EXPECT_EQ(anchor->tool().which(), expected[i]) << i;
        // Only the chat entry raises the bar, and the gift entry chosen right after it has to
        // lower it again.
        EXPECT_EQ(bar->frame().origin.y, i == 2 ? H - 78 : H) << i;
    }
    // Neither the fifth entry nor an index past the end of the list may change the tool the loop
    // ended with.
    anchor->input().popoutMenuDidSelectIndex(*menu, 4);
    EXPECT_EQ(anchor->tool().which(), RoomTool::Gifts);
    anchor->input().popoutMenuDidSelectIndex(*menu, 9);
    EXPECT_EQ(anchor->tool().which(), RoomTool::Gifts);
    // The debate tab hides the menu, the chat tab shows it.
    anchor->chatPanels().segmentAction(anchor->chatPanels().segment_right_btn());
    EXPECT_TRUE(menu->isHidden());
    anchor->chatPanels().segmentAction(anchor->chatPanels().segment_left_btn());
    EXPECT_FALSE(menu->isHidden());
}

TEST_F(ChatToolTest, TheReportTargetFollowsTheChosenPerson) {
    target(kZhang);
    EXPECT_EQ(anchor->input().reportUserId(), std::to_string(kZhang));
    EXPECT_EQ(anchor->input().reportUserName(), "张三");
    // A person without an id must not wipe out the recorded one: the id checked below is still
    // that of 张三.
    platform::NotificationCenter::defaultCenter().post("RecordReportPerson",
                                                       platform::Value::dictionary({{"USER_NAME", "无名"}}));
    target(9999);  // not in the room: nil
    EXPECT_EQ(anchor->input().reportUserId(), std::to_string(kZhang));
    EXPECT_TRUE(anchor->input().reportBtn()->isHidden());  // not in review mode
}

TEST_F(ChatToolTest, ARobotsFirstPrivateLineOpensThePrivateChatOnce) {
    ASSERT_TRUE(room.entered());
    // The robot must be in the online list, because the bar picks a person only if the room knows
    // the id.
    UserStatus::getGlobalUserStatus()->setRoomUser(UserStatus::RoomUserMap::OnlineUsers, std::to_string(kRobot),
                                                   entry(kRobot, "小助手", 5));
    const auto say = [&](const std::string& text) {
        room.peer().send(pr::chatLine(1, "", "",
                                      pr::logXml({{"B", "0"},
                                                  {"I", "0"},
                                                  {"U", "0"},
                                                  {"FC", "0"},
                                                  {"Fr", pr::base64Gbk("小助手")},
                                                  {"To", pr::base64Gbk("我自己")},
                                                  {"CF", std::to_string(kRobot)},
                                                  {"CT", std::to_string(kMe)},
                                                  {"Ft", "宋体"},
                                                  {"Fs", "12"},
                                                  {"Tx", text},
                                                  {"Rr", "realRobot"}})));
    };
    anchor->chatPanels().setIsPublicChat(false);
    say("你好");
    // The line comes in over the connection, so the test waits for both the started flag and the
    // visible private panel before it checks the rest.
    ASSERT_TRUE(runUntil(
        [&] { return g_bRobotTalkStarted.load() && !anchor->chatPanels().privatechat()->view()->isHidden(); }));
    drain();
    EXPECT_TRUE(anchor->pubchat()->view()->isHidden());
    EXPECT_FALSE(anchor->pubchat()->shouldShowMyMsgBtn());
    EXPECT_TRUE(bar->isPrivateMessage());
    EXPECT_EQ(bar->people_select_btn()->tag(), kRobot);
    // Read after the first line has been fully handled. The second line may only add one to the
    // count, with the private chat still in view.
    const int before = anchor->chatPanels().new_message_count();
    say("还在吗");
    ASSERT_TRUE(runUntil([&] { return anchor->chatPanels().new_message_count() == before + 1; }));
    EXPECT_FALSE(anchor->chatPanels().privatechat()->view()->isHidden());
}

TEST(ComboBoxView, OpensChoosesAndCloses) {
    auto box = ComboBoxView::initWithFrame(ui::Rect{0, 0, 120, 100});
    box->setComboBoxDatasource({"红", "绿", "蓝"});
    EXPECT_TRUE(box->comboBoxTableView()->isHidden());
    // Closed, the outline covers just the 25 high top row; opened, it grows to the full 100 given
    // at creation.
    EXPECT_EQ(box->outline()->frame(), (ui::Rect{0, 0, 120, 25}));
    box->pulldownButtonWasClicked();
    EXPECT_TRUE(box->isShowComboBox());
    EXPECT_FALSE(box->comboBoxTableView()->isHidden());
    EXPECT_EQ(box->outline()->frame(), (ui::Rect{0, 0, 120, 100}));
    EXPECT_EQ(box->tableViewNumberOfRowsInSection(*box->comboBoxTableView(), 0), 3);
    box->tableViewDidSelectRowAtIndexPath(*box->comboBoxTableView(), ui::IndexPath::indexPathForRowInSection(1, 0));
    EXPECT_EQ(box->content(), "绿");
    EXPECT_FALSE(box->isShowComboBox());
    EXPECT_TRUE(box->comboBoxTableView()->isHidden());
}

// The private switch's circle keeps its own size in the middle of its button: stretched over the
// whole button it covered the first character of "悄悄话" beside it.
TEST_F(ChatToolTest, ThePrivateSwitchKeepsClearOfItsLabel) {
    const auto& button = bar->isPrivateMessage_btn();
    ASSERT_TRUE(button);
    // Going off, on and off again also checks that the image changes back.
    for (const bool on : {false, true, false}) {
        if (on != bar->isPrivateMessage()) bar->privatebtnPressed();
        const auto image = button->imageForState(ui::ControlStates::Normal);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->name(), on ? "select_btn.png" : "unselect_btn.png");
        // A background image is stretched over the whole button, so the circle has to be set as
        // the plain image.
        EXPECT_FALSE(button->backgroundImageForState(ui::ControlStates::Normal));
        button->layoutIfNeeded();
        // The label's position is given in the bar's coordinates, so the image's frame is
        // converted from the button to the bar, after a layout pass has placed it.
        const ui::Rect drawn = button->convertRectToView(button->imageView()->frame(), bar.get());
        EXPECT_GT(drawn.size.width, 0) << on;
        EXPECT_LE(drawn.maxX(), 235) << on << ": the label \"悄悄话\" starts at 235";
    }
}
