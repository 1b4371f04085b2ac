/*
 * Builds images that carry only name, size, scale and caps. The two resizing methods leave the
 * source image untouched and set caps on a copy, so an image shared between screens can be
 * stretched differently by each.
 */
#include "platform/ui/Image.h"

#include <fmt/format.h>

namespace platform::ui {

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    // The size stays zero here, which matters to the stretch method below.
    return std::make_shared<Image>(name, Size{}, 1);
}

std::shared_ptr<Image> Image::make(std::string name, Size size, double scale) {
    return std::make_shared<Image>(std::move(name), size, scale);
}

std::shared_ptr<Image> Image::stretchableImageWithLeftCapWidthTopCapHeight(double leftCapWidth,
                                                                           double topCapHeight) const {
    auto copy = std::make_shared<Image>(*this);
    EdgeInsets caps;
    caps.left = leftCapWidth;
    caps.top = topCapHeight;
    // Leaves a one-point middle: width 20 with a left cap of 9 gives a right cap of 10. A cap
    // wider than the image clamps to 0, and with an unknown (zero) size the far cap also stays 0.
    if (leftCapWidth > 0 && m_size.width > 0) caps.right = std::max(0.0, m_size.width - leftCapWidth - 1);
    if (topCapHeight > 0 && m_size.height > 0) caps.bottom = std::max(0.0, m_size.height - topCapHeight - 1);
    copy->m_capInsets = caps;
    return copy;
}

std::shared_ptr<Image> Image::resizableImageWithCapInsets(const EdgeInsets& insets) const {
    auto copy = std::make_shared<Image>(*this);
    copy->m_capInsets = insets;
    return copy;
}

std::string Image::describe() const {
    if (!isResizable()) return m_name;
    return fmt::format("{} caps({:g},{:g},{:g},{:g})", m_name, m_capInsets.top, m_capInsets.left,
                       m_capInsets.bottom, m_capInsets.right);
}

}  // namespace platform::ui
