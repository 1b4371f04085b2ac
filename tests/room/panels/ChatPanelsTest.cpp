/*
 * Drives the public, private, gift and loudspeaker panels of a room by posting notifications, then
 * reads back what their web pages hold and show. A typical test builds a panel with loaded(),
 * posts lines under the panel's notification name, lets drain() run the queued work and compares
 * the page's HTML, text or scroll position. Link taps come back on two paths: calls on the shared
 * DelegateRecorder, and person notifications gathered by the fixture. Scrolls and delayed
 * notifications also need advance(), because they are not finished when the queue is empty. One
 * test without the fixture checks the string escaping alone.
 */
#include "room/RoomTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/web/PageDocument.h"
#include "platform/ui/web/PageScript.h"
#include "platform/ui/web/WebView.h"
#include "room/html/MessageUtil.h"
#include "room/panels/GiftInfoView.h"
#include "room/panels/LoudSpeakerView.h"
#include "room/panels/PrivateChatView.h"
#include "room/panels/PublicChatView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

namespace ui = platform::ui;

namespace {

// The calls the panels make on their delegate, in order.
class DelegateRecorder : public PublicChatViewDelegate,
                         public PrivateChatViewDelegate,
                         public GiftInfoViewDelegate,
                         public LoudSpeakerViewDelegate {
public:
    void creatChatToolViewToUpDateChatPeopleNameFromPublicChatView() override { calls.push_back("publicName"); }
    void creatChatToolViewToUpDateChatPeopleNameFromPrivateChatView() override { calls.push_back("privateName"); }
    void showGiftToolViewToChatPeopleNameFromGiftInfoView() override { calls.push_back("giftName"); }
    void recharge(const std::string& p) override { calls.push_back("recharge:" + p); }
    void showMyMessage() override { calls.push_back("showMyMessage"); }
    void showAllMessage() override { calls.push_back("showAllMessage"); }
    void showWeb(const std::string& p) override { calls.push_back("showWeb:" + p); }
    void showReportView() override { calls.push_back("showReportView"); }
    void openOrCloseWorldPropsAnimation() override { calls.push_back("animationSwitch"); }
    // Tests compare the whole list, so an unexpected extra call fails them too. A test with
    // several steps clears it between them.
    std::vector<std::string> calls;
};

// The notifications that announce a chosen person. This order serves the registration alone: the
// order of arrival differs between the panels and is checked by the tests.
const char* const kPersonNames[] = {"UpdateSelectPersonChatTool", "UpdateSelectPersonGift",
                                    "UpdateSelectPersonColourBar", "UpdatePeopleNameArray"};

struct ChatPanelsTest : ScreenTest {
    // One lambda serves the four names and appends "name=id" to person. An object that is missing
    // or not a string is noted as "?", so a wrong payload shows up in a comparison instead of
    // being dereferenced.
    ChatPanelsTest() {
        roomtest::fillSession();
        delegate = std::make_shared<DelegateRecorder>();
        for (const char* name : kPersonNames)
            platform::NotificationCenter::defaultCenter().addObserver(
                name, this, [this](const platform::Notification& n) {
                    const auto* id = n.objectAs<std::string>();
                    person.push_back(n.name + "=" + (id ? *id : std::string("?")));
                });
    }
    // The observers hold this, so they are removed before the drain: work still queued may post
    // again, and nothing may then reach a fixture on its way out. The drain itself runs while the
    // members still exist.
    ~ChatPanelsTest() override {
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        drain();
    }

    // The line travels as the notification's object, not in its user info. Its effect on a page is
    // looked at after a drain().
    static void post(const char* name, const std::string& line) {
        platform::NotificationCenter::defaultCenter().post(name, line);
    }

    // A panel with its view loaded and its page loaded.
    template <typename Panel>
    std::shared_ptr<Panel> loaded() {
        // The frame's height of 300 is the number the visibility checks compare with. The delegate
        // is set before the drain, so it is already in place when the page finishes loading. A
        // test that needs to act during the load has to build its panel by hand.
        auto panel = Panel::make();
        panel->setPanelFrame(ui::Rect{0, 268, 320, 300});
        panel->setDelegate(delegate);
        drain();
        return panel;
    }

