/*
 * Shows log lines in a translucent text view that can be slid on and off the screen. Making a
 * console builds the text view, registers for the log notification and puts one swipe recogniser
 * on the text view and one on the key window. A posted line travels from the notification, by way
 * of the main run loop, to textViewPerformForMain, which appends it to the text. The callbacks
 * hold the console weakly, so a late swipe or post after its end does nothing.
 */
#include "core/session/AKSDeviceConsole.h"

#include "core/CoreNotifications.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Screen.h"

#include <chrono>

using namespace platform::ui;

// The set-up runs after make_shared because weak_from_this gives an empty pointer inside a
// constructor, and the callbacks would then do nothing. A console built through the constructor
// alone has no text view, recognisers or observer.
std::shared_ptr<AKSDeviceConsole> AKSDeviceConsole::make(const Rect& frame) {
    auto console = std::make_shared<AKSDeviceConsole>(frame);
    console->initTextView();
    console->initialSetup();
    return console;
}

AKSDeviceConsole::AKSDeviceConsole(const Rect& frame) : View(frame) {}

AKSDeviceConsole::~AKSDeviceConsole() {
    // The observer is registered under `this`, so it must leave the center before the address can
    // be reused.
    if (m_observing) platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    m_textView.reset();
}

void AKSDeviceConsole::initTextView() {
    // A text view already present, even one given through setTextView, ends the method here, so
    // this call registers no observer either.
    if (m_textView) return;
    const Rect screen = Screen::mainScreen().bounds();
    m_textView = TextView::make(Rect{0, 0, screen.size.width, screen.size.height});
    m_textView->setBackgroundColor(Color::blackColor());
    m_textView->setFont(Font::systemFontOfSize(10));
    m_textView->setEditable(false);
    m_textView->setTextColor(Color::whiteColor());
    m_textView->setAlpha(0.6);
    m_textView->setText("------------------logInfo------------------\n");
    addSubview(m_textView);
    bringSubviewToFront(m_textView);
    std::weak_ptr<View> weak = weak_from_this();
    m_textView->addGestureRecognizer(SwipeGestureRecognizer::make(SwipeGestureRecognizer::Left, [weak](const auto&) {
        if (auto self = std::static_pointer_cast<AKSDeviceConsole>(weak.lock())) self->hideWithAnimation();
    }));
    setUpToGetLogData();
    scrollToLast();
}

void AKSDeviceConsole::initialSetup() { addGestureRecogniser(); }

void AKSDeviceConsole::addGestureRecogniser() {
    auto window = Application::sharedApplication().keyWindow();
    // Without a key window at this moment no recogniser is added, and the method does not try
    // again later.
    if (!window) return;
    std::weak_ptr<View> weak = weak_from_this();
    window->addGestureRecognizer(SwipeGestureRecognizer::make(SwipeGestureRecognizer::Right, [weak](const auto&) {
        if (auto self = std::static_pointer_cast<AKSDeviceConsole>(weak.lock())) self->showConsole();
    }));
}

void AKSDeviceConsole::setUpToGetLogData() {
    if (m_observing) return;
    m_observing = true;
    std::weak_ptr<View> weak = weak_from_this();
    platform::NotificationCenter::defaultCenter().addObserver(
        notification::kShowLog, this, [weak](const platform::Notification& n) {
            // Posters may be on any thread: the text changes on the main thread.
            platform::RunLoop::main().perform([weak, info = n.userInfo] {
                // The weak pointer is locked again on the main thread, as the console may go
                // between the post and this turn of the loop.
                if (auto self = std::static_pointer_cast<AKSDeviceConsole>(weak.lock()))
                    self->textViewPerformForMain(info);
            });
        });
}

void AKSDeviceConsole::textViewPerformForMain(const platform::Value& userInfo) {
    if (!m_textView) return;
    const auto now =
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(platform::Clock::current().wall());
    const std::string stamp = platform::formatDate(now, "yyyy-MM-dd HH:mm:ss.SSS");
    m_textView->setEditable(true);
    m_textView->setText(m_textView->text() + stamp + "    " + userInfo.get(kLogStringKey).stringValue() + "\n");
    m_textView->setEditable(false);
    scrollToLast();
}

void AKSDeviceConsole::scrollToLast() {
    if (!m_textView) return;
    m_textView->setEditable(true);
    m_selectedLocation = m_textView->text().size();
    m_textView->setEditable(false);
}

void AKSDeviceConsole::showConsole() { moveThisViewTowardsLeftToRightDuration(shared_from_this(), 0.3); }

void AKSDeviceConsole::hideWithAnimation() { moveThisViewTowardsLeftDuration(shared_from_this(), 0.3); }

void AKSDeviceConsole::moveThisViewTowardsLeftDuration(const std::shared_ptr<View>& view, double duration) {
    const double width = Screen::mainScreen().bounds().size.width;
    View::animateWithDurationAnimations(duration, [view, width] {
        Rect f = view->frame();
        f.origin.x -= width;
        view->setFrame(f);
    });
}

void AKSDeviceConsole::moveThisViewTowardsLeftToRightDuration(const std::shared_ptr<View>& view, double duration) {
    Rect f = view->frame();
    // A console parked at x -320 is first set to 320 and then animated to 0; one already at 0
    // stays put.
    f.origin.x = -f.origin.x;
    view->setFrame(f);
    View::animateWithDurationAnimations(duration, [view] {
        Rect g = view->frame();
        g.origin.x = 0;
        view->setFrame(g);
    });
}
