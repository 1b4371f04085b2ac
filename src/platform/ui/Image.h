#pragma once
// An image as the screens name it: a bundle name, a size in points and the stretch caps
// that a resizable background keeps. Pixels are not held here.

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>

namespace platform::ui {

class Image {
public:
    // An image known by its bundle name ("btn_title.png"); an empty name gives nullptr.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    // An image of a given size and name (for images made in code).
    static std::shared_ptr<Image> make(std::string name, Size size, double scale = 1);

    const std::string& name() const { return m_name; }
    Size size() const { return m_size; }
    double scale() const { return m_scale; }
    const EdgeInsets& capInsets() const { return m_capInsets; }
    bool isResizable() const { return m_capInsets != EdgeInsets{}; }
    double leftCapWidth() const { return m_capInsets.left; }
    double topCapHeight() const { return m_capInsets.top; }

    // A copy that stretches only its middle: the right cap is one point past the left
    // cap, the bottom cap one past the top cap (0 leaves that axis unstretched).
    std::shared_ptr<Image> stretchableImageWithLeftCapWidthTopCapHeight(double leftCapWidth,
                                                                        double topCapHeight) const;
    std::shared_ptr<Image> resizableImageWithCapInsets(const EdgeInsets& insets) const;

    std::string describe() const;

    Image(std::string name, Size size, double scale) : m_name(std::move(name)), m_size(size), m_scale(scale) {}

private:
    std::string m_name;
    Size m_size;
    double m_scale = 1;
    EdgeInsets m_capInsets;
};

}  // namespace platform::ui