    // Uses the same formatter as real chat lines, so the link's markup and its handler are the
    // ones the panels meet in use. The id passed here is the one expected back in the person
    // notifications.
    static std::string userLink(const std::string& id, const std::string& name) {
        const platform::Value entry = roomtest::person(5);
        return MessageUtil::formatUser2HtmlUserIdUserName(&entry, id, name) + "<BR>";
    }
    // The address sits in the argument of touchHttp, not in the HREF, which is just "#". A tap
    // therefore reaches the panel through the page's script.
    static std::string httpLink(const std::string& target) {
        return "<SPAN onClick=\"touchHttp('" + target + "')\"><A HREF=\"#\">x</A></SPAN><BR>";
    }

    // Shared by the panels a test makes; loaded() hands it to them.
    std::shared_ptr<DelegateRecorder> delegate;
    // Person notifications in order of arrival, for instance "UpdateSelectPersonGift=2002".
    std::vector<std::string> person;
};

}  // namespace

// A round trip for the way a line gets into a page: escape the text, put it between double quotes
// in a script call, evaluate the call and see what document.write receives. The result must equal
// the input byte for byte.
TEST(ChatPageScript, EscapedLinesReachThePageUnchanged) {
    // These texts hold what could end or change a string literal: quotes, a backslash, CR and LF,
    // and U+2028 and U+2029, which older JavaScript treats as line ends inside a literal. The last
    // one would close the literal and start a second write if its quote went through as it is.
    const std::string cases[] = {"plain",
                                 "a \"quoted\" word",
                                 "back\\slash",
                                 "two\nlines\r\n",
                                 "sep\xE2\x80\xA8par\xE2\x80\xA9",
                                 "中文<BR>",
                                 "'single'",
                                 "\"); document.write(\"injected"};
    for (const std::string& text : cases) {
        std::vector<std::string> written;
        platform::ui::PageScript::Page page;
        page.write = [&](const std::string& html) { written.push_back(html); };
        platform::ui::PageScript script(std::move(page));
        script.evaluate("function Onwrite(message){ document.write(message);}");
        const std::string escaped = platform::ui::PageScript::escapeString(text);
        // A raw line feed inside a quoted literal is a syntax error, so the escaped form may not
        // hold one, although the written text must have it back.
        EXPECT_EQ(escaped.find('\n'), std::string::npos) << text;
        EXPECT_EQ(escaped.find("\xE2\x80\xA8"), std::string::npos) << text;
        script.evaluate("Onwrite(\"" + escaped + "\")");
        // Comparing with a vector of one element checks the number of writes along with the text;
        // a line split into two writes would fail.
        EXPECT_EQ(written, std::vector<std::string>{text}) << "one write of the whole line";
    }
}

// The document must be exactly the page script followed by the logging-in line. The panel's own
// request after the load raises the count to 2 without adding any HTML, which is why the count and
// the visible lines differ from the start.
TEST_F(ChatPanelsTest, ThePublicPanelShowsTheLoggingInLineFirst) {
    auto panel = loaded<PublicChatView>();
    ASSERT_TRUE(panel->isHtmlLoadFinished());
    EXPECT_EQ(panel->publicWeb()->documentHTML(),
              std::string(ChatWebPanel::kChatPageScript) + PublicChatView::kLoggingInLine);
    // The line and the panel's own request after the load are both counted.
    EXPECT_EQ(panel->publicMessageCount(), 2);
    EXPECT_EQ(panel->publicWeb()->currentURL(), ChatWebPanel::baseURL());
}

// A post without an object and one with a null value leave the count at its starting 2. An empty
// string is a real line and takes it to 3, so the panel has to tell null from empty.
TEST_F(ChatPanelsTest, NullObjectsAreIgnoredAndEmptyLinesCounted) {
    auto panel = loaded<PublicChatView>();
    platform::NotificationCenter::defaultCenter().post("PublicMessage");
    platform::NotificationCenter::defaultCenter().post("PublicMessage", platform::Value());
    drain();
    EXPECT_EQ(panel->publicMessageCount(), 2);
    post("PublicMessage", "");
    drain();
    EXPECT_EQ(panel->publicMessageCount(), 3);
}

