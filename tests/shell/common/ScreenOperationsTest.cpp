// The operations every screen shares: bar buttons, the title, the progress indicator, the
// agreement, the level-up animation, the bar-button margin and the navigation-bar look.
#include "shell/ScreenTestSupport.h"

#include "platform/foundation/Log.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/common/ColorHex.h"
#include "shell/common/NavigationItemMargin.h"
#include "shell/common/ViewControllerCustom.h"

#include <thread>

using namespace platform::ui;

namespace {

// Exercises the free functions that act on whatever screen is passed to them, using a plain view
// controller that each test gets afresh. The tests call a function and then read the result from
// the view tree, the navigation item, the window, the stored defaults or the top alert. Functions
// that need a navigation controller or a window get one first through the fixture's show helpers.
// Where the look depends on the system version, the version has to be set before the call, since
// the functions choose by it.
struct ScreenOperationsTest : ScreenTest {
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();

    // Looks at direct subviews only and goes by the tag alone. A view of another kind with the
    // same tag is thus found too, which the last part of the indicator test uses.
    std::vector<std::shared_ptr<View>> indicatorsIn(const std::shared_ptr<View>& view) {
        std::vector<std::shared_ptr<View>> found;
        for (const auto& v : view->subviews())
            if (v->tag() == custom::kProgressViewTag) found.push_back(v);
        return found;
    }
};

}  // namespace

