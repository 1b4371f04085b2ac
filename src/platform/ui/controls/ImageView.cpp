/*
 * Shows one of two images, the highlighted one when that flag is set and such an image exists, and
 * reports the same choice in its texts and description.
 */
#include "platform/ui/controls/ImageView.h"

namespace platform::ui {

std::shared_ptr<ImageView> ImageView::make(const Rect& frame) { return std::make_shared<ImageView>(frame); }

std::shared_ptr<ImageView> ImageView::initWithImage(std::shared_ptr<Image> image) {
    // A null image is accepted and gives a frame of the default size.
    const Size s = image ? image->size() : Size{};
    auto v = std::make_shared<ImageView>(Rect(0, 0, s.width, s.height));
    v->setImage(std::move(image));
    return v;
}

// User interaction starts switched off.
ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

std::shared_ptr<Image> ImageView::currentImage() const {
    if (m_highlighted && m_highlightedImage) return m_highlightedImage;
    return m_image;
}

std::vector<std::string> ImageView::texts() const {
    if (auto i = currentImage()) return {i->name()};
    return {};
}

void ImageView::describeProperties(std::string& out) const {
    if (auto i = currentImage()) {
        out += " image=";
        out += i->describe();
    }
}

}  // namespace platform::ui
