#include "room/RoomTestSupport.h"

#include "core/models/Room.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/PageDocument.h"
#include "platform/ui/web/WebView.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/TChatFontInfo.h"
#include "room/input/AnchorInput.h"
#include "room/input/ChatToolView.h"
#include "room/input/faceImageView.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/panels/GiftInfoView.h"
#include "room/panels/LoudSpeakerView.h"
#include "room/panels/PrivateChatView.h"
#include "room/panels/PublicChatView.h"
#include "room/screen/AnchorLayout.h"
#include "shell/AppDelegate.h"
#include "shell/views/RechargeBarView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using namespace roomtest;
namespace ui = platform::ui;

namespace {

struct RoomLayoutTest : RoomScreenTest {
    RoomLayoutTest() {
        auto room = std::make_shared<Room>();
        room->setRoomId(50001);
        UserStatus::getGlobalUserStatus()->setEnterRoom(room);
        app = AppDelegate::make();
        ui::Application::sharedApplication().setDelegate(app);
        drain();
    }
    ~RoomLayoutTest() override { ui::Application::sharedApplication().setDelegate(nullptr); }

    double H() const { return ui::Screen::mainScreen().bounds().size.height; }
    std::vector<std::shared_ptr<ui::View>> panels() const {
        return {anchor->pubchat()->view(), anchor->chatPanels().privatechat()->view(),
                anchor->chatPanels().loudspeaker()->view(), anchor->giftInfo()->view()};
    }
    // The tab strip's y and the panels' common frame (all four alike).
    void expectMiddle(double stripY, double panelsY, double panelsHeight) {
        ASSERT_TRUE(anchor->avplayserView());
        EXPECT_EQ(anchor->avplayserView()->frame(), (ui::Rect{0, stripY - 239.5, 320, 240}));
        EXPECT_EQ(anchor->chatPanels().segmentView()->frame(), (ui::Rect{0, stripY, 320, 28}));
        for (const auto& panel : panels()) EXPECT_EQ(panel->frame(), (ui::Rect{0, panelsY, 320, panelsHeight}));
    }
    std::shared_ptr<ui::Button> button(const std::shared_ptr<ui::Control>& control) {
        return std::dynamic_pointer_cast<ui::Button>(control);
    }

    std::shared_ptr<AppDelegate> app;
};

}  // namespace

TEST_F(RoomLayoutTest, TheScreenBuildsFourPanelsWithThePublicOneShown) {
    expectMiddle(239.5, 268, H() - 268);
    std::vector<bool> hidden;
    for (const auto& panel : panels()) {
        EXPECT_EQ(panel->superview().get(), anchor->view().get());
        hidden.push_back(panel->isHidden());
    }
    EXPECT_EQ(hidden, (std::vector<bool>{false, true, true, true}));
    std::shared_ptr<RechargeBarView> bar;
    for (const auto& sub : anchor->pubchat()->view()->subviews())
        if (auto b = std::dynamic_pointer_cast<RechargeBarView>(sub)) bar = b;
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame(), (ui::Rect{0, 0, 320, 27}));
    EXPECT_DOUBLE_EQ(bar->alpha(), 0.95);
    // The strip: its two tabs and the badge, hidden once built; the chat tab chosen.
    EXPECT_EQ(anchor->chatPanels().segment_left_btn()->tag(), 1001);
    EXPECT_EQ(button(anchor->chatPanels().segment_left_btn())->titleForState(ui::ControlStates::Normal), "消息");
    EXPECT_EQ(anchor->chatPanels().segment_middle_btn()->tag(), 1002);
    EXPECT_EQ(anchor->chatPanels().new_message_btn()->frame(), (ui::Rect{85, 0, 21, 23}));
    EXPECT_TRUE(anchor->chatPanels().new_message_btn()->isHidden());
    EXPECT_EQ(anchor->chatPanels().inWhichView(), 0);
}

