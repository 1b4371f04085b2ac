#include "shell/common/ColorHex.h"

#include <charconv>

namespace {

double component(std::string_view hex, size_t at) {
    if (at + 2 > hex.size()) return 0;
    unsigned value = 0;
    const char* first = hex.data() + at;
    const auto [end, ec] = std::from_chars(first, first + 2, value, 16);
    if (ec != std::errc() || end != first + 2) return 0;
    return value / 255.0;
}

}  // namespace

platform::ui::Color hexChangeFloat(std::string_view hex) {
    return {component(hex, 0), component(hex, 2), component(hex, 4), 1};
}
