#pragma once
// An image: a name (its bundle name, or empty for images made in code), a size in points,
// a scale (pixels per point) and the stretch caps that a resizable background keeps, and
// the pixels when there are any (RGBA, 8 bits each, not premultiplied, top row first).
//
// imageNamed() reads bundle files through libpng and libjpeg, preferring "name@2x.png"
// on a scale-2 screen; a name with no file still gives an image of that name without
// pixels (size 0), so screens built before their pictures keep working — isInBundle()
// tells the two apart. Copies share their pixels. An image never changes once made, so any
// thread may use one.

#include "platform/ui/views/Color.h"
#include "platform/ui/views/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

class Image {
public:
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<Rgba> data;  // width × height
        Rgba at(int x, int y) const {
            return data[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        }
    };

    // An image known by its bundle name ("btn_title.png"); an empty name gives nullptr.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    // Whether the bundle holds a file for `name` (with the same search as imageNamed).
    static bool isInBundle(const std::string& name);
    // The names imageNamed() was asked for that no file of the bundle answers, each once, in the
    // order first asked, since the program started or forgetNamesWithoutFile(). Any thread.
    static std::vector<std::string> namesWithoutFile();
    static void forgetNamesWithoutFile();
    // An image of a given size and name (for images made in code), without pixels.
    static std::shared_ptr<Image> make(std::string name, Size size, double scale = 1);
    // The most pixels a picture may have; a larger one is refused (from its header) rather
    // than allocated. Pictures from the network get the lower bound: a few bytes can declare
    // a picture of hundreds of megabytes.
    static constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;
    static constexpr uint64_t kMaxNetworkPixels = 4096ull * 4096;

    // Decoded from PNG or JPEG bytes (told apart by their first bytes); nullptr when the
    // bytes are neither, are damaged or declare more than `maxPixels` pixels.
    static std::shared_ptr<Image> imageWithData(std::string_view data, double scale = 1,
                                                uint64_t maxPixels = kMaxPixels);
    // A file; "@2x" in its name means scale 2. nullptr when missing or unreadable.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::filesystem::path& path);
    // Decodes the bundle's pictures that imageNamed() takes on the main screen (each of at most
    // kMostWarmPixels pixels) into the decoded pictures kept by path, on two workers of low
    // priority, a few at a time, so that the screens made later find their pictures decoded
    // instead of decoding them on the main thread; `prepare`, when given, is called on the
    // worker with each picture's pixels (the renderer converts them for drawing there). Once per
    // process (later calls do nothing); stops at the program's end.
    using PreparePixels = void (*)(const std::shared_ptr<const Pixels>&);
    static void decodeBundleInBackground(PreparePixels prepare = nullptr);
    static constexpr uint64_t kMostWarmPixels = 640ull * 1136;  // a whole screen at scale 2
    // `size` points of one colour (1 × 1 by default) at `scale`.
    static std::shared_ptr<Image> imageWithColor(const Color& color, Size size = {1, 1}, double scale = 1);
    static std::shared_ptr<Image> imageWithPixels(Pixels pixels, double scale = 1, std::string name = {});

    const std::string& name() const { return m_name; }
    Size size() const { return m_size; }
    double scale() const { return m_scale; }
    const EdgeInsets& capInsets() const { return m_capInsets; }
    bool isResizable() const { return m_capInsets != EdgeInsets{}; }
    double leftCapWidth() const { return m_capInsets.left; }
    double topCapHeight() const { return m_capInsets.top; }
    bool hasPixels() const { return m_pixels != nullptr; }
    // The pixels (nullptr for an image without any).
    const std::shared_ptr<const Pixels>& pixels() const { return m_pixels; }
    // One pixel; clear outside the image.
    Rgba pixelAt(int x, int y) const;

    // A copy that stretches only its middle: the right cap is one point past the left
    // cap, the bottom cap one past the top cap (0 leaves that axis unstretched).
    std::shared_ptr<Image> stretchableImageWithLeftCapWidthTopCapHeight(double leftCapWidth, double topCapHeight) const;
    std::shared_ptr<Image> resizableImageWithCapInsets(const EdgeInsets& insets) const;

    // Drawing into a new picture of `canvas` points at `scale`, transparent where nothing
    // is drawn: the image drawn into `destination` (points, may reach outside the canvas),
    // sampled bilinearly. Crops and scalings are such drawings.
    std::shared_ptr<Image> drawnInCanvas(Size canvas, const Rect& destination, double scale = 1) const;
    std::shared_ptr<Image> scaledToSize(Size size, double scale = 1) const;
    // The part of the image inside `rect` (points), at the image's own scale.
    std::shared_ptr<Image> croppedToRect(const Rect& rect) const;
    // A grey copy (luminance 0.299 R + 0.587 G + 0.114 B), alpha kept.
    std::shared_ptr<Image> grayscaleImage() const;
    // An opaque copy: every pixel composited onto `background` (its alpha ignored) in linear
    // light with gamma 2.2 on 8-bit values, giving the same pixels as libpng's reader does
    // when it flattens a PNG onto a background. An image without pixels comes back as it is.
    std::shared_ptr<Image> flattenedOntoColor(const Color& background) const;
    // Whether any pixel is less than opaque.
    bool hasTransparency() const;

    // Encodings; empty for an image without pixels or when encoding fails. JPEG quality is
    // 0…1 (clamped); alpha is dropped.
    std::string pngData() const;
    std::string jpegData(double quality) const;

    std::string describe() const;

    Image(std::string name, Size size, double scale) : m_name(std::move(name)), m_size(size), m_scale(scale) {}

private:
    std::string m_name;
    Size m_size;
    double m_scale = 1;
    EdgeInsets m_capInsets;
    std::shared_ptr<const Pixels> m_pixels;
};

}  // namespace platform::ui
