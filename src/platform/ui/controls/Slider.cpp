/*
 * Maps a finger's x position to a value in the range and reports changes. The begin, continue and
 * end of a touch all run through track(), which stores through setValue(), so the clamping lives
 * in one place.
 */
#include "platform/ui/controls/Slider.h"
#include "platform/foundation/ThreadCheck.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace platform::ui {

std::shared_ptr<Slider> Slider::make(const Rect& frame) { return std::make_shared<Slider>(frame); }

void Slider::setValue(double value) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (std::isnan(value)) return;
    // std::clamp needs low <= high: with the minimum set to 5 while the maximum is still 1, the
    // value becomes 5.
    m_value = std::clamp(value, m_min, std::max(m_min, m_max));
}

void Slider::setMinimumValue(double v) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_min = v;
    setValue(m_value);
}

void Slider::setMaximumValue(double v) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_max = v;
    setValue(m_value);
}

void Slider::track(Point p) {
    const double w = bounds().width();
    if (w <= 0) return;
    const double before = m_value;
    // A width of 200, a range of 0 to 10 and x = 50 give 2.5.
    setValue(m_min + (m_max - m_min) * std::clamp(p.x / w, 0.0, 1.0));
    if (m_value != before) {
        m_moved = true;
        if (m_continuous) sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

void Slider::endTracking(Point point, bool) {
    track(point);
    // m_moved remembers a change made at any point of the drag, for the single event at its end.
    if (m_moved && !m_continuous) sendActionsForControlEvents(ControlEvent::ValueChanged);
    m_moved = false;
}

void Slider::describeProperties(std::string& out) const {
    Control::describeProperties(out);
    out += fmt::format(" value={:g} range={:g}..{:g}", m_value, m_min, m_max);
}

}  // namespace platform::ui
