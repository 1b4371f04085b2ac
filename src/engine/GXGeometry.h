#pragma once
// Points, sizes and rectangles of 32-bit floats. Values are compared within FLT_EPSILON;
// that rule holds throughout the engine.

namespace gx {

class GXPoint {
public:
    constexpr GXPoint() = default;
    constexpr GXPoint(float px, float py) : x(px), y(py) {}

    void setPoint(float px, float py) {
        x = px;
        y = py;
    }
    GXPoint operator+(const GXPoint& o) const { return {x + o.x, y + o.y}; }
    GXPoint operator-(const GXPoint& o) const { return {x - o.x, y - o.y}; }
    GXPoint operator*(float a) const { return {x * a, y * a}; }
    GXPoint operator/(float a) const { return {x / a, y / a}; }
    // |dx| < FLT_EPSILON and |dy| < FLT_EPSILON.
    bool equals(const GXPoint& other) const;

    float x = 0.0f;
    float y = 0.0f;
};

class GXSize {
public:
    constexpr GXSize() = default;
    constexpr GXSize(float w, float h) : width(w), height(h) {}

    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    bool equals(const GXSize& other) const;

    float width = 0.0f;
    float height = 0.0f;
};

class GXRect {
public:
    constexpr GXRect() = default;
    constexpr GXRect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}

    // Negative sizes are kept as they come.
    void setRect(float x, float y, float width, float height);
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    bool equals(const GXRect& other) const;
    // Edges included; a NaN coordinate is never contained.
    bool containsPoint(const GXPoint& point) const;

    GXPoint origin;
    GXSize size;
};

inline constexpr GXPoint GXPointZero{0.0f, 0.0f};
inline constexpr GXSize GXSizeZero{0.0f, 0.0f};
inline constexpr GXRect GXRectZero{0.0f, 0.0f, 0.0f, 0.0f};

// Parse "{x,y}", "{w,h}" and "{{x,y},{w,h}}" as written in the engine's property lists.
// Any malformed text (null included) gives the zero value.
GXPoint GXPointFromString(const char* text);
GXSize GXSizeFromString(const char* text);
GXRect GXRectFromString(const char* text);

}  // namespace gx
