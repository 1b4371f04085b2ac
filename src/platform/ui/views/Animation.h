#pragma once
// A layer animation added to a view by key: a property path with from/to values or key
// frames, a duration, a delay, repeats and reversing. It does not change the view's model
// values: while it runs the screen shows its values over them (View::presentation, Motion.h).
// It runs on the main run loop for its whole time and then tells its delegate.

#include "platform/foundation/Clock.h"

#include "platform/ui/views/Geometry.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::ui {

class Animation;

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation& /*animation*/) {}
    virtual void animationDidStopFinished(Animation& /*animation*/, bool /*finished*/) {}
};

using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect, AffineTransform>;

class Animation : public std::enable_shared_from_this<Animation> {
public:
    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

    // "transform.rotation.z", "position", "opacity", …
    static std::shared_ptr<Animation> animationWithKeyPath(std::string keyPath);

    const std::string& keyPath() const { return m_keyPath; }
    const AnimationValue& fromValue() const { return m_from; }
    void setFromValue(AnimationValue v) { m_from = std::move(v); }
    const AnimationValue& toValue() const { return m_to; }
    void setToValue(AnimationValue v) { m_to = std::move(v); }
    // Key-frame values, in order.
    const std::vector<AnimationValue>& values() const { return m_values; }
    void setValues(std::vector<AnimationValue> values) { m_values = std::move(values); }
    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    double beginTime() const { return m_beginTime; }  // delay after adding
    void setBeginTime(double seconds) { m_beginTime = seconds; }
    double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double count) { m_repeatCount = count; }
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool on) { m_autoreverses = on; }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool on) { m_removedOnCompletion = on; }
    const std::string& timingFunction() const { return m_timing; }
    void setTimingFunction(std::string name) { m_timing = std::move(name); }
    // A cubic Bézier timing curve from (0, 0) to (1, 1) through two control points (before
    // the named function).
    struct ControlPoints {
        double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
        bool operator==(const ControlPoints&) const = default;
    };
    const std::optional<ControlPoints>& timingControlPoints() const { return m_controlPoints; }
    void setTimingFunctionWithControlPoints(double x1, double y1, double x2, double y2) {
        m_controlPoints = ControlPoints{x1, y1, x2, y2};
    }

    std::shared_ptr<AnimationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<AnimationDelegate>& d) { m_delegate = d; }

    // Delay plus every repeat (twice when reversing); infinite when repeating for ever.
    double totalTime() const;
    bool isRunning() const { return m_running; }

private:
    friend class View;
    friend class Animator;
    std::string m_keyPath;
    AnimationValue m_from, m_to;
    std::vector<AnimationValue> m_values;
    double m_duration = 0.25;
    double m_beginTime = 0;
    double m_repeatCount = 0;
    bool m_autoreverses = false;
    bool m_removedOnCompletion = true;
    bool m_running = false;
    Nanos m_addedAt{0};  // when it was added to its view
    std::string m_timing;
    std::optional<ControlPoints> m_controlPoints;
    std::weak_ptr<AnimationDelegate> m_delegate;
};

}  // namespace platform::ui
