// The feedback conversation and the plain feedback form against the recording feedback
// client: greetings and thread, the automatic fetch, what a post carries, the contact fields
// and the missing application key.

#include "core/session/UserStatus.h"
#include "personal/PersonalScreens.h"
#include "personal/PersonalSettingsKeys.h"
#include "personal/feedback/FeedBack.h"
#include "personal/feedback/FeedbackThreadViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/FeedbackClient.h"
#include "platform/services/ServiceScript.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/text/Keyboard.h"
#include "shell/AppKeys.h"
#include "shell/IFeedbackThreadViewController.h"
#include "shell/ScreenTestSupport.h"

#include <optional>
#include <string>

using namespace platform::ui;
using platform::Value;
using platform::services::FeedbackClient;
using platform::services::ServiceScript;

namespace {

Value reply(const std::string& type, const std::string& content) {
    return Value::dictionary(
        {{"type", Value(type)}, {"content", Value(content)}, {"datetime", Value("2026-12-12 10:00:00")}});
}

// Enough long replies to fill more than the table's height.
Value longThread() {
    Value thread = Value::array();
    for (int i = 0; i < 8; ++i) thread.append(reply(i % 2 ? "dev_reply" : "user", std::string(120, 'x')));
    return thread;
}

}  // namespace

class FeedbackTest : public ScreenTest {
protected:
    FeedbackTest() {
        FeedbackClient::sharedInstance().reset();
        PersonalScreens::registerScreens();
    }
    ~FeedbackTest() override { FeedbackClient::sharedInstance().reset(); }

    static ServiceScript& script() { return ServiceScript::shared(); }

    // Presented as the side menu does: made by name, given the key, in a navigation controller.
    std::shared_ptr<FeedbackThreadViewController> present(const std::string& key = kFeedbackAppKey) {
        auto screen = ScreenRegistry::makeViewController("FeedbackThreadViewController");
        auto feedback = std::dynamic_pointer_cast<IFeedbackThreadViewController>(screen);
        if (!feedback) return nullptr;
        feedback->setAppkey(key);
        showInNavigation(screen);
        drain();
        return std::dynamic_pointer_cast<FeedbackThreadViewController>(screen);
    }
    static std::string rowText(const std::shared_ptr<FeedbackThreadViewController>& screen, int row) {
        auto cell =
            screen->tableViewCellForRowAtIndexPath(*screen->mTableView(), IndexPath::indexPathForRowInSection(row, 0));
        return cell->textLabel()->text();
    }
    static std::string rowKind(const std::shared_ptr<FeedbackThreadViewController>& screen, int row) {
        auto cell =
            screen->tableViewCellForRowAtIndexPath(*screen->mTableView(), IndexPath::indexPathForRowInSection(row, 0));
        return cell->reuseIdentifier();
    }
    static int rows(const std::shared_ptr<FeedbackThreadViewController>& screen) {
        return screen->tableViewNumberOfRowsInSection(*screen->mTableView(), 0);
    }
    static std::vector<platform::services::ServiceCall> posts() { return script().calls("feedback", "post"); }
};

TEST_F(FeedbackTest, GreetingsFirstThenTheThreadWithoutScrolling) {
    script().push("feedback", "get", longThread());
    auto screen = present();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->navigationItem().title(), "用户反馈");
    EXPECT_EQ(screen->supportedInterfaceOrientations(), InterfaceOrientationMask::Portrait);
    EXPECT_TRUE(screen->prefersStatusBarHidden());
    EXPECT_EQ(script().calls("feedback", "get").size(), 1u);
    EXPECT_TRUE(screen->isReloading());
    EXPECT_EQ(screen->refreshHeaderView()->state(), RefreshTableHeaderView::State::Loading);

    ASSERT_EQ(rows(screen), 10);
    EXPECT_EQ(rowText(screen, 0), FeedbackThreadViewController::kGreeting1);
    EXPECT_EQ(rowText(screen, 1), FeedbackThreadViewController::kGreeting2);
    EXPECT_EQ(rowKind(screen, 0), FeedbackThreadViewController::kLeftCellId);
    EXPECT_EQ(rowKind(screen, 2), FeedbackThreadViewController::kRightCellId);
    EXPECT_EQ(rowKind(screen, 3), FeedbackThreadViewController::kLeftCellId);
    EXPECT_FALSE(screen->shouldScrollToBottom());

    advance(FeedbackThreadViewController::kLoadingEndDelay);
    drain();
    EXPECT_FALSE(screen->isReloading());
    EXPECT_EQ(screen->refreshHeaderView()->state(), RefreshTableHeaderView::State::Normal);
    EXPECT_LE(screen->mTableView()->contentOffset().y, 0);
    // A row's height is its text wrapped at 226 points in the 14-point font, plus 60.
    EXPECT_EQ(
        screen->tableViewHeightForRowAtIndexPath(*screen->mTableView(), IndexPath::indexPathForRowInSection(2, 0)),
        FeedbackThreadViewController::rowHeightForContent(std::string(120, 'x')));
    EXPECT_GT(FeedbackThreadViewController::rowHeightForContent(std::string(120, 'x')),
              FeedbackThreadViewController::rowHeightForContent("x"));
    EXPECT_GE(FeedbackThreadViewController::rowHeightForContent("x"), 60);
}

