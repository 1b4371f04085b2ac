// Views, controls, view controllers, navigation and alerts belong to the main thread: in
// debug and sanitizer builds a change made from another thread stops the program, naming
// the call.

#include "UiTestSupport.h"

#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"

#include <string>
#include <thread>

using namespace platform::ui;

namespace {

using ThreadAffinityDeathTest = UiTest;

// Runs `change` on a thread of its own and waits for it.
void offMainThread(const std::function<void()>& change) { std::thread(change).join(); }

TEST_F(ThreadAffinityDeathTest, ChangesFromAnotherThreadStop) {
#if !CORVINA_THREAD_CHECKS
    GTEST_SKIP() << "thread checks are compiled in only in debug and sanitizer builds";
#endif
    // Each dying call runs in a fresh process, not in a fork of this one: a sanitizer may
    // refuse to start threads in a child forked from a process that has several.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto view = View::make(Rect(0, 0, 100, 100));
    auto sub = View::make();
    auto button = Button::make();
    auto label = Label::make();
    auto root = std::make_shared<ViewController>();
    auto nav = NavigationController::initWithRootViewController(root);
    auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("t", "m", nullptr, "OK");
    struct Case {
        const char* call;  // as the check names it
        std::function<void()> change;
    };
    const Case cases[] = {
        {"View::setFrame", [&] { view->setFrame(Rect(1, 2, 3, 4)); }},
        {"View::setTag", [&] { view->setTag(7); }},
        {"View::addSubview", [&] { view->addSubview(sub); }},
        {"Button::setTitleForState", [&] { button->setTitleForState("go", ControlStates::Normal); }},
        {"Label::setText", [&] { label->setText("text"); }},
        {"ViewController::view", [&] { root->view(); }},
        {"NavigationController::pushViewControllerAnimated",
         [&] { nav->pushViewControllerAnimated(std::make_shared<ViewController>(), false); }},
        {"AlertView::show", [&] { alert->show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_DEATH(offMainThread(c.change), std::string(c.call) + ".*called off the main thread");
    }
    GTEST_FLAG_SET(death_test_style, style);
    // The same changes on the main thread are fine.
    view->addSubview(sub);
    label->setText("text");
    EXPECT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(label->text(), "text");
}

}  // namespace
