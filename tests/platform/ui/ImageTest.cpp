/*
 * Exercises pictures from bytes to screen: encoding and decoding, lookup by bundle name and by
 * path, reuse of decoded pixels, cropping, scaling and recolouring, then loading over HTTP into
 * views. testPicture supplies most of the inputs, so expected sizes and pixels follow from its
 * arguments. The network tests run against a local WebPeer and share the one process-wide
 * WebImageCache, which their fixture empties before each test. Loading goes on while runUntil
 * waits, so results are checked after it returns.
 */
#include "UiTestSupport.h"

#include "peers/base/WebPeer.h"
#include "platform/foundation/BuildSlowdown.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/images/WebImageCache.h"
#include "support/JpegBytes.h"
#include "support/MainTurns.h"

#include <chrono>
#include <cstdlib>

using namespace platform;
using namespace platform::ui;

namespace {

// A picture with distinct corners and a gradient, made here.
std::shared_ptr<Image> testPicture(int w, int h) {
    Image::Pixels px;
    px.width = w;
    px.height = h;
    // Rows are pushed top to bottom. Red grows with x, green with y, and the right half has alpha
    // 200, so a swapped axis, channel or lost alpha shows up. The max(1, …) keeps a picture one
    // pixel wide or high from dividing by zero.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.data.push_back({static_cast<uint8_t>(x * 255 / std::max(1, w - 1)),
                               static_cast<uint8_t>(y * 255 / std::max(1, h - 1)), 128,
                               static_cast<uint8_t>(x < w / 2 ? 255 : 200)});
    return Image::imageWithPixels(std::move(px));
}

class ImageTest : public UiTest {};

}  // namespace

TEST_F(ImageTest, PngRoundTripIsExact) {
    auto image = testPicture(37, 21);
    const std::string png = image->pngData();
    ASSERT_FALSE(png.empty());
    auto back = Image::imageWithData(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), (Size{37, 21}));
    // The whole pixel arrays are compared, so the colours under alpha 200 must come back unchanged
    // too, not just the opaque half.
    EXPECT_EQ(back->pixels()->data, image->pixels()->data);
}

TEST_F(ImageTest, JpegRoundTripIsCloseAndQualityChangesTheSize) {
    auto image = testPicture(64, 48);
    const std::string best = image->jpegData(1.0);
    const std::string worst = image->jpegData(0.1);
    ASSERT_FALSE(best.empty());
    EXPECT_LT(worst.size(), best.size());
    // The equality also needs the encoder to give the same bytes for the same picture and quality.
    EXPECT_EQ(image->jpegData(7.0), best);  // clamped
    auto back = Image::imageWithData(best);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), (Size{64, 48}));
    int worstError = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgba a = image->pixelAt(x, y), b = back->pixelAt(x, y);
            // Only colour counts here, as the right half starts at alpha 200 and comes back at
            // 255. The colours must not be blended on the way: red 255 at x = 63, laid on black by
            // its alpha, would return as 200, an error of 55.
            worstError = std::max({worstError, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            ASSERT_EQ(b.a, 255);  // alpha is not kept
        }
    EXPECT_LE(worstError, 12);
}

TEST_F(ImageTest, DamagedOrUnknownBytesGiveNoImage) {
    const std::string png = testPicture(8, 8)->pngData();
    const std::string jpg = testPicture(8, 8)->jpegData(0.8);
    // Empty input, a bare GIF signature, a PNG cut in half, a JPEG cut after 20 bytes and a JPEG
    // start followed by junk. A cut file must give null, not a partly filled picture.
    for (const std::string& bad : {std::string(), std::string("GIF89a"), png.substr(0, png.size() / 2),
                                   jpg.substr(0, 20), std::string("\xFF\xD8\xFF\xE0garbage", 10)})
        EXPECT_EQ(Image::imageWithData(bad), nullptr);
}