TEST_F(ChatPanelsTest, TheHundredAndFirstLineStartsAFreshPage) {
    auto panel = loaded<PublicChatView>();
    // The count starts at 2, so the loop begins at 3 and its 99 posts bring the count to 101, with
    // the number in the text equal to the count.
    for (int i = 3; i <= 101; ++i) post("PublicMessage", "L" + std::to_string(i) + "<BR>");
    drain();
    EXPECT_EQ(panel->publicMessageCount(), 101);
    EXPECT_NE(panel->publicWeb()->documentHTML().find("L101<BR>"), std::string::npos);
    // With the count at 101 the next line does not join the old page. The document is rebuilt from
    // the page script and holds this line alone.
    post("PublicMessage", "fresh<BR>");
    drain();
    EXPECT_EQ(panel->publicWeb()->documentHTML(), std::string(ChatWebPanel::kChatPageScript) + "fresh<BR>");
    EXPECT_EQ(panel->publicMessageCount(), 1);  // the load's own request
}

// Checks the escaping again, this time through a real panel: quote, backslash, line feed and
// U+2028 must come out of the page's document as they were posted. The exact comparison also shows
// that the private page starts without a line of its own.
TEST_F(ChatPanelsTest, LinesArriveIntactWhateverTheyHold) {
    auto panel = loaded<PrivateChatView>();
    const std::string line = "say \"hi\" \\ there\nnext\xE2\x80\xA8line<BR>";
    post("PrivateMessage", line);
    drain();
    EXPECT_EQ(panel->privateWeb()->documentHTML(), std::string(ChatWebPanel::kChatPageScript) + line);
    const auto& scripts = panel->privateWeb()->evaluatedScripts();
    ASSERT_FALSE(scripts.empty());
    // The last script carries the line, and must do so without a raw line feed.
    EXPECT_EQ(scripts.back().find('\n'), std::string::npos);
}

// Two panels work together here: lines written by the private panel raise a counter on the public
// panel's button. Both must exist before the first post, and the button starts hidden.
TEST_F(ChatPanelsTest, TheMyMessagesButtonCountsPrivateWrites) {
    auto publicPanel = loaded<PublicChatView>();
    auto privatePanel = loaded<PrivateChatView>();
    const auto button = publicPanel->showMyMsgBtn();
    ASSERT_TRUE(button->isHidden());
    for (int i = 1; i <= 100; ++i) {
        post("PrivateMessage", "p<BR>");
        // Draining inside the loop makes the count exact at each step, so that i == 99 really
        // means 99 written lines.
        drain();
        if (i == 99) {
            EXPECT_EQ(button->titleForState(ui::ControlStates::Normal), "99");
            EXPECT_EQ(button->titleEdgeInsets().left, -68);
        }
    }
    EXPECT_FALSE(button->isHidden());
    // The number is shown up to 99; the 100th write turns the title into "99+" and changes the
    // left inset from -68 to -65 for the wider text.
    EXPECT_EQ(button->titleForState(ui::ControlStates::Normal), "99+");
    EXPECT_EQ(button->titleEdgeInsets().left, -65);
    EXPECT_EQ(button->frame().origin.x, 260);
    // A tap resets what the writes built up: the button hides and moves from x 260 to 320, the
    // right edge of the 320 wide panel, and the count returns to 0. The delegate is told once.
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(button->frame().origin.x, 320);
    EXPECT_EQ(publicPanel->myMsgCount(), 0);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"showMyMessage"});
    // Not counted while the button may not show.
    publicPanel->setShouldShowMyMsgBtn(false);
    post("PrivateMessage", "q<BR>");
    drain();
    EXPECT_TRUE(button->isHidden());
}

// Builds the panel without loaded(), because that helper drains and the load would be over. The
// line is posted while the page is still loading and must be kept until it can be written; the
// picture for an empty panel must then be gone.
TEST_F(ChatPanelsTest, TheGiftPanelWritesWhatCameDuringItsLoad) {
    auto panel = GiftInfoView::make();
    panel->setPanelFrame(ui::Rect{0, 268, 320, 300});
    post("GiftInfoMessage", "gift one<BR>");
    drain();
    EXPECT_EQ(panel->giftInfoWeb()->documentHTML(), std::string(ChatWebPanel::kChatPageScript) + "gift one<BR>");
    EXPECT_TRUE(panel->noGiftImageView()->isHidden());
}

