/*
 * Visits the debate hall through the main window's own tabs: it opens a topic that is over, reads
 * the posts, voice post and comments of that past debate, and goes back to the hall tab. The
 * helpers find views by class name in the live tree and wait on the main loop for what a tap
 * brings. They share one error text and one list of lines, and the first wait that fails ends the
 * visit where it stands.
 */
#include "app/demo/DemoDebateHall.h"

#include "app/demo/DemoCamera.h"
#include "app/demo/DemoViews.h"
#include "debate/history/BriskoHisCommentViewController.h"
#include "debate/history/BriskoHistoryController.h"
#include "debate/views/BriskoCellView.h"
#include "debate/views/BriskoVoiceButton.h"
#include "peers/demo/DemoService.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/guide/UserGuidePopView.h"
#include "shell/tabbar/SSCustomTabBarView.h"
#include "shell/views/BriskoSwitchView.h"

#include <fmt/format.h>

#include <chrono>

using namespace platform::ui;
using namespace demoviews;

namespace {

// Null when the application or its tabs are not there, when `tab` is past the last one, or when
// that tab holds no navigation controller. `tab` must not be negative, as only the upper end is
// tested.
std::shared_ptr<NavigationController> tabNavigation(int tab) {
    auto app = AppDelegate::shared();
    auto tabs = app ? app->tabBarController() : nullptr;
    if (!tabs || tab >= static_cast<int>(tabs->viewControllers().size())) return nullptr;
    return std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[static_cast<size_t>(tab)]);
}

// The search may also find views that are hidden or in no window, so both are tested; the class
// name searched for is what allows the static cast.
std::shared_ptr<UserGuidePopView> guidePopUp() {
    for (const auto& view : UiTesting::findByClass("UserGuidePopView"))
        if (shown(view) && view->window()) return std::static_pointer_cast<UserGuidePopView>(view);
    return nullptr;
}

// The first tile that shows, or null, which `run` uses as the sign that the topics have not come
// yet.
std::shared_ptr<BriskoCellView> shownTile() {
    for (const auto& view : UiTesting::findByClass("BriskoCellView"))
        if (shown(view) && view->window()) return std::static_pointer_cast<BriskoCellView>(view);
    return nullptr;
}

using Wait = std::function<bool(const std::function<bool()>&, const char*)>;

// The new-user task's pop-up a first visit shows, closed; false when it stays.
bool closeGuidePopUp(const Wait& wait, std::vector<std::string>& lines) {
    auto popUp = guidePopUp();
    // No pop-up is a success too: the visit simply goes on, without a line.
    if (!popUp) return true;
    // The picture has to come before the tap that takes the pop-up away.
    DemoCamera::snap("UserGuidePopView");
    UiTesting::tap(popUp->cancelButton());
    if (!wait([&] { return guidePopUp() == nullptr; }, "the task's pop-up closing")) return false;
    lines.push_back("辩论 tab: the debate hall offered the new-user task; its pop-up closed");
    return true;
}

// The voice post among the past debate's records (the service has one when the demo made its
// sounds), played through its bubble: a tap, the bubble playing while the recording streams
// from the service and sounds, then resting once it has been heard.
bool playVoicePost(BriskoHistoryController& past, const Wait& wait, std::vector<std::string>& lines) {
    std::shared_ptr<BriskoVoiceButton> bubble;
    // Bubbles of other screens are left out by the descendant test. The loop does not stop at a
    // match, so with several bubbles the last one found is played.
    for (const auto& view : UiTesting::findByClass("BriskoVoiceButton"))
        if (view->isDescendantOfView(past.view().get()) && shown(view))
            bubble = std::static_pointer_cast<BriskoVoiceButton>(view);
    // Neither a missing bubble nor one the tap can't reach fails the visit; a line tells it and
    // the comments come next.
    if (!bubble) {
        lines.push_back("past debate: no voice post (the service has no sounds)");
        return true;
    }
    if (!UiTesting::tap(bubble->playBtn())) {
        lines.push_back("past debate: the voice post's bubble lies off the screen");
        return true;
    }
    // The clock starts at the tap, so the time told includes the wait for the sound to begin: 0.5
    // s of loading and 3 s of sound give about 3.5 s.
    const auto started = std::chrono::steady_clock::now();
    // The order matters: the bubble is also silent before it starts, so waiting only for silence
    // could end at once. Each wait has the full timeout to itself.
    if (!wait([&] { return bubble->isPlayingVoice(); }, "the voice post playing") ||
        !wait([&] { return !bubble->isPlayingVoice(); }, "the voice post heard to its end"))
        return false;
    lines.push_back(fmt::format("past debate: {}'s voice post ({} s) played through its bubble, heard for {:.1f} s",
                                peers::demo::DemoService::kVoicePoster, bubble->voiceTime(),
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()));
    return true;
}