// Runs the four button makers, which share one signature, through a single loop. Size, image and
// font differ between them; the white title, the bordered style and the passing on of a press are
// common to all.
TEST_F(ScreenOperationsTest, BarButtonStyles) {
    using Maker = std::shared_ptr<BarButtonItem> (*)(ViewController&, const std::string&, const std::shared_ptr<void>&,
                                                     custom::Action);
    struct Case {
        const char* name;
        Maker make;
        std::string title;
        Size size;
        std::string background;  // empty: none
        double fontSize;
    };
    // The login button's width follows its title. Five Chinese characters give 5 × 13 + 10 = 75,
    // and twelve Latin letters, counted at half width, give 12 × 6.5 + 10 = 88. The two-character
    // title would come to 36 but is expected at 49.
    const std::vector<Case> cases = {
        {"back", custom::leftBarItemSyleButtonWithTitleTargetAction, "返回", {44, 44}, "back.png", 13},
        {"login, short title", custom::leftLoginSyleButtonWithTitleTargetAction, "登录", {49, 30}, "btn_title.png", 13},
        // Five characters of 13 points each, plus 10.
        {"login, five characters",
         custom::leftLoginSyleButtonWithTitleTargetAction,
         "切换新帐号",
         {75, 30},
         "btn_title.png",
         13},
        {"login, latin",
         custom::leftLoginSyleButtonWithTitleTargetAction,
         "Register now",
         {12 * 6.5 + 10, 30},
         "btn_title.png",
         13},
        {"search", custom::rightBarItemStyleButtonWithTitleTargetAction, "搜索", {44, 44}, "nav_search.png", 13},
        {"plain with icon", custom::rightNormalBarItemStyleButtonWithTitleTargetAction, "在线", {43, 44}, "", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int pressed = 0;
        auto item = c.make(*screen, c.title, nullptr, [&](const auto&) { ++pressed; });
        ASSERT_TRUE(item);
        EXPECT_EQ(item->style(), BarButtonItem::Style::Bordered);
        auto button = std::dynamic_pointer_cast<Button>(item->customView());
        ASSERT_TRUE(button);
        EXPECT_DOUBLE_EQ(button->frame().width(), c.size.width);
        EXPECT_DOUBLE_EQ(button->frame().height(), c.size.height);
        EXPECT_EQ(button->titleForState(ControlStates::Normal), c.title);
        EXPECT_EQ(button->titleLabel()->font().pointSize(), c.fontSize);
        const auto background = button->backgroundImageForState(ControlStates::Normal);
        // A button without a background image reads as an empty name, matching the empty entry in
        // the table.
        EXPECT_EQ(background ? background->name() : "", c.background);
        EXPECT_EQ(button->titleColorForState(ControlStates::Normal), Color::whiteColor());
        // The press is sent to the inner button, not to the bar item, as a finger would do it. The
        // target is null, so the action has to work without one.
        button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
        EXPECT_EQ(pressed, 1);
    }
    auto login = std::dynamic_pointer_cast<Button>(
        custom::leftLoginSyleButtonWithTitleTargetAction(*screen, "登录", nullptr, nullptr)->customView());
    // The caps keep the image's ends from being stretched when a long title widens the button.
    EXPECT_EQ(login->backgroundImageForState(ControlStates::Normal)->capInsets().left, 5);
    auto plain = std::dynamic_pointer_cast<Button>(
        custom::rightNormalBarItemStyleButtonWithTitleTargetAction(*screen, "在线", nullptr, nullptr)->customView());
    std::shared_ptr<ImageView> icon;
    // Picked by image name, because a button may have other subviews besides the icon, such as its
    // title label.
    for (const auto& v : plain->subviews())
        if (auto iv = std::dynamic_pointer_cast<ImageView>(v);
            iv && iv->image() && iv->image()->name() == "online_btn.png")
            icon = iv;
    ASSERT_TRUE(icon);
    // The icon starts 20 points left of the button, so it covers only the first 24 of the button's
    // 43 points and leaves the rest to the title.
    EXPECT_EQ(icon->frame(), Rect(-20, 0, 44, 44));
}

// Indicators are not merged: two calls add two, and each removal takes one away, so every add
// needs its own remove.
TEST_F(ScreenOperationsTest, ProgressIndicatorOverTheScreen) {
    auto view = screen->view();
    custom::addProgressingViewWithMessage(*screen, "正在加载");
    custom::addProgressingViewWithMessage(*screen, "正在加载");
    auto indicators = indicatorsIn(view);
    ASSERT_EQ(indicators.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ProgressHUD>(indicators[0]));
    // As large as the view but moved up by 50 points, unlike the one over the navigation view,
    // which fills its view exactly.
    EXPECT_EQ(indicators[0]->frame(), Rect(0, -50, view->bounds().width(), view->bounds().height()));
    EXPECT_EQ(std::dynamic_pointer_cast<ProgressHUD>(indicators[0])->labelText(), "正在加载");
    custom::removeProgressingView(*screen);
    EXPECT_EQ(indicatorsIn(view).size(), 1u);
    custom::removeProgressingView(*screen);
    custom::removeProgressingView(*screen);  // nothing left: harmless
    EXPECT_TRUE(indicatorsIn(view).empty());

    // Another kind of view carrying the tag blocks the indicator, and is not removed for one.
    auto label = Label::make();
    label->setTag(custom::kProgressViewTag);
    view->addSubview(label);
    // Neither call may change anything here: the add finds the tag taken, and the remove finds a
    // view that is no indicator. The label alone is left.
    custom::addProgressingViewWithMessage(*screen, "x");
    custom::removeProgressingView(*screen);
    EXPECT_EQ(indicatorsIn(view), std::vector<std::shared_ptr<View>>{label});
}

// Here the indicator goes into the navigation controller's view and so covers the bar as well. It
// has its own removing function, removeProgressingView1, since the other one is for the screen's
// own view.
TEST_F(ScreenOperationsTest, ProgressIndicatorOverTheNavigationView) {
    auto navigation = showInNavigation(screen);
    custom::addProgressingViewToNavigationViewWithMessage(*screen, "请稍候");
    auto indicators = indicatorsIn(navigation->view());
    ASSERT_EQ(indicators.size(), 1u);
    EXPECT_EQ(indicators[0]->frame(), navigation->view()->bounds());
    EXPECT_TRUE(indicatorsIn(screen->view()).empty());
    custom::removeProgressingView1(*screen);
    EXPECT_TRUE(indicatorsIn(navigation->view()).empty());

    // Without a navigation controller nothing happens.
    auto alone = std::make_shared<ViewController>();
    // A screen on its own must not get the indicator in its own view as a substitute.
    custom::addProgressingViewToNavigationViewWithMessage(*alone, "x");
    EXPECT_TRUE(indicatorsIn(alone->view()).empty());
}

// Calls the alert's answer handler directly. Only the tags 200 and 210 store an answer, with
// button 0 as YES and button 1 as NO; the tags 205 and 199 show that the values between and next
// to them are ignored.
TEST_F(ScreenOperationsTest, AgreementAnswersByTagAndButton) {
    struct Case {
        int tag;
        int button;
        const char* stored;  // "" : nothing stored
    };
    for (const Case& c : std::vector<Case>{
             {210, 0, "YES"}, {210, 1, "NO"}, {200, 0, "YES"}, {200, 1, "NO"}, {205, 0, ""}, {199, 1, ""}}) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << " button " << c.button);
        // Without this, the answer stored by the previous case would still be there when a foreign
        // tag is expected to store nothing.
        platform::UserDefaults::standard().removeObjectForKey(settings::kHaveRead);
        auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("t", "m", nullptr, "",
                                                                                               {"a", "b"});
        alert->setTag(c.tag);
        custom::alertViewClickedButtonAtIndex(*screen, *alert, c.button);
        EXPECT_EQ(platform::UserDefaults::standard().stringForKey(settings::kHaveRead), c.stored);
    }
}

