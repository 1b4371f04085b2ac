/*
 * Converts between one stored date and the rows of year, month, day, hour and minute wheels, in
 * local time. A turn enters through the Wheels delegate, changes a single field in wheelTurned(),
 * becomes a date again in dateOf(), is limited by setDate() and is then shown on the wheels;
 * pickDate() sends value-changed if the date moved. Because row counts and the first year depend
 * on the date, a change of date, limit or mode reloads the wheels.
 */
#include "platform/ui/controls/DatePicker.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/PickerView.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

namespace platform::ui {

namespace {

using Date = DatePicker::Date;

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

// The date in local time, and the part of a second it leaves over (added back when the
// fields are turned into a date again).
struct LocalTime {
    std::tm fields{};
    Date::duration rest{};
};

LocalTime localTimeOf(Date date) {
    LocalTime local;
    const time_t t = std::chrono::system_clock::to_time_t(date);
    localtime_r(&t, &local.fields);
    // Taken as a difference, so fields and rest add up to the original date whichever way
    // to_time_t rounds.
    local.rest = date - std::chrono::system_clock::from_time_t(t);
    return local;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The local fields as a date; a day past the month's end is its last day.
Date dateOf(LocalTime local) {
    std::tm& tm = local.fields;
    // The day is limited before mktime, which would otherwise carry it over: January 31 with the
    // month set to February 2023 would become March 3 instead of February 28.
    tm.tm_mday = std::clamp(tm.tm_mday, 1, daysInMonth(tm.tm_year + 1900, tm.tm_mon + 1));
    // Lets mktime decide on daylight saving for the new date; the flag read from the old date
    // could move the hour.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(mktime(&tm)) + local.rest;
}

int yearOf(Date date) { return localTimeOf(date).fields.tm_year + 1900; }

std::vector<DatePicker::Wheel> wheelsOf(DatePicker::Mode mode) {
    using W = DatePicker::Wheel;
    switch (mode) {
        case DatePicker::Mode::Date: return {W::Year, W::Month, W::Day};
        case DatePicker::Mode::DateAndTime: return {W::Year, W::Month, W::Day, W::Hour, W::Minute};
        case DatePicker::Mode::Time:
        case DatePicker::Mode::CountDownTimer: break;
    }
    return {W::Hour, W::Minute};
}

}  // namespace

// The wheels' data source and delegate: the date picker's wheels and the rows of each.
class DatePicker::Wheels : public PickerViewDataSource, public PickerViewDelegate {
public:
    explicit Wheels(DatePicker& picker) : m_picker(picker) {}

    int numberOfComponentsInPickerView(PickerView&) override { return static_cast<int>(m_picker.m_kinds.size()); }

    int pickerViewNumberOfRowsInComponent(PickerView&, int component) override {
        switch (kind(component)) {
            case Wheel::Year: {
                // Without limits and with a date in 2024 this gives 2100 - 1900 + 1 = 201 rows; a
                // date in 2110 raises the last year and gives 211.
                const int last =
                    std::max(m_picker.m_max ? yearOf(*m_picker.m_max) : kLastYear, yearOf(m_picker.m_date));
                return last - m_picker.firstYear() + 1;
            }
            case Wheel::Month: return 12;
            case Wheel::Day: {
                const std::tm shown = localTimeOf(m_picker.m_date).fields;
                return daysInMonth(shown.tm_year + 1900, shown.tm_mon + 1);
            }
            case Wheel::Hour: return 24;
            case Wheel::Minute: return 60;
        }
        return 0;
    }

    std::string pickerViewTitleForRowForComponent(PickerView&, int row, int component) override {
        switch (kind(component)) {
            case Wheel::Year: return fmt::format("{}年", m_picker.firstYear() + row);
            case Wheel::Month: return fmt::format("{}月", row + 1);
            case Wheel::Day: return fmt::format("{}日", row + 1);
            case Wheel::Hour:
            case Wheel::Minute: return fmt::format("{:02}", row);
        }
        return {};
    }

    void pickerViewDidSelectRowInComponent(PickerView&, int row, int component) override {
        m_picker.wheelTurned(component, row);
    }

    double pickerViewRowHeightForComponent(PickerView&, int) override { return kRowHeight; }