// Back from the plain form (写反馈), which took the client's answers for itself, the thread's
// fetch ends its loading again: its header stayed at "加载中" for good.
TEST_F(FeedbackTest, BackFromTheFormTheFetchEndsItsLoading) {
    auto screen = present();
    ASSERT_NE(screen, nullptr);
    advance(FeedbackThreadViewController::kLoadingEndDelay);
    drain();
    ASSERT_FALSE(screen->isReloading());
    auto navigation = screen->navigationController();
    ASSERT_TRUE(navigation);
    UiTesting::tap(screen->navigationItem().rightBarButtonItem()->customView());
    drain();
    ASSERT_TRUE(std::dynamic_pointer_cast<FeedBack>(navigation->topViewController()));
    navigation->popViewControllerAnimated(false);
    drain();
    EXPECT_EQ(script().calls("feedback", "get").size(), 2u);
    advance(FeedbackThreadViewController::kLoadingEndDelay);
    drain();
    EXPECT_FALSE(screen->isReloading());
    EXPECT_EQ(screen->refreshHeaderView()->state(), RefreshTableHeaderView::State::Normal);
}

TEST_F(FeedbackTest, PostCarriesContactAndRemark) {
    struct Case {
        std::optional<std::string> userid;
        Value remark;
    };
    const std::vector<Case> cases = {{"1234", Value::dictionary({{"用户id", Value("1234")}})},
                                     {std::nullopt, Value::dictionary()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userid.value_or("no user"));
        script().clearCalls();
        platform::UserDefaults::standard().removeObjectForKey(settings::kSaveUMQQNumber);
        UserStatus::getGlobalUserStatus()->setUserid(c.userid);
        script().push("feedback", "get", longThread());
        auto screen = present();
        advance(FeedbackThreadViewController::kLoadingEndDelay);
        drain();

        EXPECT_TRUE(screen->QQNumberTextField()->insertText("123"));
        screen->mTextField()->setText("你好");
        script().push("feedback", "post", Value::dictionary());
        script().push("feedback", "get", Value::array({reply("dev_reply", "收到")}));
        UiTesting::tap(screen->sendButton());
        drain();
        ASSERT_EQ(posts().size(), 1u);
        const Value sent = posts()[0].arguments;
        EXPECT_EQ(sent["content"].string(), "你好");
        EXPECT_EQ(sent["contact"].toJson(), Value::dictionary({{"QQ", Value("123")}, {"电话", Value("")}}).toJson());
        EXPECT_EQ(sent["remark"].toJson(), c.remark.toJson());
        // Success: the field clears, the replies are fetched and the table shows the last row.
        EXPECT_EQ(screen->mTextField()->text(), "");
        EXPECT_EQ(script().calls("feedback", "get").size(), 2u);
        EXPECT_EQ(rows(screen), 2 + 8 + 2);  // greetings, the thread, the message and the reply
        EXPECT_EQ(rowText(screen, rows(screen) - 1), "收到");
        EXPECT_GT(screen->mTableView()->contentOffset().y, 0);
        FeedbackClient::sharedInstance().reset();
    }
}

