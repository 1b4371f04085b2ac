/*
 * Rectangle overlap and union, affine transforms, and text forms of the geometry types.
 */
#include "platform/ui/views/Geometry.h"

#include <fmt/format.h>
#include <algorithm>

namespace platform::ui {

bool Rect::intersects(const Rect& r) const { return !intersection(r).isEmpty(); }

Rect Rect::intersection(const Rect& r) const {
    const double x0 = std::max(minX(), r.minX());
    const double y0 = std::max(minY(), r.minY());
    const double x1 = std::min(maxX(), r.maxX());
    const double y1 = std::min(maxY(), r.maxY());
    // Rectangles that only touch do not intersect: spans 0 to 10 and 10 to 20 give x0 = x1 = 10.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
    // An empty rectangle adds nothing; otherwise its origin would stretch the union.
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    const double x0 = std::min(minX(), r.minX());
    const double y0 = std::min(minY(), r.minY());
    return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
}

AffineTransform AffineTransform::makeRotation(double radians) {
    const double s = std::sin(radians);
    const double co = std::cos(radians);
    return {co, s, -s, co, 0, 0};
}

// Applies this transform first, then t: a move by 10 followed by a scale of 2 gives tx = 20.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::invert() const {
    const double det = a * d - b * c;
    // A transform that cannot be inverted is returned unchanged, so callers get no sign of
    // failure.
    if (det == 0 || !std::isfinite(det)) return *this;
    AffineTransform r{d / det, -b / det, -c / det, a / det, 0, 0};
    // Sends the old translation through the inverted matrix and negates it: scale 2 with tx 10
    // gives scale 0.5 with tx -5.
    r.tx = -(tx * r.a + ty * r.c);
    r.ty = -(tx * r.b + ty * r.d);
    return r;
}

// Gives the upright box around the four moved corners, which for a rotation can be larger than the
// shape itself.
Rect AffineTransform::apply(const Rect& r) const {
    const Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                        apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Doubled braces print as single ones, so a point reads {1, 2} and a rectangle {{1, 2}, {3, 4}}.
std::string toString(Point p) { return fmt::format("{{{:g}, {:g}}}", p.x, p.y); }
std::string toString(Size s) { return fmt::format("{{{:g}, {:g}}}", s.width, s.height); }
std::string toString(const Rect& r) { return fmt::format("{{{}, {}}}", toString(r.origin), toString(r.size)); }

}  // namespace platform::ui