TEST_F(ChatPanelsTest, TheLoudspeakerPageStartsAgainAtItsHundredAndFiftySecondLine) {
    auto panel = loaded<LoudSpeakerView>();
    for (int i = 1; i <= 151; ++i) post("BroadcastMessage", "b" + std::to_string(i) + "<BR>");
    drain();
    EXPECT_EQ(panel->broadcastMessageCount(), 151);
    EXPECT_NE(panel->loudWeb()->documentHTML().find("b151<BR>"), std::string::npos);
    EXPECT_EQ(panel->loudWeb()->shownText().substr(0, 4), "b1\nb");
    EXPECT_NE(panel->loudWeb()->shownText().find("\nb151\n"), std::string::npos);
    post("BroadcastMessage", "b152<BR>");
    drain();
    EXPECT_EQ(panel->broadcastMessageCount(), 1);
    EXPECT_EQ(panel->loudWeb()->shownText(), "b152\n") << "the page shows only the new line";
    EXPECT_EQ(panel->loudWeb()->documentHTML(), std::string(LoudSpeakerView::kLoudSpeakerPageScript) + "b152<BR>");
    // Its links go to the delegate's web page.
    post("BroadcastMessage", httpLink("http://example.test/a"));
    drain();
    // The page was just rebuilt and "b152" has no link, so the posted link is number 0.
    ASSERT_TRUE(panel->loudWeb()->tapLinkAtIndex(0));
    drain();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"showWeb:http://example.test/a"});
}

TEST_F(ChatPanelsTest, ThePublicPanelShowsItsNewestLineScrolledIntoView) {
    auto panel = loaded<PublicChatView>();
    for (int i = 1; i <= 30; ++i) {
        const std::string picture =
            i % 10 == 0 ? "<IMG SRC='systemPrompt.png' HEIGHT='24px' style=\"vertical-align:middle;\"/>" : "";
        const platform::Value entry = roomtest::person(5);
        post("PublicMessage", picture +
                                  MessageUtil::formatUser2HtmlUserIdUserName(&entry, "20" + std::to_string(i),
                                                                             "用户" + std::to_string(i)) +
                                  "<font color=\"#333333\">说：第" + std::to_string(i) +
                                  "行，欢迎来到直播间，今天的节目马上开始</font><BR>");
    }
    drain();
    // Gives the scroll to the end its time; the offsets below are those after it.
    advance(0.2);
    const auto& web = panel->publicWeb();
    const std::string shown = web->shownText();
    EXPECT_NE(shown.find("第30行"), std::string::npos);
    EXPECT_EQ(shown.find("function"), std::string::npos) << "no script text";
    EXPECT_EQ(shown.find("Onwrite"), std::string::npos);
    // The page's real height is the scroll content; the panel shows its end.
    const double height = web->page().height();
    // A lower bound that shows the lines were really laid out: 30 lines at more than 19 points on
    // average, so over 570 in total.
    EXPECT_GT(height, 30 * 19);
    EXPECT_DOUBLE_EQ(web->scrollView()->contentSize().height, height);
    // The end of the page lies at its height less the panel's 300, rounded down to a whole point.
    // A page 700.5 high would be scrolled to 400.
    EXPECT_DOUBLE_EQ(web->scrollView()->contentOffset().y, std::floor(height - 300));
    const auto last = web->page().frameOfText("第30行");
    ASSERT_TRUE(last);
    // frameOfText() answers in page coordinates; taking off the scroll offset gives the position
    // inside the panel. The line must lie between 200 and 300, near the bottom and not merely
    // somewhere in view.
    const double shownAt = last->origin.y - web->scrollView()->contentOffset().y;
    EXPECT_GT(shownAt, 200);
    EXPECT_LT(shownAt + last->size.height, 300);
    // A picture of the panel is written when this variable names a directory; the checks do not
    // depend on it.
    if (const char* shots = std::getenv("CORVINA_SHOTS"))
        ui::UiTesting::writePng(std::filesystem::path(shots) / "panel.png", panel->view());
}

