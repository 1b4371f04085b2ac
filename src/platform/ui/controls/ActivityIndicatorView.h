/*
 * Holds the style and the two flags behind the spinner's visibility; starting and stopping change
 * flags and visibility, and no timer or drawing is set up here.
 */
#pragma once
// A spinner; hidden while stopped unless told otherwise.

#include "platform/ui/views/View.h"

namespace platform::ui {

class ActivityIndicatorView : public View {
public:
    enum class Style { WhiteLarge = 0, White = 1, Gray = 2 };

    static std::shared_ptr<ActivityIndicatorView> initWithActivityIndicatorStyle(Style style);
    // Leaves the style at White whatever the frame's size; initWithActivityIndicatorStyle sets
    // both together.
    explicit ActivityIndicatorView(const Rect& frame = {});

    Style style() const { return m_style; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    std::string className() const override { return "ActivityIndicatorView"; }

protected:
    void describeProperties(std::string& out) const override;

private:
    Style m_style = Style::White;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
};

}  // namespace platform::ui
