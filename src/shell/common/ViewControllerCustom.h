#pragma once
// The operations every screen shares, over any platform::ui::ViewController (screens of
// lower modules included): bar buttons in the program's four styles, the title label, one
// progress indicator per screen (tag 111110), the network check and its alert, the
// usage-rules agreement, the level-up animation, the system-7 layout switches, the standard
// screen background and the standard navigation-bar look.
//
// Main thread, except showIsAgreeProvisonToPushAnthor, which moves itself there.

#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/Color.h"

#include <memory>
#include <string>

namespace platform::ui {
class AlertView;
class NavigationController;
class ViewController;
}  // namespace platform::ui

namespace custom {

using platform::ui::BarButtonItem;
using platform::ui::ViewController;

inline constexpr int kProgressViewTag = 111110;
inline constexpr int kAgreementAlertTag = 210;
inline constexpr int kAgreementAlertTagOld = 200;
inline constexpr int kTipTag = 5001;
// How far above the screen's own view the indicator is moved.
inline constexpr double kProgressLift = 50;
extern const char* const kAgreementTitle;
extern const char* const kAgreementRules;

// Bar buttons: a custom button wrapped in a bordered bar button item; `action` runs on
// touch-up-inside while `target` lives (a null target: always).
using Action = platform::ui::Control::Action;
// 44 × 44 on "back.png", title truncated at its tail, system font 13.
std::shared_ptr<BarButtonItem> leftBarItemSyleButtonWithTitleTargetAction(ViewController& controller,
                                                                          const std::string& title,
                                                                          const std::shared_ptr<void>& target,
                                                                          Action action);
// As wide as the title in system font 13 plus 10 (at least 49), 30 high, on "btn_title.png".
std::shared_ptr<BarButtonItem> leftLoginSyleButtonWithTitleTargetAction(ViewController& controller,
                                                                        const std::string& title,
                                                                        const std::shared_ptr<void>& target,
                                                                        Action action);
// 44 × 44 on "nav_search.png".
std::shared_ptr<BarButtonItem> rightBarItemStyleButtonWithTitleTargetAction(ViewController& controller,
                                                                            const std::string& title,
                                                                            const std::shared_ptr<void>& target,
                                                                            Action action);
// 43 × 44, no background, the "online_btn.png" icon at −20, 0 inside the button.
std::shared_ptr<BarButtonItem> rightNormalBarItemStyleButtonWithTitleTargetAction(ViewController& controller,
                                                                                  const std::string& title,
                                                                                  const std::shared_ptr<void>& target,
                                                                                  Action action);

// Pops the screen's navigation controller, animated.
void backAction(ViewController& controller);
// Pops to the navigation root, animated.
void home(ViewController& controller);
// Back-style and search-style buttons titled "首页" running home(), set as the left and
// right items (with the bar-button margin).
std::shared_ptr<BarButtonItem> leftHomeBarButton(ViewController& controller);
std::shared_ptr<BarButtonItem> rightHomeBarButton(ViewController& controller);
// A back-style left item titled with the previous screen's title, running backAction().
std::shared_ptr<BarButtonItem> customBackBarItem(ViewController& controller);
// The same back item for a screen pushed onto a navigation stack (not its root) that has no left
// item of its own; a root screen is left as it is (the side menu gives it the menu button).
// Returns the item, or null when none was added.
std::shared_ptr<BarButtonItem> backBarItemWhenPushed(ViewController& controller);

// The title and the navigation item's title label (bold system 17, white, centred).
void customTitle(ViewController& controller, const std::string& text);

// The progress indicator over the screen's own view (moved 50 points up) or over its
// navigation controller's view. Another kind of view tagged 111110 in the screen's view
// blocks the add; a removal takes away one indicator.
void addProgressingViewWithMessage(ViewController& controller, const std::string& message);
void removeProgressingView(ViewController& controller);
void addProgressingViewToNavigationViewWithMessage(ViewController& controller, const std::string& message);
void removeProgressingView1(ViewController& controller);

// Whether the network is reachable (logs "isReachable====<0|1>").
bool connectedToNetWork(ViewController& controller);
// The standard network-failure alert.
void showMsgBox(ViewController& controller);
// The standard screen background: 244, 245, 247, opaque.
platform::ui::Color setViewControlBackGroundColor(ViewController& controller);

// The usage-rules agreement (alert tag 210), asked on the main thread; any thread may call.
void showIsAgreeProvisonToPushAnthor(ViewController& controller);
// The same alert with tag 200, shown at once.
void showIsAgreeProvison(ViewController& controller);
// The shared answer to alert buttons: for tags 210 and 200 stores "haveread" "YES" for
// button 0 and "NO" for any other; other tags are ignored. Screens that answer their own
// alerts pass those of tag 200 and above on to it.
void alertViewClickedButtonAtIndex(ViewController& controller, platform::ui::AlertView& alert, int index);

// The level-up animation over the application's key window; every view it adds is removed
// at its end (after 2.5 seconds).
void showLevelUpView(ViewController& controller);

// A 280 × 80 tip label (tag 5001) centred vertically in the screen's view; removeTip takes
// it away.
void showTip(ViewController& controller, const std::string& text);
void removeTip(ViewController& controller);

// System-7 layout switches (nothing before 7.0): the navigation bar becomes translucent or
// opaque.
void setSubViewExtern(ViewController& controller);
void SetSubViewExternNone(ViewController& controller);

// The navigation-bar look: every bar draws "nav_btn_bg" (installed once by the shell), and
// the standard bar style the shell gives each navigation controller it makes: before 7.0
// the "customNavigationBar.png" background, from 7.0 the bar tint "#3d82c9".
void installNavigationBarDrawing();
void applyStandardBarStyle(platform::ui::NavigationController& navigation);

}  // namespace custom
