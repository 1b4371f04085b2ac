/*
 * Redraws a picture at one pixel per point and replaces each pixel's colour with its luminance.
 */
#include "shell/views/GrayImage.h"

#include "platform/foundation/Log.h"

#include <cmath>

using namespace platform::ui;

std::shared_ptr<Image> createGrayCopy(const std::shared_ptr<Image>& image) {
    if (!image) {
        platform::log("createGrayCopy: no image");
        return nullptr;
    }
    // A size of 40.7 x 40.7 becomes 40 x 40, and 0.6 becomes 0, which leaves nothing to draw.
    const Size size{std::trunc(image->size().width), std::trunc(image->size().height)};
    auto drawn = image->drawnInCanvas(size, Rect({0, 0}, size), 1);
    if (!drawn || !drawn->pixels()) {
        platform::logf("createGrayCopy: cannot make a {}x{} grey picture", size.width, size.height);
        return nullptr;
    }
    Image::Pixels grey = *drawn->pixels();
    // The weights add up to 1, so v stays within 0 to 255; pure red gives 0.299 * 255 = 76.2,
    // stored as 76.
    for (Rgba& p : grey.data) {
        // The colour's luminance; the coverage stays, so that rounded corners stay see-through.
        const auto v = static_cast<uint8_t>(std::lround(0.299 * p.r + 0.587 * p.g + 0.114 * p.b));
        p = {v, v, v, p.a};
    }
    return Image::imageWithPixels(std::move(grey), 1);
}