// The past debate `navigation` shows: its recorded posts and its voice post played, then its
// comment tab's comments; false (with the reason) when one did not show.
bool readPastDebate(NavigationController& navigation, const Wait& wait, std::string& error,
                    std::vector<std::string>& lines) {
    std::shared_ptr<BriskoHistoryController> past;
    if (!wait(
            [&] {
                // Each check looks at the top controller afresh, as the push may still be under
                // way. `past` stays null until the right screen is on top, and is set for certain
                // once the wait succeeds.
                past = std::dynamic_pointer_cast<BriskoHistoryController>(navigation.topViewController());
                return past && past->isAppeared();
            },
            "the past debate"))
        return false;
    if (!wait([&] { return labelContaining(past->view(), peers::demo::DemoService::kDebatePost) != nullptr; },
              "the past debate's posts"))
        return false;
    DemoCamera::snap(past->className());
    lines.push_back(
        fmt::format("past debate: its recorded posts, the first \"{}\"", peers::demo::DemoService::kDebatePost));
    if (!playVoicePost(*past, wait, lines)) return false;
    auto tabs = past->bkHisSwithView();
    // The comment tab is the second button, so fewer than two would leave nothing to tap.
    if (!tabs || tabs->buttons().size() < 2) {
        error = "the past debate has no comment tab";
        return false;
    }
    UiTesting::tap(tabs->buttons()[1]);
    auto comments = past->bkHisCommentVC();
    // A null controller never meets the condition, so it ends as a wait that failed rather than as
    // a crash.
    if (!wait([&] { return comments && !comments->commentArray().empty(); }, "the comments")) return false;
    DemoCamera::snap(comments->className());
    lines.push_back(fmt::format("实时评论: {} comments", comments->commentArray().size()));
    return true;
}

}  // namespace

bool DemoDebateHall::run(std::chrono::milliseconds timeout, const std::function<bool()>& stopped, std::string& error) {
    m_lines.clear();
    const Wait wait = [&](const std::function<bool()>& done, const char* what) {
        return waitToShow(done, what, timeout, stopped, error);
    };
    auto app = AppDelegate::shared();
    auto root = app ? app->rootViewController() : nullptr;
    auto bar = root ? root->tabBarView() : nullptr;
    auto navigation = tabNavigation(IRootViewController::kDebateTab);
    if (!bar || !navigation) {
        error = "the main window has no debate tab";
        return false;
    }
    UiTesting::tap(bar->itemAtIndex(IRootViewController::kDebateTab));
    // Taken while the hall is still the top screen; once the topic is tapped, the past debate
    // takes that place.
    auto hall = navigation->topViewController();
    if (!wait([&] { return shownTile() != nullptr; }, "the debate hall's topics")) return false;
    // A first visit offers the new-user task.
    if (!closeGuidePopUp(wait, m_lines)) return false;
    DemoCamera::snap(hall->className());
    // Looked up only now, because the waits and the picture run the main loop, in which the tiles
    // may change.
    auto topic = shownTile();
    m_lines.push_back(fmt::format("{} shows \"{}\" (over): tapped", hall->className(), topic->titleLabel()->text()));
    UiTesting::tap(topic->button());
    if (!readPastDebate(*navigation, wait, error, m_lines)) return false;
    // The debate tab is put back to its root before the switch, so it shows the hall again when
    // next chosen. A visit that failed earlier does not get here and leaves its screen open.
    navigation->popToRootViewControllerAnimated(false);
    UiTesting::tap(bar->itemAtIndex(IRootViewController::kHallTab));
    return true;
}
