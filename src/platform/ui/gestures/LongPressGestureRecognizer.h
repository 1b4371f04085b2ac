#pragma once
// Recognises a finger held still for `minimumPressDuration` (timed on the main run loop):
// Began then, Changed on moves, Ended on lift.

#include "platform/ui/views/GestureRecognizer.h"

namespace platform::ui {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<LongPressGestureRecognizer> make(Action action = nullptr);
    ~LongPressGestureRecognizer() override;
    double minimumPressDuration() const { return m_minimum; }
    void setMinimumPressDuration(double seconds) { m_minimum = seconds < 0 ? 0 : seconds; }
    double allowableMovement() const { return m_allowable; }
    void setAllowableMovement(double points) { m_allowable = points; }
    std::string className() const override { return "LongPressGestureRecognizer"; }

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

private:
    void cancelTimer();
    double m_minimum = 0.5;
    double m_allowable = 10;
    Point m_start;
};

}  // namespace platform::ui
