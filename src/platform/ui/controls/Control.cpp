/*
 * Follows the first touch it is handed from press to release and turns it into control events for
 * the registered actions. The touch handlers update the tracking and highlight flags first, then
 * call their tracking hook, if they have one, and send events last, so actions see the new state.
 * Without tracking, which only an enabled control starts, later touches go to View.
 */
#include "platform/ui/controls/Control.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {

namespace {
constexpr double kDragMargin = 70;
}

void Control::addTarget(const std::shared_ptr<void>& target, Action action, ControlEvents events) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!action || events == 0) return;
    // hasTarget records whether a target was given, because a weak pointer alone cannot tell a
    // null target from one that has since been destroyed.
    m_targets.push_back({target, target != nullptr, std::move(action), events});
}

void Control::removeTarget(const std::shared_ptr<void>& target, ControlEvents events) {
    CORVINA_ASSERT_MAIN_THREAD();
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        const bool match = !target || (it->hasTarget && it->target.lock() == target);
        // Only the given bits are cleared: an entry for 0x41 loses 0x40 and stays for 0x01, and is
        // erased once no bit is left.
        if (match) it->events &= ~events;
        it = (match && it->events == 0) ? m_targets.erase(it) : it + 1;
    }
}

size_t Control::actionCount(ControlEvents events) const {
    size_t n = 0;
    for (const Target& t : m_targets)
        if (t.events & events) ++n;
    return n;
}

void Control::sendActionsForControlEvents(ControlEvents events) {
    // Holds the control through the loop, whatever an action releases; the control must be owned
    // by a shared_ptr.
    auto self = std::static_pointer_cast<Control>(shared_from_this());
    const auto targets = m_targets;  // an action may add or remove targets
    // An action removed during the loop still runs this time, and one added waits for the next
    // send. An entry runs once however many of its bits match.
    for (const Target& t : targets) {
        if ((t.events & events) == 0) continue;
        if (t.hasTarget && t.target.expired()) continue;
        t.action(self);
    }
}

void Control::setEnabled(bool enabled) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Cleared directly rather than through setHighlighted(), so both changes reach stateChanged()
    // in one call.
    if (!enabled) m_highlighted = false;
    stateChanged();
}

void Control::setSelected(bool selected) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_selected == selected) return;
    m_selected = selected;
    stateChanged();
}

void Control::setHighlighted(bool highlighted) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    stateChanged();
}

ControlState Control::state() const {
    ControlState s = ControlStates::Normal;
    if (!m_enabled) s |= ControlStates::Disabled;
    if (m_highlighted) s |= ControlStates::Highlighted;
    if (m_selected) s |= ControlStates::Selected;
    return s;
}

// A control 100 by 40 accepts x from about -70 to 170 and y from about -70 to 110.
bool Control::isInside(Point p) const { return bounds().insetBy(-kDragMargin, -kDragMargin).contains(p); }

void Control::touchesBegan(const Touches& touches) {
    if (!m_enabled || touches.empty()) return View::touchesBegan(touches);
    auto keep = shared_from_this();
    const Point p = touches.front()->locationInView(this);
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    beginTracking(p);
    ControlEvents events = ControlEvent::TouchDown;
    if (touches.front()->tapCount() > 1) events |= ControlEvent::TouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const Touches& touches) {
    if (!m_tracking || touches.empty()) return View::touchesMoved(touches);
    auto keep = shared_from_this();
    const Point p = touches.front()->locationInView(this);
    const bool inside = isInside(p);
    // Read before it is overwritten below; comparing the two tells an enter or exit from a plain
    // drag.
    const bool was = m_touchInside;
    m_touchInside = inside;
    setHighlighted(inside);
    continueTracking(p);
    ControlEvents events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    if (inside && !was) events = ControlEvent::TouchDragEnter | ControlEvent::TouchDragInside;
    if (!inside && was) events = ControlEvent::TouchDragExit | ControlEvent::TouchDragOutside;
    // Enter and exit come before the drag itself.
    if (events & (ControlEvent::TouchDragEnter | ControlEvent::TouchDragExit)) {
        sendActionsForControlEvents(events & (ControlEvent::TouchDragEnter | ControlEvent::TouchDragExit));
        events &= ~(ControlEvent::TouchDragEnter | ControlEvent::TouchDragExit);
    }
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const Touches& touches) {
    if (!m_tracking || touches.empty()) return View::touchesEnded(touches);
    auto keep = shared_from_this();
    const Point p = touches.front()->locationInView(this);
    const bool inside = isInside(p);
    // Tracking ends before the hook and actions run, so they find isTracking() false.
    m_tracking = false;
    m_touchInside = inside;
    setHighlighted(false);
    endTracking(p, inside);
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const Touches& touches) {
    if (!m_tracking) return View::touchesCancelled(touches);
    auto keep = shared_from_this();
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

void Control::describeProperties(std::string& out) const {
    if (!m_enabled) out += " disabled";
    if (m_selected) out += " selected";
    if (m_highlighted) out += " highlighted";
}

void Control::beWayBack() {
    // The handler holds the control weakly, so keeping it does not keep the control alive; a gone
    // or disabled control ignores the press.
    std::weak_ptr<View> weak = weak_from_this();
    setWayBack([weak] {
        if (auto control = std::static_pointer_cast<Control>(weak.lock()); control && control->isEnabled())
            control->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    });
}

}  // namespace platform::ui
