/*
 * Gives any screen its shared look and behaviour through free functions that take the controller,
 * so no common base class is needed. Bar buttons are built by a style function, wrapped in an
 * item, and for the home and back buttons also placed through the margin helpers. Indicators and
 * tips are not remembered here: they are found again by their view tags, so adding and removing
 * must use the same tag and the matching host view. The agreement alert is likewise recognised by
 * its tag when its answer is stored in the user defaults. Callbacks that run later hold the screen
 * weakly.
 */
#include "shell/common/ViewControllerCustom.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Reachability.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/common/ColorHex.h"
#include "shell/common/NavigationItemMargin.h"

#include <algorithm>

namespace custom {

using namespace platform::ui;

// The extern declarations in the header give these two constants external linkage; a const pointer
// at namespace scope would otherwise be private to this file. The rules are one string: adjacent
// literals are joined, and the line breaks inside the text come from "\n" alone.
const char* const kAgreementTitle = "Vemora软件使用规则";
const char* const kAgreementRules =
    "1、房间内禁止表演或播放色情、低俗的动作或影音。\n2、禁止表演脱衣舞等具有挑逗性的表现形式。\n3、禁止模拟模仿各种色"
    "情动作、声音或带有诱惑性，挑逗性表演的行为。\n4、禁止传播一夜情、换妻、性虐待等的有害信息。\n5、禁止播放或使用粗口"
    "、低俗的、暴力、恶意谩骂侮辱或威胁他人。\n6、禁止在房间做高危动作。（包括：晃动管制刀具、枪支、高仿真枪支）。\n7、"
    "禁止做危害他人身体或者自身身体的行为。\n8、禁止在房间内传播毒品色情及传销等。\n9、禁止其他违反中华人民共和国相关法"
    "律的行为。\n10、Vemora软件使用24小时视频监控，用户一旦被发现违规，将按规定被禁止使用本软件。";

namespace {

bool fromSeven() { return Device::currentDevice().systemVersionNumber() >= 7.0; }

// Shared last step of the four button styles. The action is attached to the button, not to the
// item, because the item merely carries the button as its custom view. The action is moved from,
// so it must not be used after this.
std::shared_ptr<BarButtonItem> wrap(const std::shared_ptr<Button>& button, const std::shared_ptr<void>& target,
                                    Action action) {
    button->addTarget(target, std::move(action), ControlEvent::TouchUpInside);
    auto item = BarButtonItem::initWithCustomView(button);
    item->setStyle(BarButtonItem::Style::Bordered);
    return item;
}

// The title colours of the login, search and plain styles.
void lightTitleColours(Button& button) {
    button.setTitleColorForState(Color::whiteColor(), ControlStates::Normal);
    button.setTitleColorForState(Color::whiteColor().colorWithAlphaComponent(0.8), ControlStates::Highlighted);
    button.setTitleColorForState(Color::whiteColor().colorWithAlphaComponent(0.05), ControlStates::Disabled);
}

// Sets the title for the normal state only; a style that wants a title of its own for another
// state sets it afterwards.
std::shared_ptr<Button> titledButton(const Rect& frame, const std::string& title, double fontSize) {
    auto button = Button::make(frame);
    button->setTitleForState(title, ControlStates::Normal);
    button->titleLabel()->setFont(Font::systemFontOfSize(fontSize));
    return button;
}

// Shows an indicator over `host`, unless `guard` holds another kind of view tagged 111110.
void addIndicator(const std::shared_ptr<View>& guard, const std::shared_ptr<View>& host, const std::string& message,
                  double lift) {
    // Guard and host are the same view for a screen's own indicator and differ for the navigation
    // one: the tag is looked up in guard, the indicator is added to host. An indicator found there
    // does not block the add, so two adds put up two indicators and need two removals.
    if (!guard || !host) return;
    if (auto tagged = guard->viewWithTag(kProgressViewTag); tagged && !std::dynamic_pointer_cast<ProgressHUD>(tagged))
        return;
    auto hud = std::make_shared<ProgressHUD>(host->bounds());
    hud->setLabelText(message);
    hud->setTag(kProgressViewTag);
    // The indicator is created with the size of the host and then moved as a whole: with a lift of
    // 50 its top edge goes from y to y − 50, and its height stays.
    Rect frame = hud->frame();
    frame.origin.y -= lift;
    hud->setFrame(frame);
    host->addSubview(hud);
}

// Takes away the indicator tagged 111110 of `host`. A view of another kind that carries the
// tag is left alone.
void removeIndicator(const std::shared_ptr<View>& host) {
    if (!host) return;
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(host->viewWithTag(kProgressViewTag))) hud->hide(true);
}

void storeAgreement(const AlertView& alert, int index) {
    // Both agreement tags lead to the same setting, so a later answer overwrites an earlier one
    // whichever alert it came from. The value is stored as the text "YES" or "NO", not as a
    // boolean, and readers must compare it as such.
    if (alert.tag() != kAgreementAlertTag && alert.tag() != kAgreementAlertTagOld) return;
    platform::UserDefaults::standard().setObjectForKey(platform::Value(index == 0 ? "YES" : "NO"), settings::kHaveRead);
}

// Answers the agreement alerts of screens that do not answer alerts themselves. It holds no
// state, so one lives for the whole process.
class AgreementAlertDelegate : public AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override { storeAgreement(alert, index); }
};

