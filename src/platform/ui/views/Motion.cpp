/*
 * Works out what a view shows at a given moment by laying animations over a MotionState that
 * starts as its model values. Both applyTrack() and applyLayerAnimation() ask a MotionTiming for a
 * curved fraction, mix two values by it and write the result into the state they were handed.
 * Nothing is kept between calls, so the same inputs give the same picture at the same time. The
 * order of calls matters: a later one overwrites an earlier one on the same property, and a layer
 * animation without a from or to value reads the state as the earlier ones left it.
 */
#include "platform/ui/views/Motion.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace platform::ui {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Delays and durations are seconds held as doubles, so clock differences keep their fractions of a
// second here.
double seconds(Nanos n) { return std::chrono::duration<double>(n).count(); }

// The fraction is not limited: from 0 to 10 at 1.1 gives 11, which is how an overshooting curve
// passes its end value.
double lerp(double a, double b, double f) { return a + (b - a) * f; }

// A transform as rotation, then scales and shear, then translation: the matrix
// [[a c] [b d]] is R(angle) · [[sx shear] [0 sy]].
struct Parts {
    // The defaults are the identity transform; the angle is in radians.
    double angle = 0, sx = 1, sy = 1, shear = 0, tx = 0, ty = 0;
};

// The first column (a, b) gives the angle and sx; the second column, turned back by that angle,
// gives the shear and sy. As sx is a length it is never negative, so a mirror shows in sy: a flip
// with a = -1 and d = 1 reads as a half turn with sx 1 and sy -1.
Parts decompose(const AffineTransform& t) {
    Parts p;
    p.sx = std::hypot(t.a, t.b);
    // A first column of zero length has no direction; with angle 0 the second column goes
    // unchanged into shear and sy.
    p.angle = p.sx > 0 ? std::atan2(t.b, t.a) : 0;
    const double cosA = std::cos(p.angle), sinA = std::sin(p.angle);
    p.shear = t.c * cosA + t.d * sinA;
    p.sy = -t.c * sinA + t.d * cosA;
    p.tx = t.tx;
    p.ty = t.ty;
    return p;
}

// The inverse of decompose(): the first column is the rotated (sx, 0), the second the rotated
// (shear, sy).
AffineTransform compose(const Parts& p) {
    const double cosA = std::cos(p.angle), sinA = std::sin(p.angle);
    return {cosA * p.sx, sinA * p.sx, cosA * p.shear - sinA * p.sy, sinA * p.shear + cosA * p.sy, p.tx, p.ty};
}

AffineTransform mixTransforms(const AffineTransform& from, const AffineTransform& to, double f) {
    const Parts a = decompose(from), b = decompose(to);
    // Both angles come from atan2 and lie within half a turn of 0, so one correction is enough.
    // From 170° to -170° the difference is -340°, which becomes 20°, and the view turns through
    // 180° instead of almost all the way back.
    double turn = b.angle - a.angle;  // the shorter way round
    if (turn > kPi) turn -= 2 * kPi;
    if (turn < -kPi) turn += 2 * kPi;
    return compose({a.angle + turn * f, lerp(a.sx, b.sx, f), lerp(a.sy, b.sy, f), lerp(a.shear, b.shear, f),
                    lerp(a.tx, b.tx, f), lerp(a.ty, b.ty, f)});
}

