#pragma once
// One-colour images for button backgrounds.

#include "platform/ui/views/Color.h"
#include "platform/ui/views/Image.h"

#include <memory>

// A 1 × 1 point image filled with `color`.
std::shared_ptr<platform::ui::Image> imageWithColor(const platform::ui::Color& color);