TEST_F(ImageTest, BundleNamesPreferDoubleResolutionAndReadTheirSize) {
    const auto dir = paths::dataRoot() / "bundle";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(writeFileAtomically(dir / "pic.png", testPicture(10, 6)->pngData()));
    ASSERT_TRUE(writeFileAtomically(dir / "pic@2x.png", testPicture(20, 12)->pngData()));
    ASSERT_TRUE(writeFileAtomically(dir / "only1x.jpg", testPicture(9, 9)->jpegData(1)));
    // Bundle names are looked up in this folder from here on.
    setenv("CORVINA_BUNDLE", dir.c_str(), 1);
    auto pic = Image::imageNamed("pic.png");
    EXPECT_EQ(pic->size(), (Size{10, 6}));
    // Both files measure 10 × 6 points, since 20 × 12 pixels at scale 2 halve to that, so the
    // scale is what tells which file was read.
    EXPECT_EQ(pic->scale(), 2);
    EXPECT_EQ(pic->name(), "pic.png");
    // The extension may be left out; the same picture is found.
    EXPECT_EQ(Image::imageNamed("pic")->size(), (Size{10, 6}));
    EXPECT_EQ(Image::imageNamed("only1x.jpg")->size(), (Size{9, 9}));
    // A file read by its path: its "@2x" sibling on a screen of scale 2, as the phone does.
    EXPECT_EQ(Image::imageWithContentsOfFile(dir / "pic.png")->scale(), 2);
    EXPECT_EQ(Image::imageWithContentsOfFile(dir / "pic.png")->size(), (Size{10, 6}));
    EXPECT_EQ(Image::imageWithContentsOfFile(dir / "only1x.jpg")->scale(), 1);
    EXPECT_FALSE(Image::imageWithContentsOfFile(dir / "missing.png"));
    // On a screen of scale 1 the plain file is chosen for the same name and path, so a picture
    // found earlier at scale 2 must not be handed out again.
    Screen::mainScreen().setScale(1);
    EXPECT_EQ(Image::imageNamed("pic.png")->scale(), 1);
    EXPECT_EQ(Image::imageWithContentsOfFile(dir / "pic.png")->scale(), 1);
    // A name without a file keeps working as a name.
    auto missing = Image::imageNamed("missing.png");
    // Lookup by name gives an object without pixels, whereas reading a missing path gives null.
    // Callers tell the two kinds of name apart with hasPixels or isInBundle.
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->hasPixels());
    EXPECT_FALSE(Image::isInBundle("missing.png"));
    EXPECT_TRUE(Image::isInBundle("pic.png"));
    // The environment belongs to the whole process, so a variable left set would reach tests that
    // run later.
    unsetenv("CORVINA_BUNDLE");
}

// A picture read again is not decoded again (its pixels are shared), until its file changes.
TEST_F(ImageTest, AFileReadAgainSharesItsPixelsUntilItChanges) {
    const auto dir = paths::dataRoot() / "decoded";
    std::filesystem::create_directories(dir);
    const auto file = dir / "again.png";
    ASSERT_TRUE(writeFileAtomically(file, testPicture(10, 6)->pngData()));
    auto first = Image::imageWithContentsOfFile(file);
    auto second = Image::imageWithContentsOfFile(file);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Each read makes its own Image object, but both point to the same pixel buffer; this compares
    // the pointers, not the contents.
    EXPECT_EQ(first->pixels(), second->pixels());
    EXPECT_EQ(second->name(), "again.png");
    // The new picture has another size as well as other pixels, so a stale decode would show up as
    // 10 × 6.
    ASSERT_TRUE(writeFileAtomically(file, testPicture(7, 3)->pngData()));
    auto changed = Image::imageWithContentsOfFile(file);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->size(), (Size{7, 3}));
    EXPECT_EQ(changed->pixels()->data, testPicture(7, 3)->pixels()->data);
    std::filesystem::remove(file);
    // Pixels still held by the earlier images must not answer for a file that is gone.
    EXPECT_FALSE(Image::imageWithContentsOfFile(file));
}

