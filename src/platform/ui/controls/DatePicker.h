#pragma once
// A date picker: a date kept within its optional minimum and maximum. Picking a date (as
// the wheels would) sends value-changed; setting it from code does not.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Control.h"

#include <chrono>

namespace platform::ui {

class DatePicker : public Control {
public:
    using Date = std::chrono::system_clock::time_point;
    enum class Mode { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };

    static std::shared_ptr<DatePicker> make(const Rect& frame = {});
    explicit DatePicker(const Rect& frame = {});

    Date date() const { return m_date; }
    void setDate(Date date);
    void setDateAnimated(Date date, bool /*animated*/) {
        CORVINA_ASSERT_MAIN_THREAD();
        setDate(date);
    }
    const std::optional<Date>& minimumDate() const { return m_min; }
    void setMinimumDate(std::optional<Date> date);
    const std::optional<Date>& maximumDate() const { return m_max; }
    void setMaximumDate(std::optional<Date> date);
    Mode datePickerMode() const { return m_mode; }
    void setDatePickerMode(Mode mode) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_mode = mode;
    }
    // The user turns the wheels to `date`.
    void pickDate(Date date);

    std::string className() const override { return "DatePicker"; }

protected:
    void describeProperties(std::string& out) const override;

private:
    Date m_date;
    std::optional<Date> m_min, m_max;
    Mode m_mode = Mode::DateAndTime;
};

}  // namespace platform::ui
