#pragma once
// Grey copies of pictures for the offline-message cells.

#include "platform/ui/views/Image.h"

#include <memory>

// A grey picture as many pixels wide and high as the image's size in points (truncated):
// luminance 0.299 R + 0.587 G + 0.114 B with the image's own alpha kept, so that transparent
// parts (an avatar's rounded corners) stay transparent. nullptr (and a log line) for a missing
// image or one smaller than a point.
std::shared_ptr<platform::ui::Image> createGrayCopy(const std::shared_ptr<platform::ui::Image>& image);