// A failed post keeps the message and says it did not go: why, where the service is not there.
TEST_F(FeedbackTest, FailedPostKeepsTheMessageAndSaysSo) {
    auto screen = present();
    struct Case {
        std::optional<std::string> error;  // none: no service answers
        const char* says;
    };
    const Case cases[] = {{"offline", FeedbackThreadViewController::kNotSent},
                          {std::nullopt, FeedbackThreadViewController::kNoFeedbackService}};
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        screen->mTextField()->setText("留着");
        if (c.error) script().push("feedback", "post", Value::dictionary({{"error", Value(*c.error)}}));
        UiTesting::tap(screen->sendButton());
        drain();
        EXPECT_EQ(posts().size(), ++sent);
        EXPECT_EQ(screen->mTextField()->text(), "留着");
        EXPECT_EQ(script().calls("feedback", "get").size(), 1u);  // only the automatic one
        const auto alerts = UiTesting::findByClass("AlertView");
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(std::dynamic_pointer_cast<AlertView>(alerts[0])->message(), c.says);
        ASSERT_TRUE(UiTesting::tapAlertButton(0));
    }

    // An empty message sends nothing.
    screen->mTextField()->setText("");
    UiTesting::tap(screen->sendButton());
    drain();
    EXPECT_EQ(posts().size(), 2u);
    EXPECT_TRUE(UiTesting::findByClass("AlertView").empty());
}

TEST_F(FeedbackTest, ContactFieldsTakeDigitsOnlyAndReturnSends) {
    auto screen = present();
    auto phone = screen->phoneNumberTextField();
    EXPECT_FALSE(phone->replaceText({0, 0}, "138ab"));
    EXPECT_EQ(phone->text(), "");
    EXPECT_TRUE(phone->replaceText({0, 0}, "13800"));
    EXPECT_TRUE(phone->insertText("1"));
    EXPECT_EQ(phone->text(), "138001");
    // The message field takes anything.
    EXPECT_TRUE(screen->mTextField()->insertText("ok 好"));

    script().push("feedback", "post", Value::dictionary({{"error", Value("later")}}));
    screen->QQNumberTextField()->becomeFirstResponder();
    screen->QQNumberTextField()->pressReturn();
    drain();
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_EQ(posts()[0].arguments["content"].string(), "ok 好");
    EXPECT_EQ(posts()[0].arguments["contact"]["电话"].string(), "138001");

    // The numbers come back on the next presentation.
    screen->dismissViewControllerAnimatedCompletion(false);
    auto again = present();
    EXPECT_EQ(again->phoneNumberTextField()->text(), "138001");
    EXPECT_EQ(again->QQNumberTextField()->text(), "");
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(settings::kSaveUMPhoneNumber).stringValue(), "138001");
}

TEST_F(FeedbackTest, MissingApplicationKeyShowsTheAlertAndNoGreetings) {
    auto screen = present("");
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    EXPECT_FALSE(script().wasCalled("feedback", "setAppkey"));
    EXPECT_EQ(rowText(screen, 0), "");
    EXPECT_EQ(rowText(screen, 1), "");
}

// Under the side menu's opaque black bar the thread begins right below the bar (the screen's
// view already does) and ends at the bottom bar.
// The thread fills the view between the navigation bar and the input bar, which ends at the
// bottom of the window (the view is loaded at the screen's height and fitted below the bar).
TEST_F(FeedbackTest, TheThreadBeginsRightBelowAnOpaqueBarAndTheInputBarEndsAtTheBottom) {
    auto screen = FeedbackThreadViewController::make();
    screen->setAppkey(kFeedbackAppKey);
    auto navigation = platform::ui::NavigationController::initWithRootViewController(screen);
    navigation->navigationBar()->setBarStyle(1);
    navigation->navigationBar()->setTranslucent(false);
    show(navigation);
    drain();
    window->layoutIfNeeded();
    const Rect bar = navigation->navigationBar()->frame();
    const auto& table = screen->mTableView();
    const Rect shown = table->superview()->convertRectToView(table->frame(), window.get());
    EXPECT_EQ(shown.origin.y, bar.origin.y + bar.size.height);
    EXPECT_EQ(table->frame().origin.y + table->frame().size.height, screen->mToolBar()->frame().origin.y);
    const auto& input = screen->mToolBar();
    const Rect inputShown = input->superview()->convertRectToView(input->frame(), window.get());
    EXPECT_EQ(inputShown.origin.y + inputShown.size.height, window->bounds().size.height);
}