// Lets setKeyPath() pass over a value that is not a number when the path needs one.
std::optional<double> number(const AnimationValue& v) {
    if (const double* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}

// The value a layer key path reads from `state`; nothing for a path it does not know.
AnimationValue keyPathValue(const MotionState& s, std::string_view path) {
    const Parts t = decompose(s.transform);
    if (path == "position") return s.center;
    if (path == "position.x") return s.center.x;
    if (path == "position.y") return s.center.y;
    if (path == "opacity") return s.alpha;
    if (path == "bounds") return s.bounds;
    if (path == "bounds.size") return s.bounds.size;
    if (path == "transform") return s.transform;
    // Read as a plain number, so an animation of this path does not take the shorter way: from 0
    // to 2π it makes a whole turn, where mixing two transforms would see no turn at all.
    if (path == "transform.rotation" || path == "transform.rotation.z") return t.angle;
    // One number for two axes: scales of 1 and 3 read as 2. Writing this path sets both axes
    // alike.
    if (path == "transform.scale") return (t.sx + t.sy) / 2;
    if (path == "transform.scale.x") return t.sx;
    if (path == "transform.scale.y") return t.sy;
    if (path == "transform.translation.x") return t.tx;
    if (path == "transform.translation.y") return t.ty;
    if (path == "transform.translation") return Size{t.tx, t.ty};
    return {};
}

// A path it does not know, or a value of the wrong kind for its path, leaves the state as it was.
void setKeyPath(MotionState& s, std::string_view path, const AnimationValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return;
    const std::optional<double> n = number(v);
    // Split before any change, so that replacing one part keeps the others: setting the rotation
    // leaves scales, shear and translation alone.
    Parts t = decompose(s.transform);
    // Stays true when a branch of the first chain has dealt with the path; false sends the path on
    // to the parts of the transform below.
    bool transformPart = true;
    if (path == "position") {
        if (const Point* p = std::get_if<Point>(&v)) s.center = *p;
        return;
    }
    if (path == "position.x" && n) {
        s.center.x = *n;
    } else if (path == "position.y" && n) {
        s.center.y = *n;
    } else if (path == "opacity" && n) {
        // A curve that overshoots can carry the mixed value outside 0 to 1.
        s.alpha = std::clamp(*n, 0.0, 1.0);
    } else if (path == "bounds") {
        if (const Rect* r = std::get_if<Rect>(&v)) s.bounds = *r;
    } else if (path == "bounds.size") {
        if (const Size* z = std::get_if<Size>(&v)) s.bounds.size = *z;
    } else if (path == "transform") {
        if (const AffineTransform* m = std::get_if<AffineTransform>(&v)) s.transform = *m;
    } else {
        transformPart = false;
    }
    if (transformPart) return;
    if ((path == "transform.rotation" || path == "transform.rotation.z") && n) {
        t.angle = *n;
    } else if (path == "transform.scale" && n) {
        t.sx = t.sy = *n;
    } else if (path == "transform.scale.x" && n) {
        t.sx = *n;
    } else if (path == "transform.scale.y" && n) {
        t.sy = *n;
    } else if (path == "transform.translation.x" && n) {
        t.tx = *n;
    } else if (path == "transform.translation.y" && n) {
        t.ty = *n;
    } else if (path == "transform.translation") {
        if (const Size* z = std::get_if<Size>(&v)) {
            t.tx = z->width;
            t.ty = z->height;
        } else {
            return;
        }
    } else {
        return;
    }
    s.transform = compose(t);
}

// A transition "transition.<kind>.<side>": moveIn and push bring the view in from that side,
// fade brings it in from transparent.
bool applyTransition(MotionState& s, std::string_view path, double f) {
    constexpr std::string_view kPrefix = "transition.";
    // False tells applyLayerAnimation() that this is no transition and the path should be read as
    // a key path.
    if (path.substr(0, kPrefix.size()) != kPrefix) return false;
    const std::string_view rest = path.substr(kPrefix.size());
    if (rest.substr(0, 4) == "fade") {
        // Multiplied rather than set, so the fade ends at the view's own alpha: a view of alpha
        // 0.5 shows 0.25 halfway.
        s.alpha *= std::clamp(f, 0.0, 1.0);
        return true;
    }
    const size_t dot = rest.find('.');
    // Without a side the view comes from the right.
    const std::string_view side = dot == std::string_view::npos ? "fromRight" : rest.substr(dot + 1);
    // `left` is the part of the way still to go. A view 320 wide coming from the right stands 240
    // points to the right of its place at f = 0.25 and on its place at f = 1.
    const double w = s.bounds.size.width, h = s.bounds.size.height, left = 1 - f;
    double dx = 0, dy = 0;
    if (side == "fromTop") dy = -h * left;
    if (side == "fromBottom") dy = h * left;
    if (side == "fromLeft") dx = -w * left;
    if (side == "fromRight") dx = w * left;
    s.center.x += dx;
    s.center.y += dy;
    return true;
}

}  // namespace

// Curves ------------------------------------------------------------------------------------

TimingCurve TimingCurve::ofBlockCurve(int curve) {
    switch (curve) {
        case 1: return easeIn();
        case 2: return easeOut();
        case 3: return linear();
        // Takes 0 and also any number outside 1 to 3.
        default: return easeInEaseOut();
    }
}