const std::shared_ptr<AlertViewDelegate>& agreementAlertDelegate() {
    // Created on first use and deliberately not deleted, so no destructor runs at process exit
    // while an alert might still refer to it. The initialisation of a local static happens once,
    // even with several threads.
    static auto* delegate = new std::shared_ptr<AlertViewDelegate>(std::make_shared<AgreementAlertDelegate>());
    return *delegate;
}

// The controller must be owned by a shared_ptr, because shared_from_this is used to find out
// whether it is an alert delegate as well.
void showAgreement(ViewController& controller, int tag) {
    // The delegate starts as null and is chosen below. The order of the two answers matters:
    // storeAgreement takes index 0 as consent and any other index as refusal.
    auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        kAgreementTitle, kAgreementRules, nullptr, "", {"同意", "不同意"});
    // The tag has to be set before the alert can be answered; storeAgreement ignores an alert
    // without one of the two agreement tags.
    alert->setTag(tag);
    // A screen that answers alerts itself hears the buttons (and passes tags from 200 on
    // back to the shared answer); for any other screen the shared answer hears them.
    if (auto own = std::dynamic_pointer_cast<AlertViewDelegate>(controller.shared_from_this())) {
        alert->setDelegate(own);
    } else {
        alert->setDelegate(agreementAlertDelegate());
    }
    alert->show();
}

}  // namespace

// Bar buttons ---------------------------------------------------------------------------

std::shared_ptr<BarButtonItem> leftBarItemSyleButtonWithTitleTargetAction(ViewController&, const std::string& title,
                                                                          const std::shared_ptr<void>& target,
                                                                          Action action) {
    auto button = titledButton({0, 0, 44, 44}, title, 13);
    button->setBackgroundImageForState(Image::imageNamed("back.png"), ControlStates::Normal);
    // The title is set for the highlighted state too, with its own slightly faded colour below. No
    // disabled colour is set here, unlike in the three other styles.
    button->setTitleForState(title, ControlStates::Highlighted);
    button->titleLabel()->setLineBreakMode(LineBreakMode::TruncatingTail);
    button->setTitleEdgeInsets({-1, 12, 0, 0});
    button->setTitleColorForState(Color::whiteColor(), ControlStates::Normal);
    button->setTitleColorForState(Color::whiteColor().colorWithAlphaComponent(0.8), ControlStates::Highlighted);
    return wrap(button, target, std::move(action));
}

std::shared_ptr<BarButtonItem> leftLoginSyleButtonWithTitleTargetAction(ViewController&, const std::string& title,
                                                                        const std::shared_ptr<void>& target,
                                                                        Action action) {
    // The text is measured with the same font size the button gets, 13; if one changes, the other
    // must follow or the title no longer fits the width.
    const Font font = Font::systemFontOfSize(13);
    const double textWidth = TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(
                                 title, font, {TextMetrics::kUnlimited, 30}, LineBreakMode::TruncatingTail)
                                 .width;
    // The 10 points are room around the text and 49 is the lower limit: a title 30 wide would need
    // 40 and gets 49, one 60 wide gets 70.
    auto button = titledButton({0, 0, std::max(textWidth + 10, 49.0), 30}, title, 13);
    // A member is called on the image, so a missing one must be caught here; the button then
    // simply has no background.
    if (auto image = Image::imageNamed("btn_title.png"))
        button->setBackgroundImageForState(image->stretchableImageWithLeftCapWidthTopCapHeight(5, 5),
                                           ControlStates::Normal);
    button->setTitleEdgeInsets({-1, 0, 0, 0});
    lightTitleColours(*button);
    return wrap(button, target, std::move(action));
}