TEST_F(RoomLayoutTest, EveryPublicLineCanBeReadBelowTheRechargeBar) {
    const auto& web = anchor->pubchat()->publicWeb();
    ASSERT_TRUE(runUntil([&] { return anchor->pubchat()->isHtmlLoadFinished(); }));
    for (int i = 1; i <= 30; ++i)
        platform::NotificationCenter::defaultCenter().post("PublicMessage",
                                                           "<font>第" + std::to_string(i) + "行</font><BR>");
    drain();
    web->layoutIfNeeded();
    std::shared_ptr<RechargeBarView> bar;
    for (const auto& sub : anchor->pubchat()->view()->subviews())
        if (auto b = std::dynamic_pointer_cast<RechargeBarView>(sub)) bar = b;
    ASSERT_TRUE(bar);
    // The page's first line, scrolled to the top: below the bar, which stays over the page.
    const auto firstLineAtTop = [&] {
        web->scrollView()->setContentOffset(web->scrollView()->minimumContentOffset());
        const auto first = web->page().frameOfText("正在登录房间");
        return first ? first->origin.y - web->scrollView()->contentOffset().y : -1;
    };
    EXPECT_GE(firstLineAtTop(), 27);
    EXPECT_EQ(anchor->pubchat()->view()->subviews().back(), bar) << "the bar over the page";
    // The newest line at the bottom.
    const auto last = web->page().frameOfText("第30行");
    ASSERT_TRUE(last);
    web->scrollView()->setContentOffset(web->scrollView()->maximumContentOffset());
    EXPECT_LE(last->maxY() - web->scrollView()->contentOffset().y, H() - 268);
    // Closed, the bar leaves the page its whole height.
    bar->closeBtnAction();
    EXPECT_FALSE(bar->superview());
    EXPECT_LT(firstLineAtTop(), 27);
    EXPECT_DOUBLE_EQ(web->scrollView()->contentInset().top, 0);
}

TEST_F(RoomLayoutTest, KeyboardMovesTheMiddleAreaButNotInTheRightView) {
    platform::Notification keyboard;  // the phone's
    keyboard.userInfo = platform::Value::dictionary(
        {{ui::Keyboard::FrameEndUserInfoKey,
          platform::Value::object(std::make_shared<ui::Rect>(ui::Rect{0, H() - 216, 320, 216}))}});
    anchor->tool().set(RoomTool::Gifts);
    anchor->layout().keyboardWillShown(keyboard);
    expectMiddle(139.5, 168, H() - 461);
    anchor->layout().keyboardWillHidden(platform::Notification{});
    expectMiddle(239.5, 268, H() - 268);

    platform::NotificationCenter::defaultCenter().post("NotiChangeIsRightViewState", std::any(),
                                                       platform::Value::dictionary({{"state", "open"}}));
    ASSERT_TRUE(anchor->layout().isInRightView());
    anchor->layout().keyboardWillShown(keyboard);
    expectMiddle(239.5, 268, H() - 268);
    anchor->input().restoreSendMessageLocation();
    anchor->layout().keyboardWillHidden(platform::Notification{});
    expectMiddle(239.5, 268, H() - 346);  // the hidden keyboard moves nothing either
}