TimingCurve TimingCurve::of(const Animation& animation) {
    if (const auto& p = animation.timingControlPoints()) return {p->x1, p->y1, p->x2, p->y2};
    const std::string& name = animation.timingFunction();
    if (name == "easeIn") return easeIn();
    if (name == "easeOut") return easeOut();
    if (name == "easeInEaseOut") return easeInEaseOut();
    if (name == "default") return standard();
    return linear();
}

// Time is the curve's x and progress its y, so the curve's parameter t is first found for the
// given x and y is then read at that t. For easeInEaseOut at 0.5 the first guess t = 0.5 already
// fits and the result is 0.5.
double TimingCurve::valueAt(double x) const {
    // Written as a negation so that NaN also gives 0.
    if (!(x > 0)) return 0;
    if (x >= 1) return 1;
    const auto bezier = [](double p1, double p2, double t) {
        const double u = 1 - t;
        // The end points are 0 and 1, so the first term of the cubic vanishes and the last carries
        // no factor.
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // With both control points on the diagonal, x and y are the same function of t and there is
    // nothing to solve.
    if (x1 == y1 && x2 == y2) return x;  // the straight line
    // The parameter t at which the curve's x is `x`: Newton's steps, bisection when they stray
    // (x(t) rises from 0 to 1 for control points whose x lies in 0 to 1).
    const double cx1 = std::clamp(x1, 0.0, 1.0), cx2 = std::clamp(x2, 0.0, 1.0);
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(cx1, cx2, t) - x;
        if (std::abs(error) < 1e-7) return bezier(y1, y2, t);
        const double u = 1 - t;
        // The derivative of the curve's x with respect to t.
        const double slope = 3 * u * u * cx1 + 6 * u * t * (cx2 - cx1) + 3 * t * t * (1 - cx2);
        // Dividing by a slope near zero would throw the next guess far away, so bisection takes
        // over.
        if (std::abs(slope) < 1e-6) break;
        t -= error / slope;
        if (t < 0 || t > 1) break;
    }
    // Works because x(t) rises: a value too small moves the lower end up, one too large moves the
    // upper end down. Sixty halvings are more than the tolerance needs.
    double low = 0, high = 1;
    t = x;
    for (int i = 0; i < 60; ++i) {
        const double value = bezier(cx1, cx2, t);
        if (std::abs(value - x) < 1e-7) break;
        (value < x ? low : high) = t;
        t = (low + high) / 2;
    }
    return bezier(y1, y2, t);
}

// Timing ------------------------------------------------------------------------------------

bool MotionTiming::hasBegun(Nanos now) const { return seconds(now - start) >= delay; }

std::optional<double> MotionTiming::fractionAt(Nanos now) const {
    const double elapsed = seconds(now - start) - delay;
    // A duration of zero or NaN gives no fraction, so the model value shows at once.
    if (elapsed < 0 || !(duration > 0)) return std::nullopt;
    // One cycle of a reversing animation is the way there and the way back, so it lasts two
    // durations.
    const double cycle = duration * (autoreverses ? 2 : 1);
    const double repeats = repeatCount > 0 ? repeatCount : 1;
    // An infinite repeat count runs on even when `forever` is not set. At the exact end there is
    // already no fraction.
    if (!forever && std::isfinite(repeats) && elapsed >= cycle * repeats) return std::nullopt;
    // With a duration of 2 that reverses, 3 seconds in gives 3 / 2 = 1.5, folded below to 0.5:
    // halfway back. The curve is applied after the fold, so the way back retraces the way there.
    double p = std::fmod(elapsed, cycle) / duration;
    if (p > 1) p = 2 - p;
    return curve.valueAt(p);
}

// Values ------------------------------------------------------------------------------------

