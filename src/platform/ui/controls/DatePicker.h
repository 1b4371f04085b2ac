#pragma once
// A date picker: a date kept within its optional minimum and maximum, shown on wheels that
// the user turns. Picking a date (turning a wheel, or pickDate as the wheels would) sends
// value-changed; setting it from code does not.
//
// The wheels are a plain picker (PickerView) filling the date picker, in local time, the
// phone's Chinese way: for dates, the year ("1990年"), the month ("1月") and the day ("1日");
// for times (and a count-down, which shows the date's time of day), the hour ("09") and the
// minute ("05"); for both, the five of them. The year wheel runs from the minimum's year to
// the maximum's (1900 and 2100 where there is none, and always through the date's year); the
// day wheel has the chosen month's days. A wheel turned to a date outside the range comes
// back to the nearest date inside it; the rest of the date (its time of day, for a date's
// wheels) stays.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Control.h"

#include <chrono>

namespace platform::ui {

class PickerView;

class DatePicker : public Control {
public:
    using Date = std::chrono::system_clock::time_point;
    enum class Mode { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };
    // What a wheel shows.
    enum class Wheel { Year, Month, Day, Hour, Minute };
    static constexpr double kRowHeight = 36;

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
    void setDatePickerMode(Mode mode);
    // The user turns the wheels to `date`.
    void pickDate(Date date);

    // The wheels, and what each of their components shows.
    const std::shared_ptr<PickerView>& wheels() const { return m_wheels; }
    const std::vector<Wheel>& wheelKinds() const { return m_kinds; }

    void setEnabled(bool enabled) override;
    void layoutSubviews() override;
    std::string className() const override { return "DatePicker"; }

protected:
    void describeProperties(std::string& out) const override;

private:
    class Wheels;
    friend class Wheels;
    // The year of the wheel's first row.
    int firstYear() const;
    // The wheels turned to the date.
    void showDate();
    // The user turned component `component` to `row`.
    void wheelTurned(int component, int row);

    Date m_date;
    std::optional<Date> m_min, m_max;
    Mode m_mode = Mode::DateAndTime;
    std::vector<Wheel> m_kinds;
    std::shared_ptr<Wheels> m_source;
    std::shared_ptr<PickerView> m_wheels;
};

}  // namespace platform::ui
