#pragma once
// A decoded picture of the file caches: 8-bit RGB pixels, read from JPEG or PNG bytes and
// written as JPEG with a quality. Images with transparency are flattened onto white.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CacheImage {
public:
    // nullptr for bytes that are no JPEG or PNG picture (or larger than 16384 on a side).
    static std::shared_ptr<CacheImage> decode(std::string_view bytes);
    // A picture of `width` x `height` filled with one colour.
    static std::shared_ptr<CacheImage> make(int width, int height, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255);

    // JPEG bytes at `quality` (0 to 1); nothing for an empty picture.
    std::optional<std::string> encodeJpeg(double quality) const;
    // The picture resampled to `width` x `height` (at least 1 x 1).
    std::shared_ptr<CacheImage> scaled(int width, int height) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }  // RGB rows, top first

    CacheImage(int width, int height, std::vector<uint8_t> pixels)
        : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};
