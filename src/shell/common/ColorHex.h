#pragma once
// Colours given as six hexadecimal digits without a prefix ("ff6600").

#include "platform/ui/views/Color.h"

#include <string_view>

// The pairs at 0, 2 and 4 read as red, green and blue over 255, opaque. A missing or
// unreadable pair reads 0.
platform::ui::Color hexChangeFloat(std::string_view hex);