std::shared_ptr<BarButtonItem> rightBarItemStyleButtonWithTitleTargetAction(ViewController&, const std::string& title,
                                                                            const std::shared_ptr<void>& target,
                                                                            Action action) {
    auto button = titledButton({0, 0, 44, 44}, title, 13);
    button->setBackgroundImageForState(Image::imageNamed("nav_search.png"), ControlStates::Normal);
    button->setTitleEdgeInsets({-1, 0, 0, 0});
    lightTitleColours(*button);
    return wrap(button, target, std::move(action));
}

std::shared_ptr<BarButtonItem> rightNormalBarItemStyleButtonWithTitleTargetAction(ViewController&,
                                                                                  const std::string& title,
                                                                                  const std::shared_ptr<void>& target,
                                                                                  Action action) {
    auto button = titledButton({0, 0, 43, 44}, title, 12);
    button->titleLabel()->setTextAlignment(TextAlignment::Right);
    button->setTitleEdgeInsets({1, 5, 0, 0});
    lightTitleColours(*button);
    // The icon is a child of the button and starts 20 points left of it, covering x from −20 to
    // 24, which is why the title is aligned to the right.
    auto icon = ImageView::make({-20, 0, 44, 44});
    icon->setImage(Image::imageNamed("online_btn.png"));
    button->addSubview(icon);
    return wrap(button, target, std::move(action));
}

// Navigation ----------------------------------------------------------------------------

void backAction(ViewController& controller) {
    if (auto navigation = controller.navigationController()) navigation->popViewControllerAnimated(true);
}

void home(ViewController& controller) {
    if (auto navigation = controller.navigationController()) navigation->popToRootViewControllerAnimated(true);
}

std::shared_ptr<BarButtonItem> leftHomeBarButton(ViewController& controller) {
    // The controller owns its navigation item, which holds the bar item and, through its button,
    // this action. A shared pointer in the capture would close that ring and keep the screen
    // alive; the weak one lets it go, and a tap after that does nothing.
    std::weak_ptr<ViewController> weak = controller.shared_from_this();
    auto item = leftBarItemSyleButtonWithTitleTargetAction(controller, "首页", nullptr, [weak](const auto&) {
        if (auto screen = weak.lock()) home(*screen);
    });
    margin::setLeftBarButtonItem(controller.navigationItem(), item);
    return item;
}

std::shared_ptr<BarButtonItem> rightHomeBarButton(ViewController& controller) {
    // Held weakly for the same reason as in leftHomeBarButton.
    std::weak_ptr<ViewController> weak = controller.shared_from_this();
    auto item = rightBarItemStyleButtonWithTitleTargetAction(controller, "首页", nullptr, [weak](const auto&) {
        if (auto screen = weak.lock()) home(*screen);
    });
    margin::setRightBarButtonItem(controller.navigationItem(), item);
    return item;
}

std::shared_ptr<BarButtonItem> customBackBarItem(ViewController& controller) {
    std::string previous;
    if (auto navigation = controller.navigationController()) {
        const auto& stack = navigation->viewControllers();
        const auto it = std::find_if(stack.begin(), stack.end(), [&](const auto& c) { return c.get() == &controller; });
        // The title comes from the screen just below this one: on a stack of A, B, C the button of
        // C shows the title of B. The test against begin() keeps it - 1 inside the stack. A root
        // screen, or one not on the stack yet, gets an empty title.
        if (it != stack.end() && it != stack.begin()) previous = (*(it - 1))->title();
    }
    std::weak_ptr<ViewController> weak = controller.shared_from_this();
    auto item = leftBarItemSyleButtonWithTitleTargetAction(controller, previous, nullptr, [weak](const auto&) {
        if (auto screen = weak.lock()) backAction(*screen);
    });
    margin::setLeftBarButtonItem(controller.navigationItem(), item);
    return item;
}