namespace motion {

AnimationValue mix(const AnimationValue& from, const AnimationValue& to, double f) {
    // Values of different kinds have no in-between, so the end value shows for the whole run.
    if (from.index() != to.index()) return to;
    if (const double* a = std::get_if<double>(&from)) return lerp(*a, std::get<double>(to), f);
    if (const Point* a = std::get_if<Point>(&from)) {
        const Point& b = std::get<Point>(to);
        return Point{lerp(a->x, b.x, f), lerp(a->y, b.y, f)};
    }
    if (const Size* a = std::get_if<Size>(&from)) {
        const Size& b = std::get<Size>(to);
        return Size{lerp(a->width, b.width, f), lerp(a->height, b.height, f)};
    }
    if (const Rect* a = std::get_if<Rect>(&from)) {
        const Rect& b = std::get<Rect>(to);
        return Rect{lerp(a->x(), b.x(), f), lerp(a->y(), b.y(), f), lerp(a->width(), b.width(), f),
                    lerp(a->height(), b.height(), f)};
    }
    if (const AffineTransform* a = std::get_if<AffineTransform>(&from))
        return mixTransforms(*a, std::get<AffineTransform>(to), f);
    return to;
}

AnimationValue valueOf(const MotionState& s, MotionProperty property) {
    switch (property) {
        case MotionProperty::Center: return s.center;
        case MotionProperty::Bounds: return s.bounds;
        case MotionProperty::Transform: return s.transform;
        case MotionProperty::Alpha: return s.alpha;
    }
    return {};
}

void apply(MotionState& s, MotionProperty property, const AnimationValue& v) {
    switch (property) {
        case MotionProperty::Center:
            if (const Point* p = std::get_if<Point>(&v)) s.center = *p;
            break;
        case MotionProperty::Bounds:
            if (const Rect* r = std::get_if<Rect>(&v)) s.bounds = *r;
            break;
        case MotionProperty::Transform:
            if (const AffineTransform* t = std::get_if<AffineTransform>(&v)) s.transform = *t;
            break;
        case MotionProperty::Alpha:
            // Clamped because a curve that overshoots mixes past 0 or 1.
            if (const double* a = std::get_if<double>(&v)) s.alpha = std::clamp(*a, 0.0, 1.0);
            break;
    }
}

void applyTrack(MotionState& state, const MotionTrack& track, Nanos now) {
    if (!track.timing) return;
    if (!track.timing->hasBegun(now)) {
        apply(state, track.property, track.from);  // held at the start during the delay
        return;
    }
    // After the last repeat there is no fraction and the state keeps the model value it came with.
    if (const std::optional<double> f = track.timing->fractionAt(now))
        apply(state, track.property, mix(track.from, track.to, *f));
}

// Unlike a block track, nothing is held during the delay: the state stays as it is until the
// animation begins.
void applyLayerAnimation(MotionState& state, const Animation& animation, Nanos addedAt, Nanos now) {
    MotionTiming timing;
    timing.start = addedAt;
    // A negative begin time counts as no delay.
    timing.delay = std::max(0.0, animation.beginTime());
    timing.duration = animation.duration();
    timing.repeatCount = animation.repeatCount();
    timing.autoreverses = animation.autoreverses();
    timing.forever = !std::isfinite(animation.totalTime());
    timing.curve = TimingCurve::of(animation);
    const std::optional<double> f = timing.fractionAt(now);
    if (!f) return;
    const std::string& path = animation.keyPath();
    if (applyTransition(state, path, *f)) return;
    const auto& frames = animation.values();
    AnimationValue value;
    if (frames.size() >= 2) {
        // Frames are spaced evenly over the run. With 4 frames, f = 0.5 gives at = 1.5, halfway
        // between frames 1 and 2. The clamp keeps an overshoot within the frames.
        const double at = std::clamp(*f, 0.0, 1.0) * static_cast<double>(frames.size() - 1);
        // At f = 1 the index would be the last frame, which has no successor; one less gives a
        // full mix into that last frame.
        const size_t i = std::min(static_cast<size_t>(at), frames.size() - 2);
        value = mix(frames[i], frames[i + 1], at - static_cast<double>(i));
    } else if (frames.size() == 1) {
        // A single frame is held for the whole run.
        value = frames.front();
    } else {
        const AnimationValue current = keyPathValue(state, path);
        const AnimationValue& from =
            std::holds_alternative<std::monostate>(animation.fromValue()) ? current : animation.fromValue();
        const AnimationValue& to =
            std::holds_alternative<std::monostate>(animation.toValue()) ? current : animation.toValue();
        value = mix(from, to, *f);
    }
    setKeyPath(state, path, value);
}

}  // namespace motion

}  // namespace platform::ui
