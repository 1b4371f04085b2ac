/*
 * Requests scale 1, so the one-point square is a single pixel.
 */
#include "shell/views/ImageColorful.h"

std::shared_ptr<platform::ui::Image> imageWithColor(const platform::ui::Color& color) {
    return platform::ui::Image::imageWithColor(color, {1, 1}, 1);
}
