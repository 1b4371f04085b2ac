#pragma once
// A font: a name and a point size. Every font measures text by the one fixed metric of
// TextMetrics, so only the size matters for layout.

#include <string>

namespace platform::ui {

class Font {
public:
    Font() = default;
    Font(std::string name, double pointSize) : m_name(std::move(name)), m_pointSize(pointSize) {}

    static Font systemFontOfSize(double size) { return {"System", size}; }
    static Font boldSystemFontOfSize(double size) { return {"System-Bold", size}; }
    static Font italicSystemFontOfSize(double size) { return {"System-Italic", size}; }
    static Font fontWithNameSize(std::string name, double size) { return {std::move(name), size}; }

    const std::string& fontName() const { return m_name; }
    double pointSize() const { return m_pointSize; }
    double lineHeight() const { return m_pointSize * 1.2; }
    Font fontWithSize(double size) const { return {m_name, size}; }

    std::string describe() const;
    bool operator==(const Font&) const = default;

private:
    std::string m_name = "System";
    double m_pointSize = 17;
};

}  // namespace platform::ui
