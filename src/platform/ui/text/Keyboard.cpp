/*
 * Holds the keyboard's visibility, height and input view in file-wide variables and reports
 * changes by notification. show() places the input view first, then settles the height, and posts
 * only if visibility or height changes. The will and did notifications go out one after the other
 * in the same call, when the new state is already set. reset() goes back to hidden at the default
 * height without posting and leaves the hardware setting alone.
 */
#include "platform/ui/text/Keyboard.h"

#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"

#include <memory>

namespace platform::ui {

namespace {
bool g_visible = false;
bool g_hardware = false;
double g_height = Keyboard::kHeight;
// The input view shown in place of the keyboard.
std::weak_ptr<View> g_inputView;

Rect shownFrame(double height) {
    const Rect s = Screen::mainScreen().bounds();
    return {0, s.height() - height, s.width(), height};
}
Rect hiddenFrame(double height) {
    const Rect s = Screen::mainScreen().bounds();
    return {0, s.height(), s.width(), height};
}
Value info(const Rect& begin, const Rect& end) {
    Value v;
    v.set(Keyboard::FrameBeginUserInfoKey, Value::object(std::make_shared<Rect>(begin)));
    v.set(Keyboard::FrameEndUserInfoKey, Value::object(std::make_shared<Rect>(end)));
    v.set(Keyboard::AnimationDurationUserInfoKey, Value(0.25));
    v.set(Keyboard::AnimationCurveUserInfoKey, Value(7));
    return v;
}
// The notification carries a shared pointer, so an input that no shared_ptr owns is posted as a
// null object.
void post(const char* name, View* input, const Value& userInfo) {
    std::shared_ptr<View> object;
    if (input != nullptr) object = input->weak_from_this().lock();
    NotificationCenter::defaultCenter().post(name, object, userInfo);
}
void takeInputViewAway() {
    if (auto shown = g_inputView.lock()) shown->removeFromSuperview();
    g_inputView.reset();
}
// The same input view shown again is not taken away first. Without an input, or one in a window,
// the view is remembered but not placed.
void putInputView(View* input, const std::shared_ptr<View>& inputView) {
    if (g_inputView.lock() != inputView) takeInputViewAway();
    if (!inputView) return;
    g_inputView = inputView;
    // Into the input's window (its topmost view), on top of the screens.
    if (input == nullptr || !input->window()) return;
    std::shared_ptr<View> window = input->superview();
    while (window && window->superview()) window = window->superview();
    if (!window) return;
    inputView->setFrame(shownFrame(inputView->bounds().height()));
    window->addSubview(inputView);
}
}  // namespace

bool Keyboard::isVisible() { return g_visible; }

Rect Keyboard::frame() { return g_visible ? shownFrame(g_height) : hiddenFrame(g_height); }

Rect Keyboard::endFrame(const Notification& n) {
    if (auto r = n.userInfo.get(FrameEndUserInfoKey).object<Rect>()) return *r;
    return {};
}

void Keyboard::show(View* input, double height, const std::shared_ptr<View>& inputView) {
    putInputView(input, inputView);
    if (inputView)
        height = inputView->bounds().height();
    else if (g_hardware)
        height = 0;
    if (g_visible && height == g_height) return;
    // Read before the state changes, since frame() depends on it. On a 480-point-high screen a
    // first show at height 216 goes from y 480 to y 264.
    const Rect begin = frame();
    g_visible = true;
    g_height = height;
    const Value userInfo = info(begin, shownFrame(height));
    post(WillShowNotification, input, userInfo);
    post(DidShowNotification, input, userInfo);
}

void Keyboard::hide(View* input) {
    // Done before the early return, so an input view goes even if the keyboard already counts as
    // hidden.
    takeInputViewAway();
    if (!g_visible) return;
    const Rect begin = frame();
    g_visible = false;
    const Value userInfo = info(begin, hiddenFrame(g_height));
    post(WillHideNotification, input, userInfo);
    post(DidHideNotification, input, userInfo);
}

void Keyboard::setHardware(bool hardware) { g_hardware = hardware; }

bool Keyboard::isHardware() { return g_hardware; }

void Keyboard::reset() {
    takeInputViewAway();
    g_visible = false;
    g_height = kHeight;
}

}  // namespace platform::ui
