#pragma once
// The in-between values of animations: where a view is shown while its block animations and
// layer animations run. A block animation keeps, for each property it changed on each view, the
// value shown before the change and the new model value, and goes from one to the other over its
// duration, after its delay, by its timing curve, as many times as it repeats (back again when
// it reverses). A layer animation goes through its own from/to values or key frames and is laid
// over the model values while it runs. Time is the program clock's (platform::Clock), so that a
// test with a manual clock sees the state at the time it set and the window sees it at the
// display's rate. Main thread only.

#include "platform/foundation/Clock.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

// A timing curve: a cubic Bézier from (0, 0) to (1, 1) through two control points; the control
// points may leave the unit square in y (an overshoot).
struct TimingCurve {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    static TimingCurve linear() { return {0, 0, 1, 1}; }
    static TimingCurve easeIn() { return {0.42, 0, 1, 1}; }
    static TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    static TimingCurve easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
    static TimingCurve standard() { return {0.25, 0.1, 0.25, 1}; }
    // A block animation's curve number: 0 ease in and out, 1 ease in, 2 ease out, 3 linear.
    static TimingCurve ofBlockCurve(int curve);
    // A layer animation's: its control points, else its named function ("linear", "easeIn",
    // "easeOut", "easeInEaseOut", "default"), else linear.
    static TimingCurve of(const Animation& animation);

    // The curve's value at the fraction x of the time (0 to 1).
    double valueAt(double x) const;
};

// When an animation runs and where it is in its run at a time.
struct MotionTiming {
    Nanos start{0};  // when it was committed or added
    double delay = 0;
    double duration = 0;
    double repeatCount = 0;  // 0 means once
    bool autoreverses = false;
    bool forever = false;
    TimingCurve curve;

    // The curved fraction from the start value to the end value at `now`; nothing before the
    // delay has passed or after the last repeat.
    std::optional<double> fractionAt(Nanos now) const;
    bool hasBegun(Nanos now) const;
};

// One property of one view going from one value to another under a block animation's timing.
struct MotionTrack {
    uint64_t block = 0;
    MotionProperty property = MotionProperty::Center;
    AnimationValue from, to;
    std::shared_ptr<const MotionTiming> timing;
};

namespace motion {

// `from` and `to` of the same kind mixed by `fraction` (past 0 and 1 for an overshoot); a
// transform goes through its rotation, scales, shear and translation rather than its matrix.
AnimationValue mix(const AnimationValue& from, const AnimationValue& to, double fraction);
// The property's value in `state`, and `state` with it replaced.
AnimationValue valueOf(const MotionState& state, MotionProperty property);
void apply(MotionState& state, MotionProperty property, const AnimationValue& value);
// A block animation's track at `now` laid over `state`: the start value during the delay, the
// mixed value while it runs, nothing once it has ended.
void applyTrack(MotionState& state, const MotionTrack& track, Nanos now);
// A running layer animation, added at `addedAt`, laid over `state` at `now`: nothing outside its
// run or for a key path it does not know; a missing from or to value is the one in `state`.
void applyLayerAnimation(MotionState& state, const Animation& animation, Nanos addedAt, Nanos now);

}  // namespace motion

}  // namespace platform::ui
