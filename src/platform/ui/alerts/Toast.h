#pragma once
// A short text shown over everything (in the application's alert window) for a duration,
// fading out at its end, then removed on the main run loop. The text is kept as given, leading blanks included. A new
// toast hides those still showing, so two never lie over each other.

#include "platform/ui/views/View.h"

namespace platform::ui {

class Toast : public View {
public:
    static std::shared_ptr<Toast> showText(std::string text, double seconds = 2.0);
    Toast() = default;

    const std::string& text() const { return m_text; }
    double duration() const { return m_duration; }
    void dismiss();

    std::string className() const override { return "Toast"; }
    std::vector<std::string> texts() const override { return {m_text}; }

protected:
    void describeProperties(std::string& out) const override;

private:
    static constexpr double kFadeSeconds = 0.3;
    void fade(double seconds);

    std::string m_text;
    double m_duration = 0;
};

}  // namespace platform::ui
