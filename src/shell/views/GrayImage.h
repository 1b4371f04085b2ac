#pragma once
// Grey copies of pictures for the offline-message cells.

#include "platform/ui/images/Image.h"

#include <memory>

// An 8-bit grey picture without alpha, as many pixels wide and high as the image's size in
// points (truncated): luminance 0.299 R + 0.587 G + 0.114 B drawn over black, so transparent
// parts come out black. Returned opaque. nullptr (and a log line) for a missing image or one
// smaller than a point.
std::shared_ptr<platform::ui::Image> createGrayCopy(const std::shared_ptr<platform::ui::Image>& image);