TEST_F(ScreenOperationsTest, AgreementAskedFromAnotherThreadShowsOnTheMainThread) {
    // Refuses first and agrees second, so the second round also shows that a new answer replaces
    // the stored NO.
    for (int button : {1, 0}) {
        std::thread worker([this] { custom::showIsAgreeProvisonToPushAnthor(*screen); });
        // The main thread stands still in this join, so the function has to return without waiting
        // for the alert. If it waited for the main thread, both threads would block each other.
        worker.join();
        // The alert is only put up once the main loop runs, hence the wait before it is looked at.
        ASSERT_TRUE(runUntil([] { return UiTesting::topAlert() != nullptr; }));
        auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->tag(), 210);
        EXPECT_EQ(alert->title(), "Vemora软件使用规则");
        EXPECT_EQ(alert->message(), custom::kAgreementRules);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // text begins with the first rule and goes on with the second.
        EXPECT_EQ(alert->message().rfind("1、房间内禁止表演或播放色情、低俗的动作或影音。\n2、", 0), 0u);
        EXPECT_EQ(alert->numberOfButtons(), 2);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "同意");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "不同意");
        ASSERT_TRUE(UiTesting::tapAlertButton(button));
        EXPECT_EQ(platform::UserDefaults::standard().stringForKey("haveread"), button == 0 ? "YES" : "NO");
    }
}