namespace {

// Line `i` of a busy public panel: chat lines with a name link, now and then a gift line with its
// picture or a world prop's two lines with the sender's words and the send time.
std::string busyLine(int i) {
    const std::string n = std::to_string(i);
    const platform::Value entry = roomtest::person(5);
    if (i % 9 == 4)
        return "<SPAN><font style=\"color:#808080;font-size:12px;\">演示用户</font><font "
               "style=\"color:#bdc2ca;font-size:12px;\"> 送给 </font></SPAN><font "
               "style=\"color:#808080;font-size:12px;\">主播小美</font> <font style=\"color:#333333; font-size:12px; "
               "\">鲜花</font><IMG SRC='systemPrompt.png' HEIGHT='30px'/><font "
               "style=\"color:#333333;font-size:12px;\">第" +
               n + "束</font><BR>";
    if (i % 9 == 8)
        return "<SPAN><font style=\"color:#808080;font-size:12px;\">[Vemora]演示用户(10086)</font><font "
               "style=\"color:#bdc2ca;font-size:12px;\"> 送给 </font></SPAN><font "
               "style=\"color:#808080;font-size:12px;\">[Vemora]张三(2002)</font> <font style=\"color:#333333; "
               "font-size:12px; \">一枚巡航导弹</font></font><span "
               "onClick=\"touchHttp('openOrCloseWorldPropsAnimation')\">"
               "<font style=\"color:#197fef;font-size:12px;\"><u>打开/关闭动画</u></font></span><BR><font "
               "style=\"color:#ff0000; font-size:12px; \">赠言：接招吧" +
               n + " 20:15:02</font><BR>";
    return MessageUtil::formatUser2HtmlUserIdUserName(&entry, "20" + n, "用户" + n) + "<font color=\"#333333\">说：第" +
           n + "行，欢迎来到直播间，今天的节目马上开始</font><BR>";
}

// Where the page's text `marker` shows in the panel's web view: its top and bottom (view points).
std::pair<double, double> shownSpan(ui::WebView& web, const std::string& marker) {
    const auto frame = web.page().frameOfText(marker);
    if (!frame) return {-1, -1};
    const double top = frame->origin.y - web.scrollView()->contentOffset().y;
    return {top, top + frame->size.height};
}

}  // namespace

TEST_F(ChatPanelsTest, APanelOf150LinesShowsItsLastLineWholeInsideIt) {
    auto panel = loaded<PublicChatView>();
    const auto& web = panel->publicWeb();
    // The marker of line i: its last piece of text.
    const auto marker = [](int i) {
        return i % 9 == 4   ? "第" + std::to_string(i) + "束"
               : i % 9 == 8 ? "接招吧" + std::to_string(i) + " 20:15:02"
                            : "第" + std::to_string(i) + "行";
    };
    for (int i = 1; i <= 150; ++i) {
        post("PublicMessage", busyLine(i));
        // Checked at once (the panel follows its end as it writes) and after its scroll, at the
        // start, around the page's rebuild after the 101st line, after gift and prop lines and
        // at the end.
        if (i != 3 && i != 8 && i != 13 && i != 26 && i != 98 && i != 99 && i != 100 && i != 104 && i != 150) continue;
        drain();
        // The first pass looks before time moves on, the second after the scroll. The line must be
        // whole inside the panel both times.
        for (const bool scrolled : {false, true}) {
            if (scrolled) advance(0.2);
            const auto [top, bottom] = shownSpan(*web, marker(i));
            EXPECT_GE(top, 0) << "line " << i << (scrolled ? " after the scroll" : " at once");
            EXPECT_LE(bottom, 300) << "line " << i << (scrolled ? " after the scroll" : " at once");
        }
    }
    EXPECT_LT(panel->publicMessageCount(), 101) << "the page was rebuilt once";
    EXPECT_EQ(web->page().frameOfText("第1行"), std::nullopt);
    if (const char* shots = std::getenv("CORVINA_SHOTS"))
        ui::UiTesting::writePng(std::filesystem::path(shots) / "panel-150.png", panel->view());
}