TEST_F(FeedbackTest, KeyboardMovesTheBarAndTheTable) {
    auto screen = present();
    const Rect bar = screen->mToolBar()->frame();
    const double tableHeight = screen->mTableView()->frame().size.height;
    screen->mTextField()->becomeFirstResponder();
    drain();
    EXPECT_EQ(screen->mToolBar()->frame().origin.y,
              screen->view()->bounds().size.height - Keyboard::kHeight - bar.size.height);
    EXPECT_EQ(screen->mTableView()->frame().size.height, tableHeight - Keyboard::kHeight);
    screen->mTextField()->resignFirstResponder();
    drain();
    EXPECT_EQ(screen->mToolBar()->frame(), bar);
    EXPECT_EQ(screen->mTableView()->frame().size.height, tableHeight);
}

TEST_F(FeedbackTest, PlainFormPostsFixedValuesAndReturnEndsEditing) {
    auto form = std::dynamic_pointer_cast<FeedBack>(ScreenRegistry::makeViewController("FeedBack"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(FeedbackClient::sharedInstance().appKey(), kFeedbackAppKey);
    showInNavigation(form);
    drain();
    EXPECT_EQ(form->navigationItem().title(), "反馈意见");
    EXPECT_EQ(form->feedTextView()->cornerRadius(), 6);
    // The text view shows as a white box on the page.
    EXPECT_EQ(form->feedTextView()->backgroundColor(), Color::whiteColor());
    EXPECT_NE(form->view()->backgroundColor(), Color::whiteColor());

    const Rect rest = form->view()->frame();
    form->feedTextView()->becomeFirstResponder();
    EXPECT_TRUE(form->feedTextView()->insertText("太卡了"));
    EXPECT_FALSE(form->feedTextView()->insertText("\n"));
    EXPECT_FALSE(form->feedTextView()->isEditing());
    EXPECT_EQ(form->view()->frame(), rest);  // back where it rests, below the bar
    // The bar's send button is there to be tapped.
    auto send = std::dynamic_pointer_cast<Button>(form->navigationItem().rightBarButtonItem()->customView());
    ASSERT_TRUE(send);
    EXPECT_EQ(send->titleForState(ControlStates::Normal), "发送");
    EXPECT_TRUE(UiTesting::tap(send));
    drain();
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_EQ(
        posts()[0].arguments,
        Value::dictionary({{"content", Value("太卡了")}, {"age_group", Value("2")}, {"gender", Value("female")}}));
    // No service answers here: the form says the text did not go, and keeps it.
    const auto alerts = UiTesting::findByClass("AlertView");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<AlertView>(alerts[0])->message(),
              FeedbackThreadViewController::kNoFeedbackService);
    EXPECT_EQ(form->feedTextView()->text(), "太卡了");
}

// The form moves up by what the keyboard really covers of the text view, and back where it rests
// (below the bar, down to the screen's foot) when Return or hiding the keyboard ends editing; a
// desktop's keyboard, which takes no room, moves nothing.
TEST_F(FeedbackTest, PlainFormMovesOnlyByWhatTheKeyboardCovers) {
    struct PhoneKeyboardAfter {
        ~PhoneKeyboardAfter() { Keyboard::setHardware(false); }
    } phoneKeyboardAfter;
    auto form = std::dynamic_pointer_cast<FeedBack>(ScreenRegistry::makeViewController("FeedBack"));
    ASSERT_NE(form, nullptr);
    auto nav = showInNavigation(form);
    nav->navigationBar()->setTranslucent(false);  // as the feedback screens' bar is
    drain();
    const Rect rest = form->view()->frame();
    ASSERT_GT(rest.origin.y, 0);  // below the bar
    Rect low = form->feedTextView()->frame();
    low.origin.y = 300;  // low enough for the phone's keyboard to cover
    form->feedTextView()->setFrame(low);
    const double covered = 300 + FeedBack::kTextViewReach - (rest.size.height - Keyboard::kHeight);
    struct Case {
        const char* name;
        bool hardware, byReturn;
        double rise;
    };
    for (const Case& c :
         {Case{"phone keyboard, Return", false, true, covered}, Case{"phone keyboard, hidden", false, false, covered},
          Case{"desktop keyboard, Return", true, true, 0}}) {
        SCOPED_TRACE(c.name);
        Keyboard::setHardware(c.hardware);
        ASSERT_TRUE(form->feedTextView()->becomeFirstResponder());
        EXPECT_EQ(form->view()->frame().origin.y, rest.origin.y - c.rise);
        if (c.byReturn)
            EXPECT_FALSE(form->feedTextView()->insertText("\n"));
        else
            form->hideKeyBoard();
        advance(0.3);
        EXPECT_FALSE(form->feedTextView()->isEditing());
        EXPECT_EQ(form->view()->frame(), rest);
    }
}
