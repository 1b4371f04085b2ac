/*
 * Holds an on/off state and a tint on top of Control. The user's tap arrives at endTracking() and
 * sends an event, while the setters store the state silently.
 */
#pragma once
// An on/off switch; a tap flips it and sends value-changed.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Control.h"

namespace platform::ui {

class Switch : public Control {
public:
    static std::shared_ptr<Switch> make(const Rect& frame = {});
    // Only the origin of the given frame is used; its size is replaced by 51 by 31.
    explicit Switch(const Rect& frame = {}) : Control(Rect(frame.x(), frame.y(), 51, 31)) {}

    bool isOn() const { return m_on; }
    void setOn(bool on) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_on = on;
    }
    void setOnAnimated(bool on, bool /*animated*/) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_on = on;
    }
    const std::optional<Color>& onTintColor() const { return m_onTint; }
    void setOnTintColor(std::optional<Color> color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_onTint = std::move(color);
    }

    std::string className() const override { return "Switch"; }

protected:
    void endTracking(Point point, bool inside) override;
    void describeProperties(std::string& out) const override;

private:
    bool m_on = false;
    std::optional<Color> m_onTint;
};

}  // namespace platform::ui
