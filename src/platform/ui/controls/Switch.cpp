/*
 * Flips the state when a touch ends inside the switch, storing it before value-changed goes out so
 * that handlers read the new state.
 */
#include "platform/ui/controls/Switch.h"

namespace platform::ui {

std::shared_ptr<Switch> Switch::make(const Rect& frame) { return std::make_shared<Switch>(frame); }

void Switch::endTracking(Point, bool inside) {
    if (!inside) return;
    m_on = !m_on;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Switch::describeProperties(std::string& out) const {
    Control::describeProperties(out);
    out += m_on ? " on" : " off";
}

}  // namespace platform::ui
