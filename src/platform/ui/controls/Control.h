#pragma once
// A view that turns touches into events and sends them to its targets: touch down, drag
// enter and exit, up inside and outside, cancel, value and editing changes. A finger that
// leaves the control by more than 70 points counts as outside.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/View.h"

#include <cstdint>
#include <functional>

namespace platform::ui {

using ControlEvents = uint32_t;
struct ControlEvent {
    static constexpr ControlEvents TouchDown = 1u << 0;
    static constexpr ControlEvents TouchDownRepeat = 1u << 1;
    static constexpr ControlEvents TouchDragInside = 1u << 2;
    static constexpr ControlEvents TouchDragOutside = 1u << 3;
    static constexpr ControlEvents TouchDragEnter = 1u << 4;
    static constexpr ControlEvents TouchDragExit = 1u << 5;
    static constexpr ControlEvents TouchUpInside = 1u << 6;
    static constexpr ControlEvents TouchUpOutside = 1u << 7;
    static constexpr ControlEvents TouchCancel = 1u << 8;
    static constexpr ControlEvents ValueChanged = 1u << 12;
    static constexpr ControlEvents EditingDidBegin = 1u << 16;
    static constexpr ControlEvents EditingChanged = 1u << 17;
    static constexpr ControlEvents EditingDidEnd = 1u << 18;
    static constexpr ControlEvents EditingDidEndOnExit = 1u << 19;
    static constexpr ControlEvents AllTouchEvents = 0x00000FFFu;
    static constexpr ControlEvents AllEditingEvents = 0x000F0000u;
    static constexpr ControlEvents AllEvents = 0xFFFFFFFFu;
};

using ControlState = uint32_t;
struct ControlStates {
    static constexpr ControlState Normal = 0;
    static constexpr ControlState Highlighted = 1u << 0;
    static constexpr ControlState Disabled = 1u << 1;
    static constexpr ControlState Selected = 1u << 2;
};

class Control : public View {
public:
    using Action = std::function<void(const std::shared_ptr<Control>& sender)>;

    explicit Control(const Rect& frame = {}) : View(frame) {}

    // The action runs for `events` while `target` lives (held weakly); a null target
    // means always. Actions run in the order they were added.
    void addTarget(const std::shared_ptr<void>& target, Action action, ControlEvents events);
    void addAction(Action action, ControlEvents events) {
        CORVINA_ASSERT_MAIN_THREAD();
        addTarget(nullptr, std::move(action), events);
    }
    // Removes the actions of `target` (every action for a null target) for `events`.
    void removeTarget(const std::shared_ptr<void>& target, ControlEvents events = ControlEvent::AllEvents);
    size_t actionCount(ControlEvents events = ControlEvent::AllEvents) const;
    void sendActionsForControlEvents(ControlEvents events);
    // This control is the way back while it is shown (View::setWayBack): going back presses it,
    // its touch-up-inside actions running as for a tap.
    void beWayBack();

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

    std::string className() const override { return "Control"; }

protected:
    void describeProperties(std::string& out) const override;
    // Hooks around tracking; the touch is in this control's coordinates.
    virtual void beginTracking(Point /*point*/) {}
    virtual void continueTracking(Point /*point*/) {}
    virtual void endTracking(Point /*point*/, bool /*inside*/) {}
    virtual void stateChanged() {}

private:
    bool isInside(Point p) const;
    struct Target {
        std::weak_ptr<void> target;
        bool hasTarget;
        Action action;
        ControlEvents events;
    };
    std::vector<Target> m_targets;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
};

}  // namespace platform::ui