// Nothing is drained or advanced after a change of frame or cover, so the panel has to correct its
// scroll position within the call itself. 41 lines stay under the limit, which keeps the
// logging-in line on the page for the check at the top.
TEST_F(ChatPanelsTest, APanelKeepsItsNewestLineInViewWhenItsFrameChangesAndUnderABar) {
    auto panel = loaded<PublicChatView>();
    const auto& web = panel->publicWeb();
    for (int i = 1; i <= 41; ++i) post("PublicMessage", busyLine(i));
    drain();
    advance(0.2);
    // The panels shortened above a raised input bar, and back.
    for (const double height : {222.0, 300.0}) {
        panel->setPanelFrame(ui::Rect{0, 268, 320, height});
        const auto [top, bottom] = shownSpan(*web, "第41行");
        EXPECT_GE(top, 0) << height;
        EXPECT_LE(bottom, height) << height;
    }
    // A bar over the page's top: the page reaches its first line below the bar, and the newest
    // line is still shown at the bottom.
    panel->setCoveredTop(27);
    EXPECT_LE(shownSpan(*web, "第41行").second, 300);
    // Scrolls as far up as the page goes. With 27 points covered, the first line must then start
    // at 27 or lower; without the cover the same position must become offset 0.
    web->scrollView()->setContentOffset(web->scrollView()->minimumContentOffset());
    EXPECT_GE(shownSpan(*web, "正在登录房间").first, 27) << "the first line below the bar";
    panel->setCoveredTop(0);
    EXPECT_DOUBLE_EQ(web->scrollView()->contentOffset().y, 0) << "the page's top at the panel's top again";
}

TEST_F(ChatPanelsTest, AUserLinkOnThePublicPanelChoosesThePersonLater) {
    auto panel = loaded<PublicChatView>();
    post("PublicMessage", userLink("2002", "张三"));
    drain();
    // The name as the page shows it: a tap there runs the line's onclick handler.
    const auto& web = panel->publicWeb();
    const auto name = web->page().frameOfText("张三");
    ASSERT_TRUE(name);
    // The tap is given in view coordinates, so the scroll offset is taken off the text's page
    // position.
    ASSERT_TRUE(ui::UiTesting::tapAt(web, {name->midX(), name->midY() - web->scrollView()->contentOffset().y}));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"publicName"});
    EXPECT_TRUE(person.empty());
    advance(0.19);
    EXPECT_TRUE(person.empty());
    advance(0.01);
    EXPECT_EQ(person, (std::vector<std::string>{"UpdateSelectPersonChatTool=2002", "UpdateSelectPersonGift=2002",
                                                "UpdateSelectPersonColourBar=2002", "UpdatePeopleNameArray=2002"}));
}

// The private and gift panels send the notifications within the tap, with the colour bar first,
// where the public panel waits and starts with the chat tool. No time is advanced here, so a delay
// would fail the test.
TEST_F(ChatPanelsTest, AUserLinkOnTheOtherPanelsChoosesThePersonAtOnce) {
    const std::vector<std::string> order = {"UpdateSelectPersonColourBar=2003", "UpdateSelectPersonChatTool=2003",
                                            "UpdateSelectPersonGift=2003", "UpdatePeopleNameArray=2003"};
    auto privatePanel = loaded<PrivateChatView>();
    post("PrivateMessage", userLink("2003", "李四"));
    drain();
    ASSERT_TRUE(privatePanel->privateWeb()->tapLinkAtIndex(0));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"privateName"});
    EXPECT_EQ(person, order);

    delegate->calls.clear();
    person.clear();
    auto giftPanel = loaded<GiftInfoView>();
    post("GiftInfoMessage", userLink("2003", "李四"));
    drain();
    ASSERT_TRUE(giftPanel->giftInfoWeb()->tapLinkAtIndex(0));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"giftName"});
    EXPECT_EQ(person, order);
}