// From 7.0 on, a fixed space of -9 goes before the button; on 6.1 the button stands alone. Without
// a button, both versions give just the space, so the list is never empty.
TEST_F(ScreenOperationsTest, BarButtonMarginBySystemVersion) {
    auto button = BarButtonItem::initWithTitleStyleTargetAction("b", BarButtonItem::Style::Plain, nullptr, nullptr);
    struct Case {
        const char* version;
        bool withButton;
        std::vector<std::string> expected;  // "space" or "button"
    };
    const std::vector<Case> cases = {
        {"7.0", true, {"space", "button"}}, {"7.0", false, {"space"}}, {"8.1", true, {"space", "button"}},
        {"6.1", true, {"button"}},          {"6.1", false, {"space"}},
    };
    auto describe = [&](const std::vector<std::shared_ptr<BarButtonItem>>& items) {
        std::vector<std::string> out;
        for (const auto& i : items) {
            // Compares the item itself, not its title, so a copy of the button would not pass.
            // Anything else in the list must be the fixed space of width -9, which pulls the
            // button towards the edge.
            if (i == button) {
                out.push_back("button");
            } else {
                EXPECT_EQ(i->systemItem(), BarButtonItem::SystemItem::FixedSpace);
                EXPECT_EQ(i->width(), -9);
                out.push_back("space");
            }
        }
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << (c.withButton ? " with" : " without") << " a button");
        Device::currentDevice().setSystemVersion(c.version);
        // A new item for each case, so no buttons are carried over from the previous version.
        NavigationItem item;
        margin::setRightBarButtonItem(item, c.withButton ? button : nullptr);
        margin::setLeftBarButtonItem(item, c.withButton ? button : nullptr);
        EXPECT_EQ(describe(item.rightBarButtonItems()), c.expected);
        EXPECT_EQ(describe(item.leftBarButtonItems()), c.expected);
    }
}

// Setting a title changes both the screen's own title and a label in the navigation item. The
// label is made on the first call and reused on the next, so its identity is checked as well as
// its text.
TEST_F(ScreenOperationsTest, TitleLabel) {
    custom::customTitle(*screen, "切换帐号");
    EXPECT_EQ(screen->title(), "切换帐号");
    auto label = std::dynamic_pointer_cast<Label>(screen->navigationItem().titleView());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "切换帐号");
    EXPECT_EQ(label->font(), Font::boldSystemFontOfSize(17));
    EXPECT_EQ(label->textColor(), Color::whiteColor());
    // Four characters at 17 points each, 68 points in all.
    EXPECT_EQ(label->frame().width(), 4 * 17);
    custom::customTitle(*screen, "设置");
    EXPECT_EQ(screen->navigationItem().titleView(), label);  // the same label, new text
    EXPECT_EQ(label->text(), "设置");
}

// Goes through the check with and without a network, then the alert text and the common background
// colour. The alert is asked for separately; the check itself only answers and logs.
TEST_F(ScreenOperationsTest, NetworkCheckAndAlert) {
    platform::LogCapture log;
    EXPECT_TRUE(custom::connectedToNetWork(*screen));
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    EXPECT_FALSE(custom::connectedToNetWork(*screen));
    // The whole log is compared, so each check must write one line and nothing more.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"isReachable====1", "isReachable====0"}));
    custom::showMsgBox(*screen);
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "网络连接");
    EXPECT_EQ(alert->message(), "对不起，网络连接失败，请检查网络");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(custom::setViewControlBackGroundColor(*screen), Color(244 / 255.0, 245 / 255.0, 247 / 255.0, 1));
}

// The animation puts three views into the window and must take them all out again. The clock is
// moved by hand, so the stages can be checked without real waiting.
TEST_F(ScreenOperationsTest, LevelUpAnimationCleansUpAfterItself) {
    show(screen);
    // Counted beforehand because the window already holds other views. The new ones follow from
    // this index on: the faint one first, then the level image.
    const size_t before = window->subviews().size();
    custom::showLevelUpView(*screen);
    ASSERT_EQ(window->subviews().size(), before + 3);
    auto level = std::dynamic_pointer_cast<ImageView>(window->subviews()[before + 1]);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->image()->name(), "level_up.png");
    EXPECT_EQ(level->bounds().size, Size(220, 110));
    EXPECT_EQ(window->subviews()[before]->alpha(), 0.25);
    // After one second the image has faded out at its end position, but all three views are still
    // in the window.
    advance(1.0);
    EXPECT_EQ(level->alpha(), 0);
    EXPECT_EQ(level->center(), Point(160, 230));
    EXPECT_EQ(window->subviews().size(), before + 3);
    // By 2.5 seconds in total the views are gone. An image that is merely invisible would not do,
    // as each level-up would leave more views behind.
    advance(1.5);
    EXPECT_EQ(window->subviews().size(), before);
}

