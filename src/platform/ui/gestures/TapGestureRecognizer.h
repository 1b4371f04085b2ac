#pragma once
// Recognises a tap (or `numberOfTapsRequired` taps in a row) that does not move far.

#include "platform/ui/views/GestureRecognizer.h"

namespace platform::ui {

class TapGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<TapGestureRecognizer> make(Action action = nullptr);
    int numberOfTapsRequired() const { return m_taps; }
    void setNumberOfTapsRequired(int taps) { m_taps = taps < 1 ? 1 : taps; }
    std::string className() const override { return "TapGestureRecognizer"; }

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;

private:
    int m_taps = 1;
    Point m_start;
};

}  // namespace platform::ui