// Typing in the chat bar: the bar stands on the keyboard, the video area and the tabs rise by as
// much as the keyboard takes (at most 100 points) and the panels end at the bar; the emoticons
// wait behind the keyboard. A desktop's keyboard takes no room: the layout stays that of the
// raised bar, with no gap above it and no emoticons peeking out, also when the emoticons were up.
TEST_F(RoomLayoutTest, TheChatBarAndTheMiddleAreaFollowTheKeyboardsHeight) {
    struct PhoneKeyboardAfter {
        ~PhoneKeyboardAfter() { ui::Keyboard::setHardware(false); }
    } phoneKeyboardAfter;
    auto nav = showInNavigation(anchor);
    drain();
    const double own = anchor->view()->frame().size.height;
    struct Case {
        const char* name;
        bool hardware;
        bool emoticonsFirst;
        double keyboard, rise, panelsHeight;
    };
    for (const Case& c : {Case{"phone keyboard", false, false, 216, 100, H() - 461},
                          Case{"desktop keyboard", true, false, 0, 0, H() - 346},
                          Case{"desktop keyboard after the emoticons", true, true, 0, 0, H() - 346}}) {
        SCOPED_TRACE(c.name);
        ui::Keyboard::setHardware(c.hardware);
        anchor->input().chatAction();
        if (c.emoticonsFirst) anchor->input().faceShow();
        advance(1);
        const auto& bar = anchor->chattool();
        ASSERT_TRUE(bar->textfield()->becomeFirstResponder());
        advance(1);
        ASSERT_TRUE(ui::Keyboard::isVisible());
        EXPECT_EQ(bar->frame().origin.y, own - c.keyboard - 78);
        expectMiddle(239.5 - c.rise, 268 - c.rise, c.panelsHeight);
        const double panelsEnd = anchor->pubchat()->view()->frame().maxY();
        EXPECT_GE(panelsEnd, bar->frame().minY()) << "a gap above the bar";
        EXPECT_LE(panelsEnd, bar->frame().minY() + 1);
        EXPECT_GE(anchor->input().face()->frame().minY(), own - c.keyboard) << "emoticons above the keyboard";
        bar->textfield()->resignFirstResponder();
        advance(1);
        EXPECT_FALSE(ui::Keyboard::isVisible());
    }
}

TEST_F(RoomLayoutTest, TabsSwitchPanelsAndState) {
    anchor->input().restoreSendMessageLocation();
    anchor->chatPanels().segmentAction(anchor->chatPanels().segment_left_btn());
    expectMiddle(239.5, 268, H() - 346);  // the chat tab moves nothing
    EXPECT_EQ(app->currentBriskoId(), "50001_0_3");

    anchor->chatPanels().segmentAction(anchor->chatPanels().segment_middle_btn());
    EXPECT_EQ(anchor->tool().which(), RoomTool::Gifts);
    EXPECT_EQ(anchor->chatPanels().inWhichView(), 1);
    expectMiddle(239.5, 268, H() - 268);
    EXPECT_FALSE(anchor->giftInfo()->view()->isHidden());
    EXPECT_TRUE(anchor->pubchat()->view()->isHidden());

    anchor->input().restoreSendMessageLocation();
    anchor->chatPanels().segmentAction(anchor->chatPanels().segment_right_btn());
    EXPECT_EQ(anchor->chatPanels().inWhichView(), 2);
    EXPECT_EQ(anchor->tool().which(), RoomTool::Gifts);
    expectMiddle(239.5, 268, H() - 268);
    for (const auto& panel : panels()) EXPECT_TRUE(panel->isHidden());

    // A button of no tab only sets the debate id.
    app->setCurrentBriskoId("");
    auto other = ui::Button::buttonWithType(ui::Button::Type::Custom);
    other->setTag(7);
    anchor->chatPanels().segmentAction(other);
    EXPECT_EQ(app->currentBriskoId(), "50001_0_3");
    EXPECT_EQ(anchor->chatPanels().inWhichView(), 2);

    anchor->chatPanels().segmentAction(anchor->chatPanels().segment_left_btn());
    EXPECT_EQ(anchor->tool().which(), RoomTool::Chat);
    EXPECT_TRUE(anchor->chatPanels().isPublicChat());
    EXPECT_FALSE(anchor->pubchat()->view()->isHidden());
    EXPECT_EQ(button(anchor->chatPanels().segment_left_btn())->titleColorForState(ui::ControlStates::Normal),
              FileHelperAPI::colorWithHexString1("#8499b1"));
}