TEST_F(ImageTest, CropScaleGreyAndSolidColour) {
    // A 640 × 960 picture centred in a 640 square loses 160 at top and bottom, then 140 × 140.
    Image::Pixels px;
    px.width = 640;
    px.height = 960;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 640; ++x)
            px.data.push_back(y < 160 || y >= 800 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255});
    auto tall = Image::imageWithPixels(std::move(px));
    // The rectangle places the picture 160 above the canvas: canvas row 0 shows source row 160 and
    // row 639 shows row 799, the first and last blue rows. An offset wrong by one row would let
    // red in at a corner.
    auto square = tall->drawnInCanvas({640, 640}, Rect(0, -160, 640, 960));
    EXPECT_EQ(square->size(), (Size{640, 640}));
    EXPECT_EQ(square->pixelAt(0, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(square->pixelAt(639, 639), (Rgba{0, 0, 255, 255}));
    auto small = square->scaledToSize({140, 140});
    EXPECT_EQ(small->size(), (Size{140, 140}));
    EXPECT_EQ(small->pixelAt(70, 70), (Rgba{0, 0, 255, 255}));
    auto top = tall->croppedToRect(Rect(0, 0, 640, 160));
    EXPECT_EQ(top->size(), (Size{640, 160}));
    EXPECT_EQ(top->pixelAt(5, 150), (Rgba{255, 0, 0, 255}));

    auto grey = Image::imageWithColor(Color(1, 0, 0, 0.5))->grayscaleImage();
    // Pure red weighs 0.299 in the grey, and 0.299 × 255 = 76.2 gives 76. Alpha 0.5 × 255 = 127.5
    // rounds to 128 and is kept apart, not multiplied into the grey.
    EXPECT_EQ(grey->pixelAt(0, 0), (Rgba{76, 76, 76, 128}));
    auto solid = Image::imageWithColor(Color::whiteColor(), {3, 2}, 2);
    EXPECT_EQ(solid->size(), (Size{3, 2}));
    // Size is in points and pixelAt counts pixels: 3 × 2 points at scale 2 make 6 × 4 pixels, so
    // (5, 3) is the last one and (6, 0) lies outside, which reads as an empty Rgba.
    EXPECT_EQ(solid->pixels()->width, 6);
    EXPECT_EQ(solid->pixelAt(5, 3), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(solid->pixelAt(6, 0), Rgba{});
}

namespace {
// The cache outlives each test, so it is emptied in memory and on disk first; a picture left from
// another test would upset the request counts and the number of files removed.
class WebImageTest : public UiNetTest {
protected:
    WebImageTest() {
        WebImageCache::shared().clearMemory();
        WebImageCache::shared().clearDisk();
    }
};
}  // namespace

TEST_F(WebImageTest, TwoViewsWithOneAddressFetchOnceAndA404KeepsThePlaceholder) {
    peers::WebPeer peer;
    const std::string png = testPicture(12, 10)->pngData();
    peer.route("/pic.png", [&](const peers::WebRequest&) {
        peers::WebReply r = peers::WebReply::text(png, "image/png");
        r.delay = std::chrono::milliseconds(50);  // both views ask before the answer
        return r;
    });
    auto placeholder = Image::make("ic_room_default.png", {90, 75});
    auto a = WebImageView::make(Rect(0, 0, 90, 75));
    auto b = WebImageView::make(Rect(0, 0, 90, 75));
    a->setImageWithURLPlaceholderImage(peer.url("pic.png"), placeholder);
    b->setImageWithURLPlaceholderImage(peer.url("pic.png"), placeholder);
    EXPECT_EQ(a->image(), placeholder);
    ASSERT_TRUE(runUntil([&] { return !a->isLoading() && !b->isLoading(); }));
    // The second view asks while the first request is still waiting, and joins it instead of
    // sending its own.
    EXPECT_EQ(peer.requestCount("/pic.png"), 1u);
    ASSERT_TRUE(a->image()->hasPixels());
    EXPECT_EQ(a->image(), b->image());
    EXPECT_EQ(a->image()->size(), (Size{12, 10}));

    // From disk after the memory is cleared; nothing is fetched again.
    WebImageCache::shared().clearMemory();
    auto c = WebImageView::make();
    c->setImageWithURLPlaceholderImage(peer.url("pic.png"), placeholder);
    // No turn of the main loop comes between the call and this check, so a picture on disk must be
    // shown within the call itself.
    EXPECT_FALSE(c->isLoading());
    // The contents are compared rather than the objects, because the picture was decoded afresh
    // from the stored bytes.
    EXPECT_EQ(c->image()->pixels()->data, a->image()->pixels()->data);
    EXPECT_EQ(peer.requestCount("/pic.png"), 1u);

    // A missing picture leaves the placeholder.
    std::string error;
    auto d = WebImageView::make();
    d->setImageWithURLPlaceholderImage(peer.url("missing.png"), placeholder,
                                       [&](const std::shared_ptr<Image>&, const std::string& e) { error = e; });
    ASSERT_TRUE(runUntil([&] { return !d->isLoading(); }));
    // The peer has no route for this address and answers 404; the callback receives the reason
    // while the view keeps what it showed.
    EXPECT_EQ(d->image(), placeholder);
    EXPECT_EQ(error, "HTTP status 404");
}

namespace {

// The bytes of a PNG chunk, its CRC computed here.
std::string pngChunk(std::string_view type, std::string_view data) {
    // PNG stores its numbers with the highest byte first.
    const auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const std::string body = std::string(type) + std::string(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : body) {
        crc ^= static_cast<uint8_t>(c);
        // Subtracting the low bit from zero gives all ones or all zeros, so the polynomial is
        // applied just when that bit is set, without a branch. The sum covers type and data but
        // not the length; for the empty IEND chunk it ends as AE 42 60 82.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return be32(static_cast<uint32_t>(data.size())) + body + be32(~crc);
}

// A PNG of a few dozen bytes whose header declares `side` × `side` RGBA pixels.
std::string pngDeclaring(uint32_t side) {
    std::string ihdr;
    // Width and then height, both equal to side: 5000 is written as 00 00 13 88 twice.
    for (int i = 0; i < 2; ++i)
        ihdr += std::string{static_cast<char>(side >> 24), static_cast<char>(side >> 16), static_cast<char>(side >> 8),
                            static_cast<char>(side)};
    // The length is given because the zero bytes would otherwise end the string early.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    // Signature 8 bytes, IHDR 25 and IEND 12 make 45, with no pixel data at all. The checksums are
    // right, so a refusal cannot be put down to a damaged chunk.
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IEND", "");
}

}  // namespace

// A picture from the network declaring more than the network's bound is refused from its
// header, at once, and nothing of its size is allocated.
TEST_F(WebImageTest, AHugePictureFromTheNetworkFailsFast) {
    const std::string huge = pngDeclaring(5000);  // 25 million pixels: 100 MB
    ASSERT_LT(huge.size(), 64u);
    // Checks the premise: the declared size must exceed the bound, or the refusal below would
    // prove nothing about it.
    ASSERT_GT(uint64_t{5000} * 5000, Image::kMaxNetworkPixels);
    peers::WebPeer peer;
    peer.route("/huge.png", peers::WebReply::text(huge, "image/png"));
    std::string error;
    auto view = WebImageView::make(Rect(0, 0, 90, 75));
    // The work of the whole exchange, fetch and refusal, on every thread of the process: CPU
    // time, which a busy machine does not stretch.
    const auto began = testsupport::processCpuTime();
    view->setImageWithURLPlaceholderImage(peer.url("huge.png"), nullptr,
                                          [&](const std::shared_ptr<Image>&, const std::string& e) { error = e; });
    ASSERT_TRUE(runUntil([&] { return !view->isLoading(); }));
    EXPECT_LT(testsupport::processCpuTime() - began, std::chrono::seconds(1) * platform::kBuildSlowdown);
    EXPECT_EQ(error, "not a picture");
    // Nor may a progressive JPEG declaring a huge picture (over either bound) make the reader
    // gather its scans first.
    const std::string progressive = testsupport::progressiveJpegDeclaring(30000, 60000);
    ASSERT_FALSE(progressive.empty());
    for (const auto& [picture, bound] : {std::pair{huge, Image::kMaxNetworkPixels},
                                         {progressive, Image::kMaxNetworkPixels},
                                         {progressive, Image::kMaxPixels}}) {
        // The null check runs inside the timed call, so each picture must be both refused and
        // refused quickly; decoding first and rejecting afterwards would overrun the limit.
        EXPECT_LT(testsupport::cpuTimeOf([&] { EXPECT_EQ(Image::imageWithData(picture, 1, bound), nullptr); }),
                  std::chrono::milliseconds(20) * platform::kBuildSlowdown);
    }
}

TEST_F(WebImageTest, ClearingTheCacheLeavesEverythingBesideIt) {
    const auto beside = paths::cacheFolder("Corvina") / "corvina.db";
    ASSERT_TRUE(writeFileAtomically(beside, "database"));
    WebImageCache::shared().storeImage("http://x/1.png", testPicture(2, 2), testPicture(2, 2)->pngData());
    EXPECT_TRUE(std::filesystem::exists(WebImageCache::shared().diskPathForURL("http://x/1.png")));
    // The fixture left the disk cache empty, so the picture just stored is the one file counted.
    EXPECT_EQ(WebImageCache::shared().clearDisk(), 1);
    EXPECT_FALSE(std::filesystem::exists(WebImageCache::shared().diskPathForURL("http://x/1.png")));
    EXPECT_EQ(readFile(beside), "database");
    // A path can be worked out for an address that was never stored, and it lies directly in the
    // cache's own folder, which keeps the database beside it out of reach of clearDisk.
    EXPECT_EQ(WebImageCache::shared().diskPathForURL("u").parent_path().filename(), WebImageCache::kFolder);
}
