#pragma once
// A slider between a minimum and a maximum; dragging the finger across it sets the value
// by the position and sends value-changed (continuously, or once at the end).

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/Image.h"

namespace platform::ui {

class Slider : public Control {
public:
    static std::shared_ptr<Slider> make(const Rect& frame = {});
    explicit Slider(const Rect& frame = {}) : Control(frame) {}

    double value() const { return m_value; }
    // Clamped to the range; from code, no event.
    void setValue(double value);
    void setValueAnimated(double value, bool /*animated*/) {
        CORVINA_ASSERT_MAIN_THREAD();
        setValue(value);
    }
    double minimumValue() const { return m_min; }
    void setMinimumValue(double v);
    double maximumValue() const { return m_max; }
    void setMaximumValue(double v);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_continuous = continuous;
    }
    void setThumbImageForState(std::shared_ptr<Image> image, ControlState) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_thumb = std::move(image);
    }
    void setMinimumTrackImageForState(std::shared_ptr<Image> image, ControlState) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_minTrack = std::move(image);
    }
    void setMaximumTrackImageForState(std::shared_ptr<Image> image, ControlState) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_maxTrack = std::move(image);
    }

    std::string className() const override { return "Slider"; }

protected:
    void beginTracking(Point point) override { track(point); }
    void continueTracking(Point point) override { track(point); }
    void endTracking(Point point, bool inside) override;
    void describeProperties(std::string& out) const override;

private:
    void track(Point point);
    double m_value = 0, m_min = 0, m_max = 1;
    bool m_continuous = true;
    bool m_moved = false;
    std::shared_ptr<Image> m_thumb, m_minTrack, m_maxTrack;
};

}  // namespace platform::ui
