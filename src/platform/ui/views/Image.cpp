/*
 * Decodes PNG and JPEG into RGBA pixels, wraps them in images sized in points, derives new images
 * from those and encodes them again. A lookup by name tries candidate files against a locked cache
 * of decoded pictures; a miss reads, decodes and stores the file. Background workers fill that
 * same cache ahead of time. Images share their pixels, so the methods that alter a picture work on
 * a copy. Failures give null or an empty string, but an unknown non-empty name gives an image
 * without pixels.
 */
#include "platform/ui/views/Image.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/ui/views/Screen.h"

#include <fmt/format.h>
#include <jpeglib.h>
#include <png.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <sys/stat.h>

namespace platform::ui {

namespace {

bool isPng(std::string_view d) { return d.size() >= 8 && d.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8); }
bool isJpeg(std::string_view d) {
    return d.size() >= 3 && static_cast<unsigned char>(d[0]) == 0xFF && static_cast<unsigned char>(d[1]) == 0xD8;
}

std::shared_ptr<Image::Pixels> decodePng(std::string_view data, uint64_t maxPixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Reads only the header, so the size can be judged before room for the pixels is allocated.
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        platform::logf("Image: unreadable PNG: {}", image.message);
        return nullptr;
    }
    // Widened to 64 bits before multiplying: 70000 × 70000 is 4.9 billion, which would wrap in 32
    // bits and pass the bound.
    if (static_cast<uint64_t>(image.width) * image.height > maxPixels || image.width == 0 || image.height == 0) {
        png_image_free(&image);
        platform::log("Image: PNG too large");
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    auto px = std::make_shared<Image::Pixels>();
    px->width = static_cast<int>(image.width);
    px->height = static_cast<int>(image.height);
    px->data.resize(static_cast<size_t>(image.width) * image.height);
    // A row stride of 0 means rows packed without padding, which is how `data` is laid out: width
    // × height pixels, top row first.
    if (!png_image_finish_read(&image, nullptr, px->data.data(), 0, nullptr)) {
        platform::logf("Image: damaged PNG: {}", image.message);
        png_image_free(&image);
        return nullptr;
    }
    return px;
}

// `mgr` must stay the first member: libjpeg hands back a pointer to it, and jpegFail() casts that
// pointer to the whole struct to reach `jump`.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so this logs the message and jumps back to the
// setjmp() of the running decoder or encoder, which then sees 1 instead of 0.
void jpegFail(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    platform::logf("Image: JPEG: {}", message);
    std::longjmp(err->jump, 1);
}

// Takes libjpeg's warnings and trace messages and drops them; they do not stop a decode, only
// error_exit does.
void jpegQuiet(j_common_ptr, int) {}

std::shared_ptr<Image::Pixels> decodeJpeg(std::string_view data, uint64_t maxPixels) {
    // Zeroed so that jpeg_destroy_decompress() can be called on it even when the failure comes
    // from jpeg_create_decompress() itself.
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    // Everything that must be released after a failure lives outside the jump.
    auto px = std::make_shared<Image::Pixels>();
    // Must be set before the first libjpeg call that can fail; every later error lands here, and
    // `px` is released by the normal return.
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // Refused from the header: starting a progressive picture reads all of it into memory.
    if (static_cast<uint64_t>(info.image_width) * info.image_height > maxPixels) {
        platform::log("Image: JPEG too large");
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // Four bytes a pixel with alpha filled as opaque, the layout of Rgba, so that libjpeg can
    // write its rows straight into `data`.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    px->width = static_cast<int>(info.output_width);
    px->height = static_cast<int>(info.output_height);
    px->data.resize(static_cast<size_t>(px->width) * static_cast<size_t>(px->height));
    // jpeg_read_scanlines() advances output_scanline itself; the row pointer is worked out anew
    // from it on each pass.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(&px->data[static_cast<size_t>(info.output_scanline) * info.output_width]);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return px;
}

std::vector<std::string> bundleCandidates(const std::string& name) {
    std::filesystem::path p(name);
    std::string stem = p.stem().string();
    std::string ext = p.extension().string();
    if (ext.empty()) ext = ".png";
    const std::string dir = p.has_parent_path() ? p.parent_path().string() + "/" : "";
    std::vector<std::string> out;
    const bool retina = Screen::mainScreen().scale() >= 2;
    const bool named2x = stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0;
    if (retina && !named2x) out.push_back(dir + stem + "@2x" + ext);
    out.push_back(dir + stem + ext);
    if (!retina && !named2x) out.push_back(dir + stem + "@2x" + ext);
    return out;
}

// What imageNamed() was asked for without a file to answer it.
struct NamesWithoutFile {
    // Guards both containers: `names` keeps the order of first asking, `seen` keeps a name from
    // being listed twice.
    std::mutex lock;
    std::vector<std::string> names;
    std::set<std::string> seen;
};
NamesWithoutFile& namesWithoutFileRecord() {
    static NamesWithoutFile record;
    return record;
}

// Clamps before scaling, so values outside 0 to 1 cannot wrap in the cast; 0.5 becomes 127.5 and
// rounds to 128.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Pictures decoded from files, kept by path while the file stays as it was read (its size and
// time), so that a screen made again (a room entered again) does not decode its pictures again.
// At most kBytes of pixels; the least recently used go first. Any thread.
class DecodedFiles {
public:
    // Nanoseconds are part of the comparison so that a file rewritten with the same size within
    // one second still counts as changed.
    struct Stamp {
        int64_t size = 0;
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

    static DecodedFiles& shared() {
        // Never deleted, because a background worker may still be using the cache while static
        // objects are being destroyed at exit.
        static DecodedFiles* files = new DecodedFiles;  // lives to the end of the process
        return *files;
    }
    // The size and time of a regular file, from one stat; nullopt when there is none.
    static std::optional<Stamp> stampOf(const std::filesystem::path& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return Stamp{static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                     static_cast<int64_t>(st.st_mtim.tv_nsec)};
    }
    // Only an exact stamp match is a hit. An entry with an old stamp stays where it is until
    // keep() replaces it or evicts it to make room.
    std::shared_ptr<const Image> find(const std::string& path, const Stamp& stamp) {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_entries.find(path);
        if (it == m_entries.end() || !(it->second.stamp == stamp)) return nullptr;
        it->second.used = ++m_clock;
        return it->second.image;
    }
    void keep(const std::string& path, const Stamp& stamp, std::shared_ptr<const Image> image) {
        const auto& px = image->pixels();
        const size_t bytes = px ? px->data.size() * sizeof(Rgba) : 0;
        // A picture larger than the whole budget is not kept, as it would push out everything else
        // and still not fit.
        if (bytes > kBytes) return;
        std::lock_guard<std::mutex> guard(m_mutex);
        // The old entry for this path leaves the total first; otherwise its bytes would count
        // twice and evict pictures needlessly.
        if (auto old = m_entries.find(path); old != m_entries.end()) {
            m_total -= old->second.bytes;
            m_entries.erase(old);
        }
        // Evicts until the newcomer fits: with 60 MiB held and 8 MiB arriving, entries go until at
        // most 56 MiB remain. Images already handed out keep their pixels through their own shared
        // pointers.
        while (m_total + bytes > kBytes && !m_entries.empty()) {
            auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                           [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
            m_total -= oldest->second.bytes;
            m_entries.erase(oldest);
        }
        m_entries[path] = Entry{stamp, std::move(image), bytes, ++m_clock};
        m_total += bytes;
    }

private:
    // 64 MiB, which at four bytes a pixel is one picture of 4096 × 4096.
    static constexpr size_t kBytes = 64u * 1024 * 1024;
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const Image> image;
        size_t bytes = 0;
        uint64_t used = 0;
    };
    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
    size_t m_total = 0;
    // A counter raised on each hit and each store, not a time; the entry with the smallest `used`
    // is the least recently used.
    uint64_t m_clock = 0;
};

}  // namespace

std::shared_ptr<Image> Image::imageWithPixels(Pixels pixels, double scale, std::string name) {
    // Written as a negation so that NaN is caught along with zero and negative scales.
    if (!(scale > 0)) scale = 1;
    // The size is in points: 200 × 100 pixels at scale 2 make an image of 100 × 50. It is computed
    // before the next line moves `pixels` away.
    auto image = std::make_shared<Image>(std::move(name), Size{pixels.width / scale, pixels.height / scale}, scale);
    image->m_pixels = std::make_shared<const Pixels>(std::move(pixels));
    return image;
}

// The format is chosen by the leading bytes, not by a file name. Empty data gives null without a
// log line.
std::shared_ptr<Image> Image::imageWithData(std::string_view data, double scale, uint64_t maxPixels) {
    std::shared_ptr<Pixels> px;
    if (isPng(data))
        px = decodePng(data, maxPixels);
    else if (isJpeg(data))
        px = decodeJpeg(data, maxPixels);
    else if (!data.empty())
        platform::log("Image: data is neither PNG nor JPEG");
    if (!px) return nullptr;
    return imageWithPixels(std::move(*px), scale);
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::filesystem::path& path) {
    std::error_code ec;
    // On a screen of scale 2 a file named with "@2x" beside the one asked for is taken first.
    const std::string asked = path.stem().string();
    // The recursion is one level deep, since the sharper name ends in "@2x" and fails this test.
    // If the sharper file cannot be decoded, the plain one is tried.
    if (Screen::mainScreen().scale() >= 2 && !(asked.size() > 3 && asked.compare(asked.size() - 3, 3, "@2x") == 0)) {
        auto sharper = path;
        sharper.replace_filename(asked + "@2x" + path.extension().string());
        if (std::filesystem::is_regular_file(sharper, ec))
            if (auto image = imageWithContentsOfFile(sharper)) return image;
    }
    // Taken before the file is read. If the file changes in between, the picture is stored under
    // the old stamp, so the next lookup misses and decodes again.
    const auto stamp = DecodedFiles::stampOf(path);
    if (!stamp) return nullptr;
    if (auto decoded = DecodedFiles::shared().find(path.string(), *stamp)) return std::make_shared<Image>(*decoded);
    auto data = readFile(path);
    if (!data) return nullptr;
    const std::string stem = path.stem().string();
    const double scale = stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0 ? 2 : 1;
    auto image = imageWithData(*data, scale);
    if (!image) return nullptr;
    image->m_name = path.filename().string();
    // The cache gets its own Image, so a caller that renames the returned one, as imageNamed()
    // does, leaves the cached one alone; the pixels are shared.
    DecodedFiles::shared().keep(path.string(), *stamp, std::make_shared<const Image>(*image));
    return image;
}

namespace {

// Width × height from a PNG file's header; 0 when it is no PNG.
uint64_t pngPixels(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The PNG signature, the first chunk's length and its type fill 16 bytes; width and height
    // follow as big-endian 32-bit numbers at 16 and 20. A shorter file counts as no PNG.
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return 0;
    if (head[0] != 0x89 || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return 0;
    const auto be = [&](int at) {
        return uint64_t{head[at]} << 24 | uint64_t{head[at + 1]} << 16 | uint64_t{head[at + 2]} << 8 | head[at + 3];
    };
    return be(16) * be(20);
}

// The bundle's pictures imageNamed() takes at `scale`, within the bound.
std::vector<std::filesystem::path> warmPictures(double scale) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // Looks at the top level of the bundle only. Errors go to `ec` instead of being thrown, and
    // one in stepping through the directory ends the listing with what was found so far.
    for (std::filesystem::directory_iterator it(paths::bundle(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        // Pictures named .jpg are taken too when they hold PNG bytes (their size is read from them).
        const std::string extension = path.extension().string();
        if ((extension != ".png" && extension != ".jpg") || !std::filesystem::is_regular_file(path, ec)) continue;
        const std::string stem = path.stem().string();
        const bool named2x = stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0;
        // On a sharp screen the "@2x" file stands in for its plain one, else the other way round.
        if (scale >= 2 && !named2x && std::filesystem::exists(path.parent_path() / (stem + "@2x" + extension), ec))
            continue;
        if (scale < 2 && named2x) continue;
        const uint64_t pixels = pngPixels(path);
        // Zero means the file holds no PNG, so real JPEG files are left to be decoded when they
        // are asked for.
        if (pixels > 0 && pixels <= Image::kMostWarmPixels) files.push_back(path);
    }
    return files;
}

// Set once at the program's end and not cleared; workers check it before each picture and before
// queueing more work.
std::atomic<bool> g_warmStopped{false};

// Two workers take the pictures in turns.
constexpr size_t kWarmWorkers = 2;

// Decodes the next few of every kWarmWorkers-th picture from `from`, then queues the rest, so
// that the program's end waits for a few.
void decodeSome(std::shared_ptr<std::vector<std::filesystem::path>> files, size_t from, Image::PreparePixels prepare) {
    constexpr size_t kAtOnce = 4;
    size_t next = from;
    // The stride keeps the workers apart: the one from 0 takes pictures 0, 2, 4, 6 and queues
    // itself again from 8, the one from 1 takes 1, 3, 5, 7 and goes on from 9.
    for (size_t n = 0; n < kAtOnce && next < files->size() && !g_warmStopped.load(); ++n, next += kWarmWorkers) {
        // The result is wanted for its side effect: loading the picture leaves it in DecodedFiles,
        // where imageNamed() finds it later.
        const auto image = Image::imageWithContentsOfFile((*files)[next]);
        if (image && image->hasPixels() && prepare != nullptr) prepare(image->pixels());
    }
    if (next >= files->size() || g_warmStopped.load()) return;
    // Each queued block holds the shared list, which therefore lives until the last worker is
    // done.
    dispatch::async(dispatch::globalQueue(dispatch::Priority::Low),
                    [files, next, prepare] { decodeSome(files, next, prepare); });
}

}  // namespace

void Image::decodeBundleInBackground(PreparePixels prepare) {
    static std::atomic<bool> started{false};
    // Runs once per process; a later call returns at once and its `prepare` is ignored.
    if (started.exchange(true)) return;
    ProgramEnd::enrol(ProgramEnd::Stage::Connections, [] { g_warmStopped.store(true); });
    const double scale = Screen::mainScreen().scale();
    dispatch::async(dispatch::globalQueue(dispatch::Priority::Low), [scale, prepare] {
        auto files = std::make_shared<std::vector<std::filesystem::path>>(warmPictures(scale));
        // Only the workers from 1 up are queued here; this block itself goes on as worker 0.
        for (size_t first = 1; first < kWarmWorkers; ++first)
            dispatch::async(dispatch::globalQueue(dispatch::Priority::Low),
                            [files, first, prepare] { decodeSome(files, first, prepare); });
        decodeSome(files, 0, prepare);
    });
}

// Tests only that a candidate file exists, not that it can be decoded.
bool Image::isInBundle(const std::string& name) {
    if (name.empty()) return false;
    std::error_code ec;
    for (const auto& c : bundleCandidates(name))
        if (std::filesystem::is_regular_file(paths::bundleFile(c), ec)) return true;
    return false;
}

std::vector<std::string> Image::namesWithoutFile() {
    auto& record = namesWithoutFileRecord();
    const std::lock_guard<std::mutex> hold(record.lock);
    return record.names;
}

void Image::forgetNamesWithoutFile() {
    auto& record = namesWithoutFileRecord();
    const std::lock_guard<std::mutex> hold(record.lock);
    // Both are cleared together; a name left in `seen` would not be listed again when next asked
    // for.
    record.names.clear();
    record.seen.clear();
}

// Returns null only for an empty name. When no candidate exists or none can be decoded, the name
// is recorded and the caller gets an image of zero size that still carries it.
std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    for (const auto& c : bundleCandidates(name)) {
        const auto path = paths::bundleFile(c);
        const auto stamp = DecodedFiles::stampOf(path);
        if (!stamp) continue;
        // A picture decoded already is answered from this one stat: the candidates come in the
        // order imageWithContentsOfFile() would take them, so there is no sharper file to look for.
        if (auto decoded = DecodedFiles::shared().find(path.string(), *stamp)) {
            auto image = std::make_shared<Image>(*decoded);
            // The image answers to the name that was asked for, not to the file name stored with
            // the cached copy.
            image->m_name = name;
            return image;
        }
        if (auto image = imageWithContentsOfFile(path)) {
            image->m_name = name;
            return image;
        }
    }
    auto& record = namesWithoutFileRecord();
    {
        const std::lock_guard<std::mutex> hold(record.lock);
        if (record.seen.insert(name).second) record.names.push_back(name);
    }
    return std::make_shared<Image>(name, Size{}, 1);
}

std::shared_ptr<Image> Image::make(std::string name, Size size, double scale) {
    return std::make_shared<Image>(std::move(name), size, scale);
}

std::shared_ptr<Image> Image::imageWithColor(const Color& color, Size size, double scale) {
    if (!(scale > 0)) scale = 1;
    Pixels px;
    // At least one pixel each way, so a size of 0 still gives a picture. The point size is then
    // derived from whole pixels: 10.3 points at scale 2 round to 21 pixels, so the image is 10.5
    // points wide.
    px.width = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    px.height = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    if (static_cast<uint64_t>(px.width) * static_cast<uint64_t>(px.height) > kMaxPixels) return nullptr;
    px.data.assign(static_cast<size_t>(px.width) * static_cast<size_t>(px.height),
                   Rgba{toByte(color.red()), toByte(color.green()), toByte(color.blue()), toByte(color.alpha())});
    return imageWithPixels(std::move(px), scale);
}

// Coordinates are in pixels, not points; outside the picture, or without pixels, the result is a
// default Rgba.
Rgba Image::pixelAt(int x, int y) const {
    if (!m_pixels || x < 0 || y < 0 || x >= m_pixels->width || y >= m_pixels->height) return {};
    return m_pixels->at(x, y);
}

std::shared_ptr<Image> Image::stretchableImageWithLeftCapWidthTopCapHeight(double leftCapWidth,
                                                                           double topCapHeight) const {
    auto copy = std::make_shared<Image>(*this);
    EdgeInsets caps;
    caps.left = leftCapWidth;
    caps.top = topCapHeight;
    // Leaves one point between the caps to stretch: a width of 21 with a left cap of 10 gives a
    // right cap of 10. A left cap wider than the image gives 0, and a cap of 0 leaves both sides
    // at 0.
    if (leftCapWidth > 0 && m_size.width > 0) caps.right = std::max(0.0, m_size.width - leftCapWidth - 1);
    if (topCapHeight > 0 && m_size.height > 0) caps.bottom = std::max(0.0, m_size.height - topCapHeight - 1);
    copy->m_capInsets = caps;
    return copy;
}

std::shared_ptr<Image> Image::resizableImageWithCapInsets(const EdgeInsets& insets) const {
    auto copy = std::make_shared<Image>(*this);
    copy->m_capInsets = insets;
    return copy;
}

// Draws the image into a transparent canvas, both given in points, stretching it to `destination`.
// An image without pixels or an empty destination leaves the canvas clear.
std::shared_ptr<Image> Image::drawnInCanvas(Size canvas, const Rect& destination, double scale) const {
    if (!(scale > 0)) scale = 1;
    Pixels out;
    const double w = canvas.width * scale;
    const double h = canvas.height * scale;
    // Checked while still in floating point, so NaN and huge sizes are refused before the
    // conversion to int.
    if (!(w >= 1 && h >= 1) || w * h > static_cast<double>(kMaxPixels)) return nullptr;
    out.width = static_cast<int>(std::lround(w));
    out.height = static_cast<int>(std::lround(h));
    out.data.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), Rgba{});
    if (m_pixels && destination.width() > 0 && destination.height() > 0) {
        const Pixels& src = *m_pixels;
        // Destination in output pixels; each output pixel centre maps back into the source.
        const double dx = destination.x() * scale, dy = destination.y() * scale;
        // Source pixels per output pixel: 100 source pixels drawn 50 wide at scale 1 give 2.
        const double sx = src.width / (destination.width() * scale), sy = src.height / (destination.height() * scale);
        // The loops are clipped to the canvas, so a destination that begins left of or above it,
        // as in croppedToRect(), writes no pixel outside `data`.
        const int x0 = std::max(0, static_cast<int>(std::floor(dx)));
        const int y0 = std::max(0, static_cast<int>(std::floor(dy)));
        const int x1 = std::min(out.width, static_cast<int>(std::ceil(dx + destination.width() * scale)));
        const int y1 = std::min(out.height, static_cast<int>(std::ceil(dy + destination.height() * scale)));
        for (int y = y0; y < y1; ++y) {
            // With a ratio of 2, output row 0 maps to 0.5 × 2 − 0.5 = 0.5, halfway between source
            // rows 0 and 1. With a ratio of 1 and no offset it maps exactly onto its own row. The
            // clamp repeats the border pixels at the edges.
            const double fy = std::clamp((y + 0.5 - dy) * sy - 0.5, 0.0, src.height - 1.0);
            const int iy = static_cast<int>(fy);
            const int iy2 = std::min(iy + 1, src.height - 1);
            const double ty = fy - iy;
            for (int x = x0; x < x1; ++x) {
                const double fx = std::clamp((x + 0.5 - dx) * sx - 0.5, 0.0, src.width - 1.0);
                const int ix = static_cast<int>(fx);
                const int ix2 = std::min(ix + 1, src.width - 1);
                const double tx = fx - ix;
                const Rgba a = src.at(ix, iy), b = src.at(ix2, iy), c = src.at(ix, iy2), d = src.at(ix2, iy2);
                // Blends one channel across the upper pair, then the lower pair, then between the
                // two. Alpha is treated like the colours.
                auto mix = [&](uint8_t Rgba::*ch) {
                    const double top = a.*ch + (b.*ch - a.*ch) * tx;
                    const double bottom = c.*ch + (d.*ch - c.*ch) * tx;
                    return static_cast<uint8_t>(std::lround(top + (bottom - top) * ty));
                };
                out.data[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
                    Rgba{mix(&Rgba::r), mix(&Rgba::g), mix(&Rgba::b), mix(&Rgba::a)};
            }
        }
    }
    // The result is a new image with the same name; cap insets are not carried over.
    return imageWithPixels(std::move(out), scale, m_name);
}

std::shared_ptr<Image> Image::scaledToSize(Size size, double scale) const {
    return drawnInCanvas(size, Rect({0, 0}, size), scale);
}

std::shared_ptr<Image> Image::croppedToRect(const Rect& rect) const {
    // Shifts the whole image so that the wanted part lands on the canvas: a 20 × 20 cut at (30,
    // 10) draws it at (−30, −10). Parts of the cut beyond the image stay transparent.
    return drawnInCanvas(rect.size, Rect(-rect.x(), -rect.y(), m_size.width, m_size.height), m_scale);
}

std::shared_ptr<Image> Image::grayscaleImage() const {
    if (!m_pixels) return std::make_shared<Image>(*this);
    Pixels grey = *m_pixels;
    for (Rgba& p : grey.data) {
        // The weights add up to 1, so white stays 255 and greys keep their value; pure red becomes
        // 76.
        const auto l = static_cast<uint8_t>(std::lround(0.299 * p.r + 0.587 * p.g + 0.114 * p.b));
        p = {l, l, l, p.a};
    }
    auto copy = std::make_shared<Image>(*this);
    copy->m_pixels = std::make_shared<const Pixels>(std::move(grey));
    return copy;
}

bool Image::hasTransparency() const {
    if (!m_pixels) return false;
    return std::any_of(m_pixels->data.begin(), m_pixels->data.end(), [](const Rgba& p) { return p.a != 255; });
}

std::shared_ptr<Image> Image::flattenedOntoColor(const Color& background) const {
    if (!m_pixels) return std::make_shared<Image>(*this);
    // 8-bit tables to and from linear light; libpng composites on these values.
    static const auto tables = [] {
        struct {
            uint8_t toLinear[256], fromLinear[256];
        } t{};
        // For example 128 maps to 56 in linear light, and 56 maps back to 128. The tables are
        // built on the first call and shared by later ones.
        for (int i = 0; i < 256; ++i) {
            t.toLinear[i] = static_cast<uint8_t>(std::floor(255 * std::pow(i / 255.0, 2.2) + 0.5));
            t.fromLinear[i] = static_cast<uint8_t>(std::floor(255 * std::pow(i / 255.0, 1 / 2.2) + 0.5));
        }
        return t;
    }();
    const Rgba bg{toByte(background.red()), toByte(background.green()), toByte(background.blue()), 255};
    const unsigned bgLinear[3] = {tables.toLinear[bg.r], tables.toLinear[bg.g], tables.toLinear[bg.b]};
    Pixels flat = *m_pixels;
    for (Rgba& p : flat.data) {
        // Opaque and fully clear pixels skip the tables, whose rounding loses dark shades: 5 would
        // go to 0 and come back as 0.
        if (p.a == 255) continue;
        if (p.a == 0) {
            p = bg;
            continue;
        }
        const unsigned a = p.a;
        uint8_t* channels[3] = {&p.r, &p.g, &p.b};
        for (int c = 0; c < 3; ++c) {
            // Adding 127 makes the division round to nearest. Black at alpha 128 over white gives
            // 32512 / 255 = 127 in linear light, which maps back to 186.
            const unsigned mixed = (tables.toLinear[*channels[c]] * a + bgLinear[c] * (255 - a) + 127) / 255;
            *channels[c] = tables.fromLinear[mixed];
        }
        p.a = 255;
    }
    auto copy = std::make_shared<Image>(*this);
    copy->m_pixels = std::make_shared<const Pixels>(std::move(flat));
    return copy;
}

std::string Image::pngData() const {
    if (!m_pixels || m_pixels->data.empty()) return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_pixels->width);
    image.height = static_cast<png_uint_32>(m_pixels->height);
    image.format = PNG_FORMAT_RGBA;
    // Encoded once, into room for the largest PNG the pixels can make (left uncleared: for a
    // screen's picture, clearing it cost as much as a fifth of the encoding).
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    const std::unique_ptr<char[]> room(new char[size]);
    // `size` goes in as the room available and comes back as the bytes written, which is the
    // length the string below takes.
    if (!png_image_write_to_memory(&image, room.get(), &size, 0, m_pixels->data.data(), 0, nullptr)) {
        platform::logf("Image: PNG encoding failed: {}", image.message);
        return {};
    }
    return std::string(room.get(), size);
}

std::string Image::jpegData(double quality) const {
    if (!m_pixels || m_pixels->data.empty()) return {};
    jpeg_compress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    // On the heap: the encoder writes these between setjmp and a possible longjmp.
    struct Dest {
        // jpeg_mem_dest() allocates the buffer with malloc and may replace it as the output grows,
        // so it is released with free() on success and failure alike.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        ~Dest() { std::free(buffer); }
    };
    auto dest = std::make_unique<Dest>();
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&info);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &dest->buffer, &dest->size);
    info.image_width = static_cast<JDIMENSION>(m_pixels->width);
    info.image_height = static_cast<JDIMENSION>(m_pixels->height);
    info.input_components = 4;
    // The fourth byte is skipped, since JPEG has no alpha: transparent pixels come out in their
    // stored colour unless flattenedOntoColor() was applied first.
    info.in_color_space = JCS_EXT_RGBX;
    // Needs in_color_space set beforehand, and must come before jpeg_set_quality(), whose tables
    // it would otherwise overwrite.
    jpeg_set_defaults(&info);
    // NaN counts as full quality, because clamp would let it through to lround. 0.85 becomes 85,
    // and 0 is raised to 1, the lowest libjpeg quality.
    const double q = std::isnan(quality) ? 1.0 : std::clamp(quality, 0.0, 1.0);
    jpeg_set_quality(&info, std::max(1, static_cast<int>(std::lround(q * 100))), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(reinterpret_cast<const unsigned char*>(
            &m_pixels->data[static_cast<size_t>(info.next_scanline) * info.image_width]));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Read only after jpeg_finish_compress(), which flushes the last bytes and sets the final
    // buffer and size.
    std::string out(reinterpret_cast<const char*>(dest->buffer), dest->size);
    jpeg_destroy_compress(&info);
    return out;
}

std::string Image::describe() const {
    // A resizable image adds its insets in the order top, left, bottom, right, as in "button
    // caps(4,10,4,10)".
    if (!isResizable()) return m_name;
    return fmt::format("{} caps({:g},{:g},{:g},{:g})", m_name, m_capInsets.top, m_capInsets.left, m_capInsets.bottom,
                       m_capInsets.right);
}

}  // namespace platform::ui