std::shared_ptr<BarButtonItem> backBarItemWhenPushed(ViewController& controller) {
    auto navigation = controller.navigationController();
    // Any item on the left counts as the screen's own, including a lone margin space. This also
    // makes a second call harmless: the first one has filled the side, so nothing is added again.
    if (!navigation || !controller.navigationItem().leftBarButtonItems().empty()) return nullptr;
    // While it is being pushed the screen may not be on the stack yet; it is the root only when
    // it is the stack's first screen.
    const auto& stack = navigation->viewControllers();
    if (stack.empty() || stack.front().get() == &controller) return nullptr;
    return customBackBarItem(controller);
}

void customTitle(ViewController& controller, const std::string& text) {
    // Set before the title view is looked at, so the controller has its title even when the label
    // is not touched. customBackBarItem reads this title for the screen pushed next.
    controller.setTitle(text);
    auto& item = controller.navigationItem();
    std::shared_ptr<Label> label = std::dynamic_pointer_cast<Label>(item.titleView());
    if (item.titleView() && !label) return;  // a title view of another kind stays as it is
    if (!label) {
        label = Label::make();
        label->setTextAlignment(TextAlignment::Center);
        label->setBackgroundColor(Color::clearColor());
        label->setFont(Font::boldSystemFontOfSize(17));
        label->setTextColor(*Color::fromHexString("#ffffff"));
        label->setText(text);
        // Sized before it is handed to the navigation item, so the bar receives a label that
        // already has its width.
        label->sizeToFit();
        item.setTitleView(label);
    }
    // Resized to its text about the middle it has: the bar placed it there.
    const Point middle = label->center();
    label->setText(text);
    label->sizeToFit();
    // Restoring the centre spreads a change of width to both sides: with the centre at 160, going
    // from 60 to 100 wide moves the left edge from 130 to 110. A label not yet in a bar has no
    // placed centre to keep, so it is skipped.
    if (label->superview()) label->setCenter(middle);
}

// Progress indicator --------------------------------------------------------------------

void addProgressingViewWithMessage(ViewController& controller, const std::string& message) {
    auto view = controller.view();
    addIndicator(view, view, message, kProgressLift);
}

void removeProgressingView(ViewController& controller) { removeIndicator(controller.view()); }

void addProgressingViewToNavigationViewWithMessage(ViewController& controller, const std::string& message) {
    auto navigation = controller.navigationController();
    if (!navigation) return;
    // The tag is checked in the screen's own view, while the indicator goes over the navigation
    // controller's view, unlifted. Its counterpart is removeProgressingView1, which searches that
    // same host.
    addIndicator(controller.view(), navigation->view(), message, 0);
}

void removeProgressingView1(ViewController& controller) {
    // Without a navigation controller nothing is removed, so this has to be called while the
    // screen still belongs to the one that got the indicator.
    if (auto navigation = controller.navigationController()) removeIndicator(navigation->view());
}

// Network -------------------------------------------------------------------------------

bool connectedToNetWork(ViewController&) {
    const bool reachable = platform::Reachability::shared().connected();
    platform::logf("isReachable===={}", reachable ? 1 : 0);
    return reachable;
}

void showMsgBox(ViewController&) {
    // With a null delegate nobody is told about the button; the alert just informs.
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "网络连接", "对不起，网络连接失败，请检查网络", nullptr, "确定")
        ->show();
}

// Colour parts run from 0 to 1, so 244 becomes about 0.957. The ".0" keeps the division from being
// done in integers, which would give 0.
Color setViewControlBackGroundColor(ViewController&) { return {244.0 / 255, 245.0 / 255, 247.0 / 255, 1}; }

// Usage-rules agreement -----------------------------------------------------------------

void showIsAgreeProvisonToPushAnthor(ViewController& controller) {
    // The weak pointer is taken on the calling thread and locked on the main one. If the screen is
    // gone by then no alert appears, so the caller must not count on an answer.
    std::weak_ptr<ViewController> weak = controller.shared_from_this();
    platform::RunLoop::main().perform([weak] {
        if (auto screen = weak.lock()) showAgreement(*screen, kAgreementAlertTag);
    });
}

void showIsAgreeProvison(ViewController& controller) { showAgreement(controller, kAgreementAlertTagOld); }

void alertViewClickedButtonAtIndex(ViewController&, AlertView& alert, int index) { storeAgreement(alert, index); }

// Level-up animation --------------------------------------------------------------------