TEST_F(ChatPanelsTest, AddressLinksGoWhereTheirPanelSends) {
    // The panel field holds the notification name that feeds the panel, not a class name; the loop
    // picks the web view from it.
    struct Case {
        const char* panel;
        std::string target;
        std::string call;  // the delegate's call, "" for none
    };
    // The same kind of address ends differently by panel: one with "Alipay" becomes a recharge on
    // the public panel but a plain web page on the private one, and on the gift panel an http
    // address is a recharge.
    const std::vector<Case> cases = {
        {"GiftInfoMessage", "http://pay.test/card", "recharge:http://pay.test/card"},
        {"GiftInfoMessage", "openOrCloseWorldPropsAnimation", "animationSwitch"},
        {"PublicMessage", "showreportview", "showReportView"},
        {"PublicMessage", "openOrCloseWorldPropsAnimation", "animationSwitch"},
        {"PublicMessage", "http://a.test/Alipay?x=1", "recharge:http://a.test/Alipay?x=1"},
        {"PublicMessage", "http://a.test/jieshao.html", ""},
        {"PublicMessage", "http://a.test/page", "showWeb:http://a.test/page"},
        {"PrivateMessage", "http://a.test/Alipay", "showWeb:http://a.test/Alipay"},
    };
    auto publicPanel = loaded<PublicChatView>();
    auto privatePanel = loaded<PrivateChatView>();
    auto giftPanel = loaded<GiftInfoView>();
    for (const Case& c : cases) {
        delegate->calls.clear();
        post(c.panel, httpLink(c.target));
        drain();
        const auto& web = std::string(c.panel) == "PublicMessage"    ? publicPanel->publicWeb()
                          : std::string(c.panel) == "PrivateMessage" ? privatePanel->privateWeb()
                                                                     : giftPanel->giftInfoWeb();
        const auto links = web->links();
        ASSERT_FALSE(links.empty());
        const std::string before = web->documentHTML();
        // The pages keep the links of earlier cases, so the one just posted is the last. The HTML
        // is taken before the tap to show that the page did not move on.
        ASSERT_TRUE(web->tapLinkAtIndex(links.size() - 1));
        drain();
        EXPECT_EQ(delegate->calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call})
            << c.target;
        EXPECT_EQ(web->documentHTML(), before) << "the load is cancelled: " << c.target;
    }
}

// A pay link goes to the application's URL opening instead of the delegate, with its percent
// escapes decoded: %E4%B8%AD is the UTF-8 form of 中.
TEST_F(ChatPanelsTest, APayLinkOpensTheDecodedAddress) {
    auto panel = loaded<PublicChatView>();
    post("PublicMessage", httpLink("http://pay.test/mobilepay/paystr?a=%E4%B8%AD"));
    drain();
    ASSERT_TRUE(panel->publicWeb()->tapLinkAtIndex(0));
    ASSERT_FALSE(ui::Application::sharedApplication().openedURLs().empty());
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs().back(), "http://pay.test/mobilepay/paystr?a=中");
    EXPECT_TRUE(delegate->calls.empty());
    // Nothing here opens it: one alert says so, with the address.
    const auto told = ui::UiTesting::findByClass("AlertView");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::AlertView>(told[0])->message(),
              "没有可以打开这个地址的浏览器：http://pay.test/mobilepay/paystr?a=中");
}

// The quick menu's start button lies over the bottom of a panel that reaches the screen's bottom:
// the newest line shows above it, after the next lines' scroll too; a panel above the raised
// input bar (the button under the bar) has its newest line at its bottom, with no gap.
TEST_F(ChatPanelsTest, TheNewestLineShowsAboveAButtonOverThePanelsBottom) {
    auto panel = loaded<PublicChatView>();
    const auto& web = panel->publicWeb();
    panel->setPanelFrame(ui::Rect{0, 268, 320, 300});
    for (int i = 1; i <= 30; ++i) post("PublicMessage", busyLine(i));
    drain();
    advance(0.2);
    // 60 covered points leave 300 - 60 = 240 for the lines, which is the limit in the checks that
    // follow. The first one comes without a drain, so the call itself must move the page.
    panel->setCoveredBottom(60);
    EXPECT_LE(shownSpan(*web, "第30行").second, 240) << "at once";
    for (int i = 31; i <= 41; ++i) post("PublicMessage", busyLine(i));
    drain();
    for (const bool scrolled : {false, true}) {
        if (scrolled) advance(0.2);
        const auto [top, bottom] = shownSpan(*web, "第41行");
        EXPECT_GE(top, 0) << (scrolled ? "after the scroll" : "at once");
        EXPECT_LE(bottom, 240) << (scrolled ? "after the scroll" : "at once");
    }
    // The cover is not set again. The panel's end moves up by 78, more than the 60 the button
    // takes, so nothing is covered any more. Still keeping the 60 free would put the line at 162
    // or higher, which the lower bound of 182 rules out.
    panel->setPanelFrame(ui::Rect{0, 268, 320, 222});
    const auto [top, bottom] = shownSpan(*web, "第41行");
    EXPECT_LE(bottom, 222);
    EXPECT_GT(bottom, 222 - 40) << "no room left for the button above the input bar";
    // Back at full height the button covers the bottom again, and the earlier 60 must apply
    // without a new call.
    panel->setPanelFrame(ui::Rect{0, 268, 320, 300});
    EXPECT_LE(shownSpan(*web, "第41行").second, 240);
}
