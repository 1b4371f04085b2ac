// The platform's picture reader (PNG and JPEG, told apart by their signatures) on any bytes.
// A picture that decodes must have the pixels its size says, and encode again as PNG.
#include "platform/foundation/Log.h"
#include "platform/ui/views/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::LogCapture quiet;  // every refused picture is a log line
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto image = platform::ui::Image::imageWithData(bytes)) {
        const auto pixels = image->pixels();
        if (!pixels || pixels->data.size() != static_cast<size_t>(pixels->width) * static_cast<size_t>(pixels->height))
            std::abort();
        if (pixels->width <= 256 && pixels->height <= 256 && image->pngData().empty()) std::abort();
    }
    quiet.clear();
    return 0;
}