// Covers the back button, the tip and the home button on a second screen pushed over the first.
TEST_F(ScreenOperationsTest, TipAndHome) {
    auto second = std::make_shared<ViewController>();
    auto navigation = showInNavigation(screen);
    // Set before the back button is made, because that button takes its title from the screen
    // below it.
    screen->setTitle("大厅");
    navigation->pushViewControllerAnimated(second, false);
    auto back = custom::customBackBarItem(*second);
    EXPECT_EQ(std::dynamic_pointer_cast<Button>(back->customView())->titleForState(ControlStates::Normal), "大厅");
    custom::showTip(*second, "提示");
    auto tip = second->view()->viewWithTag(custom::kTipTag);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->frame().size, Size(280, 80));
    custom::removeTip(*second);
    EXPECT_FALSE(second->view()->viewWithTag(custom::kTipTag));
    auto home = custom::leftHomeBarButton(*second);
    // Home leads back to the first screen of the navigation stack, so the pushed screen must be
    // gone.
    std::dynamic_pointer_cast<Button>(home->customView())->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(navigation->topViewController(), screen);
}

// The bar gets a tint and one image on 7.0, and just another image on 6.1. The second half checks
// the translucency switches under both versions.
TEST_F(ScreenOperationsTest, NavigationBarLook) {
    // Installed before any bar is styled, since the checks below read the image the bar has drawn.
    custom::installNavigationBarDrawing();
    for (const char* version : {"6.1", "7.0"}) {
        SCOPED_TRACE(version);
        Device::currentDevice().setSystemVersion(version);
        auto navigation = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
        custom::applyStandardBarStyle(*navigation);
        auto bar = navigation->navigationBar();
        if (std::string(version) == "7.0") {
            EXPECT_EQ(bar->barTintColor(), Color(0x3d / 255.0, 0x82 / 255.0, 0xc9 / 255.0, 1));
            EXPECT_EQ(bar->drawnBackgroundImage()->name(), "nav_btn_bg");
        } else {
            EXPECT_EQ(bar->drawnBackgroundImage()->name(), "customNavigationBar.png");
        }
    }
    // The switches only act from 7.0 on.
    auto navigation = showInNavigation(screen);
    Device::currentDevice().setSystemVersion("6.1");
    // Called on 6.1 first, where the bar has to stay translucent. The same call on 7.0 then turns
    // that off, which shows that the version made the difference.
    custom::SetSubViewExternNone(*screen);
    EXPECT_TRUE(navigation->navigationBar()->isTranslucent());
    Device::currentDevice().setSystemVersion("7.0");
    custom::SetSubViewExternNone(*screen);
    EXPECT_FALSE(navigation->navigationBar()->isTranslucent());
    custom::setSubViewExtern(*screen);
    EXPECT_TRUE(navigation->navigationBar()->isTranslucent());
}

// The colour is read as three hex pairs at fixed positions, each divided by 255, and the opacity
// is 1. A pair that is missing or unreadable counts as 0. With "#ff6600" the pairs are "#f", "f6"
// and "60", giving 0, 246 and 96, so a prefix shifts the whole colour.
TEST(ColorHexTest, PairsAtZeroTwoAndFour) {
    struct Case {
        const char* hex;
        int r, g, b;
    };
    for (const Case& c : std::vector<Case>{{"ff6600", 255, 102, 0},
                                           {"3d82c9", 0x3d, 0x82, 0xc9},
                                           {"FFF8D9", 255, 248, 217},
                                           {"000000", 0, 0, 0},
                                           {"ff66", 255, 102, 0},       // short: missing pairs read 0
                                           {"zz6600", 0, 102, 0},       // unreadable pair reads 0
                                           {"#ff6600", 0, 0xf6, 0x60},  // the callers never pass a prefix
                                           {"", 0, 0, 0}}) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(hexChangeFloat(c.hex), Color(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1));
    }
}
