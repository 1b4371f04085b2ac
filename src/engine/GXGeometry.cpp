/*
 * Compares points, sizes and rectangles by absolute difference and reads them from brace-delimited
 * text. The two pair parsers hand their text to splitWithForm, which checks its shape, and turn
 * the pieces into numbers with toFloat. The rectangle parser first cuts its text into two such
 * pairs and then takes the same path.
 */
#include "engine/GXGeometry.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace gx {

namespace {

// From 1.0 upwards neighbouring floats are at least FLT_EPSILON apart, so the test there amounts
// to exact equality; a NaN is near nothing.
bool near(float a, float b) { return std::fabs(a - b) < FLT_EPSILON; }

// "{a,b}" → the two texts a and b. Text after the closing brace is ignored.
bool splitWithForm(std::string_view text, std::string pieces[2]) {
    if (text.empty()) return false;
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
    const std::string_view inner = text.substr(open + 1, close - open - 1);
    // Refuses nested braces: "{{1,2}" gives the inner text "{1,2", which still holds one.
    if (inner.empty() || inner.find_first_of("{}") != std::string_view::npos) return false;
    const size_t comma = inner.find(',');
    if (comma == std::string_view::npos || inner.find(',', comma + 1) != std::string_view::npos) return false;
    const std::string_view first = inner.substr(0, comma);
    const std::string_view second = inner.substr(comma + 1);
    if (first.empty() || second.empty()) return false;
    pieces[0] = first;
    pieces[1] = second;
    return true;
}

float toFloat(const std::string& piece) { return static_cast<float>(std::atof(piece.c_str())); }

}  // namespace

bool GXPoint::equals(const GXPoint& other) const { return near(x, other.x) && near(y, other.y); }

bool GXSize::equals(const GXSize& other) const { return near(width, other.width) && near(height, other.height); }

void GXRect::setRect(float x, float y, float width, float height) {
    origin.setPoint(x, y);
    size.setSize(width, height);
}

bool GXRect::equals(const GXRect& other) const { return origin.equals(other.origin) && size.equals(other.size); }

// With x 10 and width -5 a point would need x >= 10 and x <= 5, so such a rectangle contains
// nothing.
bool GXRect::containsPoint(const GXPoint& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

GXPoint GXPointFromString(const char* text) {
    std::string pieces[2];
    if (text == nullptr || !splitWithForm(text, pieces)) return GXPointZero;
    return {toFloat(pieces[0]), toFloat(pieces[1])};
}

GXSize GXSizeFromString(const char* text) {
    std::string pieces[2];
    if (text == nullptr || !splitWithForm(text, pieces)) return GXSizeZero;
    return {toFloat(pieces[0]), toFloat(pieces[1])};
}

GXRect GXRectFromString(const char* text) {
    if (text == nullptr) return GXRectZero;
    const std::string_view all(text);
    const size_t open = all.find('{');
    size_t close = all.find('}');
    // Moves on to the third closing brace, the outer one of a well-formed rectangle: in
    // "{{1,2},{3,4}}" they stand at 5, 11 and 12.
    for (int i = 1; i < 3 && close != std::string_view::npos; ++i) close = all.find('}', close + 1);
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return GXRectZero;
    // For "{{1,2},{3,4}}" this is "{1,2},{3,4}".
    const std::string_view content = all.substr(open + 1, close - open - 1);
    // The separating comma is sought only after the first pair's brace, because the pair has a
    // comma of its own.
    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string_view::npos) return GXRectZero;
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string_view::npos) return GXRectZero;
    std::string point[2];
    std::string size[2];
    if (!splitWithForm(content.substr(0, comma), point) || !splitWithForm(content.substr(comma + 1), size))
        return GXRectZero;
    return {toFloat(point[0]), toFloat(point[1]), toFloat(size[0]), toFloat(size[1])};
}

}  // namespace gx