    // The row of `component` that shows the date.
    int rowOf(int component) const {
        // The inverse of wheelTurned(): with a first year of 1900, 1990 is row 90, and the 15th is
        // row 14.
        const std::tm shown = localTimeOf(m_picker.m_date).fields;
        switch (kind(component)) {
            case Wheel::Year: return shown.tm_year + 1900 - m_picker.firstYear();
            case Wheel::Month: return shown.tm_mon;
            case Wheel::Day: return shown.tm_mday - 1;
            case Wheel::Hour: return shown.tm_hour;
            case Wheel::Minute: return shown.tm_min;
        }
        return 0;
    }

    Wheel kind(int component) const { return m_picker.m_kinds[static_cast<size_t>(component)]; }

private:
    DatePicker& m_picker;
};

std::shared_ptr<DatePicker> DatePicker::make(const Rect& frame) {
    auto picker = std::make_shared<DatePicker>(frame);
    // Attached after construction; a picker built without make() gets its wheels at its first
    // layout.
    picker->addSubview(picker->m_wheels);
    return picker;
}

// Members are initialised in the order the header declares them, so m_mode is set before m_kinds
// is derived from it. The source reads m_date and m_kinds, which must be ready before it is
// attached to the wheels.
DatePicker::DatePicker(const Rect& frame)
    : Control(frame),
      m_date(platform::Clock::current().wall()),
      m_kinds(wheelsOf(m_mode)),
      m_source(std::make_shared<Wheels>(*this)),
      m_wheels(PickerView::make(Rect(0, 0, frame.width(), frame.height()))) {
    m_wheels->setDelegate(m_source);
    m_wheels->setDataSource(m_source);
    showDate();
}

// Never later than the date's own year, so the date's row is not negative. It depends on m_date
// and can change with it.
int DatePicker::firstYear() const { return std::min(m_min ? yearOf(*m_min) : kFirstYear, yearOf(m_date)); }

void DatePicker::showDate() {
    // Reloading comes first, as the rows to select are counted from the new first year and the
    // month's length.
    m_wheels->reloadAllComponents();
    for (int c = 0; c < m_wheels->numberOfComponents(); ++c)
        m_wheels->selectRowInComponentAnimated(m_source->rowOf(c), c, false);
}

void DatePicker::setDate(Date date) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_min && date < *m_min) date = *m_min;
    // Checked last, so the maximum wins if the two limits cross.
    if (m_max && date > *m_max) date = *m_max;
    m_date = date;
    showDate();
}

void DatePicker::setMinimumDate(std::optional<Date> date) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_min = date;
    // Applies the new limit to the present date and rebuilds the year rows, without sending
    // value-changed.
    setDate(m_date);
}

void DatePicker::setMaximumDate(std::optional<Date> date) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_max = date;
    setDate(m_date);
}

void DatePicker::setDatePickerMode(Mode mode) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_mode = mode;
    m_kinds = wheelsOf(mode);
    showDate();
}

void DatePicker::pickDate(Date date) {
    const Date before = m_date;
    setDate(date);
    // Compared after limiting, so a turn past the maximum while already at it sends nothing,
    // though the wheels are still set back.
    if (m_date != before) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void DatePicker::wheelTurned(int component, int row) {
    if (component < 0 || component >= static_cast<int>(m_kinds.size())) return;
    LocalTime local = localTimeOf(m_date);
    std::tm& tm = local.fields;
    switch (m_kinds[static_cast<size_t>(component)]) {
        // Uses the first year that goes with the present m_date, the one the rows were numbered
        // from, so this must run before the date changes.
        case Wheel::Year: tm.tm_year = firstYear() + row - 1900; break;
        case Wheel::Month: tm.tm_mon = row; break;
        case Wheel::Day: tm.tm_mday = row + 1; break;
        case Wheel::Hour: tm.tm_hour = row; break;
        case Wheel::Minute: tm.tm_min = row; break;
    }
    auto keep = weak_from_this().lock();  // the value-changed actions may let the picker go
    pickDate(dateOf(local));
}

void DatePicker::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    m_wheels->setUserInteractionEnabled(enabled);
}

void DatePicker::layoutSubviews() {
    Control::layoutSubviews();
    if (!m_wheels->superview()) addSubview(m_wheels);
    m_wheels->setFrame(Rect(0, 0, bounds().width(), bounds().height()));
}

void DatePicker::describeProperties(std::string& out) const {
    Control::describeProperties(out);
    // Whole seconds since the clock's epoch; fractions are dropped.
    out += fmt::format(" date={}", std::chrono::duration_cast<std::chrono::seconds>(m_date.time_since_epoch()).count());
}

}  // namespace platform::ui
