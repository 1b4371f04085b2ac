#pragma once
// A colour: RGBA components in 0…1, or a pattern that tiles an image.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

class Image;

class Color {
public:
    Color() = default;  // clear
    Color(double r, double g, double b, double a = 1);

    static Color colorWithRedGreenBlueAlpha(double r, double g, double b, double a) { return {r, g, b, a}; }
    static Color colorWithWhiteAlpha(double white, double a) { return {white, white, white, a}; }
    static Color colorWithPatternImage(std::shared_ptr<Image> image);
    // "#rrggbb", "0xrrggbb" or "rrggbb", optionally followed by two alpha digits; surrounding
    // blanks are ignored. Anything else gives nothing.
    static std::optional<Color> fromHexString(std::string_view text);

    static Color clearColor() { return {0, 0, 0, 0}; }
    static Color blackColor() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }
    static Color yellowColor() { return {1, 1, 0, 1}; }
    static Color orangeColor() { return {1, 0.5, 0, 1}; }

    double red() const { return m_r; }
    double green() const { return m_g; }
    double blue() const { return m_b; }
    double alpha() const { return m_a; }
    Color colorWithAlphaComponent(double a) const;
    const std::shared_ptr<Image>& patternImage() const { return m_pattern; }
    bool isClear() const { return !m_pattern && m_a == 0; }

    // "#rrggbb", "#rrggbbaa" when not opaque, or "pattern(name)".
    std::string describe() const;
    // The same, appended to `out`.
    void describeInto(std::string& out) const;
    bool operator==(const Color& o) const;

private:
    double m_r = 0, m_g = 0, m_b = 0, m_a = 0;
    std::shared_ptr<Image> m_pattern;
};

}  // namespace platform::ui
