#include "platform/ui/controls/DatePicker.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ThreadCheck.h"

#include <fmt/format.h>

namespace platform::ui {

std::shared_ptr<DatePicker> DatePicker::make(const Rect& frame) { return std::make_shared<DatePicker>(frame); }

DatePicker::DatePicker(const Rect& frame) : Control(frame), m_date(platform::Clock::current().wall()) {}

void DatePicker::setDate(Date date) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_min && date < *m_min) date = *m_min;
    if (m_max && date > *m_max) date = *m_max;
    m_date = date;
}

void DatePicker::setMinimumDate(std::optional<Date> date) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_min = date;
    setDate(m_date);
}

void DatePicker::setMaximumDate(std::optional<Date> date) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_max = date;
    setDate(m_date);
}

void DatePicker::pickDate(Date date) {
    const Date before = m_date;
    setDate(date);
    if (m_date != before) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void DatePicker::describeProperties(std::string& out) const {
    Control::describeProperties(out);
    out += fmt::format(" date={}", std::chrono::duration_cast<std::chrono::seconds>(m_date.time_since_epoch()).count());
}

}  // namespace platform::ui