void showLevelUpView(ViewController&) {
    auto window = Application::sharedApplication().keyWindow();
    if (!window) {
        platform::log("showLevelUpView: no window to play on");
        return;
    }
    // The views are added from back to front: the dimming backdrop, the level picture, then the
    // light over both.
    const Rect screen = Screen::mainScreen().bounds();
    auto backdrop = View::make(screen);
    backdrop->setBackgroundColor(Color::blackColor());
    backdrop->setAlpha(0.25);
    auto level = ImageView::initWithImage(Image::imageNamed("level_up.png"));
    level->setCenter({160, 300});
    level->setAlpha(0.3);
    // The light is 480 high and rests on the bottom edge: on a screen 568 high it starts at y =
    // 88, on one 480 high at 0.
    auto light = ImageView::make({0, screen.height() - 480, 320, 480});
    light->setImage(Image::imageNamed("eff_lightcross.png"));
    window->addSubview(backdrop);
    window->addSubview(level);
    window->addSubview(light);

    View::animateWithDurationAnimationsCompletion(
        1.0,
        [level, light] {
            // Changing the bounds instead of the frame resizes the picture about its centre, so it
            // stays at (160, 300) during this first second.
            level->setBounds({level->bounds().origin, {220, 110}});
            level->setAlpha(1);
            auto transition = platform::ui::Animation::animationWithKeyPath("transition.moveIn.fromTop");
            transition->setDuration(1.0);
            transition->setTimingFunction("easeIn");
            light->addAnimationForKey(transition, "transition");
        },
        [backdrop, level, light](bool) {
            // The second stage starts from the completion of the first, so the times add up: 1
            // second plus 1.5. The picture rises by 70, from y = 300 to 230, while it and the
            // light fade out; the backdrop keeps its dimming until it is removed.
            View::animateWithDurationAnimationsCompletion(
                1.5,
                [level, light] {
                    level->setCenter({level->center().x, level->center().y - 70});
                    level->setAlpha(0);
                    light->setAlpha(0);
                },
                [backdrop, level, light](bool) {
                    // The finished flag is ignored in both completions, so the views are also
                    // taken away when an animation was cut short. The captures keep them alive
                    // until then.
                    backdrop->removeFromSuperview();
                    level->removeFromSuperview();
                    light->removeFromSuperview();
                });
        });
}

// Tip -----------------------------------------------------------------------------------

void showTip(ViewController& controller, const std::string& text) {
    auto view = controller.view();
    if (!view) return;
    // Only the height is taken from the view: at 480 high the label starts at y = 200. Across, it
    // runs from 20 to 300, which is centred on a width of 320.
    auto tip = Label::make({20, (view->bounds().height() - 80) / 2, 280, 80});
    tip->setTag(kTipTag);
    tip->setText(text);
    tip->setFont(Font::boldSystemFontOfSize(20));
    tip->setTextAlignment(TextAlignment::Center);
    // Zero means no limit on the number of lines, so a long text wraps inside the label.
    tip->setNumberOfLines(0);
    tip->setCornerRadius(10);
    // A tip already showing is not replaced: a second call puts another label on top, and one
    // removeTip call takes away one of them.
    view->addSubview(tip);
}

void removeTip(ViewController& controller) {
    // Asking for the view could load it, which would be wasted work, since a view not yet loaded
    // holds no tip.
    if (!controller.isViewLoaded()) return;
    if (auto tip = controller.view()->viewWithTag(kTipTag)) tip->removeFromSuperview();
}

// System-7 switches and the bar look ----------------------------------------------------

void setSubViewExtern(ViewController& controller) {
    if (!fromSeven()) return;
    if (auto navigation = controller.navigationController()) navigation->navigationBar()->setTranslucent(true);
}

void SetSubViewExternNone(ViewController& controller) {
    if (!fromSeven()) return;
    if (auto navigation = controller.navigationController()) navigation->navigationBar()->setTranslucent(false);
}

void installNavigationBarDrawing() { NavigationBar::setDefaultBackgroundImage(Image::imageNamed("nav_btn_bg")); }

void applyStandardBarStyle(NavigationController& navigation) {
    auto bar = navigation.navigationBar();
    if (fromSeven()) {
        // The colour is written without a leading "#" for this helper, unlike the one passed to
        // Color::fromHexString in customTitle.
        bar->setBarTintColor(hexChangeFloat("3d82c9"));
    } else {
        bar->setBackgroundImage(Image::imageNamed("customNavigationBar.png"));
    }
}

}  // namespace custom