// The unread badge counts the private lines that arrive while the private panel is not the one
// on display. It shows only while neither chat list is on display (the gift-record and debate
// tabs; on the public list the panel's my-messages button counts them), and choosing the chat
// tab or the private list clears it. Steps: C, G, D the chat, gift-record and debate tabs, M the
// my-messages button (the private list), A back to all, p one private line, digits that many.
TEST_F(RoomLayoutTest, TheBadgeShowsPrivateLinesWhileNoChatListShows) {
    struct Case {
        std::string steps;
        std::string badge;  // its title, or "hidden"
        int count;
    };
    const std::vector<Case> cases = {
        {"p", "hidden", 1},      // the public list, chosen at load
        {"Gp", "1", 1},          // the gift-record tab
        {"Dpp", "2", 2},         // the debate tab
        {"GpD", "1", 1},         // kept across the other tabs
        {"GpC", "hidden", 0},    // the chat tab clears it
        {"GpCpG", "hidden", 1},  // counted on the public list, shown with the next line elsewhere
        {"GpCpGp", "2", 2},      //
        {"pMp", "hidden", 0},    // the private list clears it, and on display nothing is unread
        {"MDp", "1", 1},         // the private list chosen but another tab on display
        {"MApDp", "2", 2},       // back to all, then the debate tab
        {"D50p", "50", 50},      // the count runs to 50
        {"D51p", "1", 1},        // and the 51st starts again
    };
    auto& panels = anchor->chatPanels();
    const auto privateLine = [] {
        auto* font = new _TChatFontInfo();
        font->nFromUserID = kZhang;
        font->nToUserID = kMe;
        font->sFromName = "张三";
        font->sToName = "我自己";
        font->sCharContent = "悄悄话";
        font->nMsgType = 1;
        feed(ROOM_MSG_PRIVATE_CHAT, 1, 0, font);
    };
    const auto badge = [&] {
        return panels.new_message_btn()->isHidden()
                   ? std::string("hidden")
                   : button(panels.new_message_btn())->titleForState(ui::ControlStates::Normal);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        panels.segmentAction(panels.segment_left_btn());
        panels.showMyMessage();  // the count from the last case goes
        panels.showAllMessage();
        int times = 0;
        for (char step : c.steps) {
            if (std::isdigit(static_cast<unsigned char>(step))) {
                times = times * 10 + (step - '0');
                continue;
            }
            switch (step) {
                case 'C': panels.segmentAction(panels.segment_left_btn()); break;
                case 'G': panels.segmentAction(panels.segment_middle_btn()); break;
                case 'D': panels.segmentAction(panels.segment_right_btn()); break;
                case 'M':
                    anchor->pubchat()->showMyMsgBtn()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
                    break;
                case 'A': panels.showAllMessage(); break;
                default:
                    for (int i = 0; i < std::max(times, 1); ++i) privateLine();
                    settle();
                    drain();
                    break;
            }
            times = 0;
        }
        EXPECT_EQ(badge(), c.badge);
        EXPECT_EQ(panels.new_message_count(), c.count);
    }
}

TEST_F(RoomLayoutTest, MyMessagesAndBackToAll) {
    anchor->chatPanels().showMyMessage();
    EXPECT_TRUE(anchor->pubchat()->view()->isHidden());
    EXPECT_FALSE(anchor->chatPanels().privatechat()->view()->isHidden());
    EXPECT_TRUE(anchor->chatPanels().isPrivateChat());
    EXPECT_FALSE(anchor->pubchat()->shouldShowMyMsgBtn());
    anchor->chatPanels().privatechat()->backButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(anchor->pubchat()->view()->isHidden());
    EXPECT_TRUE(anchor->chatPanels().privatechat()->view()->isHidden());
    EXPECT_TRUE(anchor->chatPanels().isPublicChat());
    EXPECT_FALSE(anchor->chatPanels().isPrivateChat());
    EXPECT_TRUE(anchor->pubchat()->shouldShowMyMsgBtn());
}

TEST_F(RoomLayoutTest, AReleasedScreenLeavesItsPanelsWithoutADelegate) {
    auto panel = anchor->pubchat();
    ASSERT_TRUE(panel->delegate());
    anchor.reset();
    drain();
    EXPECT_FALSE(panel->delegate());
}
