/*
 * Exercises the on-disk cache for configuration files, gifts and pictures, along with the colour
 * and scaling helpers that share its class. Pictures are stored under the MD5 of their URL, and
 * getImage looks on disk before it downloads, with simultaneous asks for one URL sharing a single
 * request. Text and raw bytes go through the same folders by plain name. The tests write real
 * files below the data root, and those that check for a missing folder or an exact file count need
 * it to hold no earlier cache files.
 */
#include "core/session/FileHelperAPI.h"
#include "core/session/FileNode.h"

#include "peers/base/WebPeer.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>
#include <png.h>

#include <thread>

using namespace platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using peers::WebPeer;
using peers::WebReply;

namespace {
using platform::ui::Image;
FileHelperAPI::Image picture(int w, int h, const ui::Color& colour = ui::Color::whiteColor()) {
    return Image::imageWithColor(colour, ui::Size{static_cast<double>(w), static_cast<double>(h)});
}
// Encoded bytes for a peer to serve. Colour components run from 0 to 1, hence the division of the
// 8-bit values by 255.
std::string jpeg(int w, int h) {
    return picture(w, h, ui::Color::colorWithRedGreenBlueAlpha(200 / 255.0, 30 / 255.0, 40 / 255.0, 1))->jpegData(0.9);
}
// A default-constructed directory_iterator is the end marker. Every entry counts, so a stray
// temporary file would show up in the totals; the folder must exist, or the iterator throws.
size_t entries(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}
}  // namespace

TEST(FileCache, FoldersAndMd5Names) {
    EXPECT_EQ(FileHelperAPI::getConfigFilePath(), "Library/Caches/ZodaDizu/config");
    EXPECT_EQ(FileHelperAPI::getGiftPath(), "Library/Caches/ZodaDizu/gift");
    EXPECT_EQ(FileHelperAPI::getImagePath(), "Library/Caches/ZodaDizu/image");
    EXPECT_EQ(FileHelperAPI::md5(std::string("http://img/a.jpg")), md5UpperHex("http://img/a.jpg"));
    // An absent name stays absent instead of being hashed as empty text.
    EXPECT_EQ(FileHelperAPI::md5(std::nullopt), std::nullopt);

    const std::string url = "http://img.corvina.cn/item/550.jpg";
    // Asking for the paths above has not created anything; the folder appears with the first save.
    EXPECT_FALSE(fs::exists(paths::dataRoot() / "Library/Caches/ZodaDizu"));
    ASSERT_TRUE(FileHelperAPI::saveGiftImageSaveGiftImageName(picture(8, 8), url));
    const fs::path file = paths::dataRoot() / "Library/Caches/ZodaDizu/gift" / md5UpperHex(url);
    EXPECT_TRUE(fs::is_regular_file(file));
    // The lookup by name takes the finished MD5 name, while the existence checks below take the
    // URL and hash it themselves.
    auto back = FileHelperAPI::getImageByNameFromLocationDir(md5UpperHex(url), FileHelperAPI::getGiftPath());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size().width, 8);
    EXPECT_TRUE(FileHelperAPI::isImageExistsInLocationDir(url, FileHelperAPI::getGiftPath()));
    // The picture was saved as a gift, and a copy in the gift folder does not count here.
    EXPECT_FALSE(FileHelperAPI::isImageExistsInLocation(url));
}

TEST(FileCache, WritesAreAtomicAndFailuresReported) {
    ASSERT_TRUE(FileHelperAPI::saveConfigFile2LocationDirToFile("<old/>", "baseconfig.xml"));
    EXPECT_EQ(FileHelperAPI::getConfigFileDataByName("baseconfig.xml"), "<old/>");
    // A hook that returns false makes the save fail just before the rename, the last moment at
    // which the old file is still in place.
    setBeforeRenameHookForTesting([](const fs::path&) { return false; });
    EXPECT_FALSE(FileHelperAPI::saveConfigFile2LocationDirToFile("<new/>", "baseconfig.xml"));
    // The hook outlives a single call, so it has to be removed before anything else writes. The
    // check above is an EXPECT, so a failure there still reaches this line.
    setBeforeRenameHookForTesting(nullptr);
    // The old text survives because new content takes the real name only through the rename.
    EXPECT_EQ(FileHelperAPI::getConfigFileDataByName("baseconfig.xml"), "<old/>");

    // Names that are empty, climb upwards or contain a separator are refused for writing and for
    // reading alike, so a name cannot lead out of its folder.
    for (const char* bad : {"", "..", "../escape", "a/b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(FileHelperAPI::saveSomethingToFileToLocationDir("x", bad, FileHelperAPI::getConfigFilePath()));
        EXPECT_EQ(FileHelperAPI::getDataByNameFromLocationDir(bad, FileHelperAPI::getConfigFilePath()), std::nullopt);
    }
    // The folder argument is checked too, not just the file name.
    EXPECT_FALSE(FileHelperAPI::saveSomethingToFileToLocationDir("x", "f", "../outside"));
    EXPECT_EQ(FileHelperAPI::getConfigFileDataByName("missing.xml"), std::nullopt);
}

TEST(FileCache, DownloadsAndOnePerPictureForConcurrentAsks) {
    WebPeer peer;
    WebReply picture = WebReply::text(jpeg(64, 48), "image/jpeg");
    picture.delay = 200ms;  // keeps the first download running while the others ask
    peer.route("/images/a.jpg", picture);
    peer.route("/data.txt", WebReply::text("payload"));
    EXPECT_EQ(FileHelperAPI::getDataFromNetByUrl(peer.url("data.txt")), "payload");
    EXPECT_EQ(FileHelperAPI::getDataFromNetByUrl("http://127.0.0.1:1/none"), std::nullopt);

    const std::string url = peer.url("images/a.jpg");
    // With false as the second argument an uncached picture is not fetched: the result is null and
    // the peer sees no request.
    EXPECT_EQ(FileHelperAPI::getGiftImageFromNet(url, false), nullptr);
    EXPECT_EQ(peer.requestCount("/images/a.jpg"), 0u);

    std::vector<FileHelperAPI::Image> got(4);
    std::vector<std::thread> askers;
    // Each thread writes only its own slot of a vector that is already full size, so no lock is
    // needed. The index is captured by value because the loop goes on changing it.
    for (size_t i = 0; i < got.size(); ++i) askers.emplace_back([&, i] { got[i] = FileHelperAPI::getImage(url); });
    // All threads must be joined before the slots are read.
    for (auto& t : askers) t.join();
    for (const auto& image : got) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size().width, 64);
        EXPECT_EQ(image->size().height, 48);
    }
    EXPECT_EQ(peer.requestCount("/images/a.jpg"), 1u);
    EXPECT_TRUE(FileHelperAPI::isImageExistsInLocation(url));
    ASSERT_TRUE(FileHelperAPI::getImage(url));  // from the cache now
    EXPECT_EQ(peer.requestCount("/images/a.jpg"), 1u);

    peer.route("/images/b.txt", WebReply::text("not a picture"));
    // A body that does not decode gives null and is not stored, so a bad answer cannot be mistaken
    // for a cached picture later.
    EXPECT_EQ(FileHelperAPI::getImage(peer.url("images/b.txt")), nullptr);
    EXPECT_FALSE(FileHelperAPI::isImageExistsInLocation(peer.url("images/b.txt")));
}

TEST(FileCache, PurgeOf101PicturesLeaves51Newest) {
    const fs::path dir = paths::dataRoot() / FileHelperAPI::getImagePath();
    ASSERT_TRUE(paths::ensureFolder(dir));
    // Explicit times one second apart fix the age order however quickly the files are written: f0
    // is the oldest and f100 the newest.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 101; ++i) {
        const fs::path f = dir / ("f" + std::to_string(i));
        ASSERT_TRUE(writeFileAtomically(f, "x"));
        fs::last_write_time(f, base + std::chrono::seconds(i));
    }
    FileHelperAPI::deleteImage();
    // 101 files exceed the limit of 100, so the oldest 50 go, f0 to f49, and 51 remain.
    EXPECT_EQ(entries(dir), 51u);
    for (int i = 0; i < 101; ++i) EXPECT_EQ(fs::exists(dir / ("f" + std::to_string(i))), i >= 50) << i;
    // 100 or fewer: nothing goes.
    for (int i = 0; i < 49; ++i) ASSERT_TRUE(writeFileAtomically(dir / ("g" + std::to_string(i)), "x"));
    FileHelperAPI::deleteExpiredCache("anything");
    // The 51 survivors and 49 new files make exactly 100, which is still within the limit.
    EXPECT_EQ(entries(dir), 100u);

    FileNode node;
    node.initFileNodeByFilePathFileName(dir.string(), "f100");
    EXPECT_EQ(node.fileName, "f100");
    EXPECT_EQ(node.fileSize, 1u);
    // A file that does not exist leaves the name empty, which is how a caller can tell.
    FileNode missing;
    missing.initFileNodeByFilePathFileName(dir.string(), "nothing");
    EXPECT_TRUE(missing.fileName.empty());
}

TEST(FileCache, ColourTable) {
    struct Case {
        const char* text;
        // Chooses the parser: true for eight digits with alpha first, false for six digits without
        // alpha.
        bool eight;
        double r, g, b, a;
    };
    // Surrounding whitespace and a leading # or 0x in either case are dropped before the digits
    // are counted. A wrong count gives opaque black, as with #F80 or six digits given to the
    // eight-digit parser. An unreadable pair zeroes only its own channel: G18000 loses red but
    // keeps green at 128. In 80FF0000 the leading 80 is the alpha, 128/255.
    const Case cases[] = {
        {"FF8000", false, 1, 128 / 255.0, 0, 1},
        {"#ff8000", false, 1, 128 / 255.0, 0, 1},
        {"0Xff8000", false, 1, 128 / 255.0, 0, 1},
        {" 0xFF8000\n", false, 1, 128 / 255.0, 0, 1},
        {"#F80", false, 0, 0, 0, 1},
        {"#FF80001", false, 0, 0, 0, 1},
        {"G18000", false, 0, 128 / 255.0, 0, 1},
        {"80FF0000", true, 1, 0, 0, 128 / 255.0},
        {"#80FF0000", true, 1, 0, 0, 128 / 255.0},
        {"0X80ff0000", true, 1, 0, 0, 128 / 255.0},
        {"FF0000", true, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto colour =
            c.eight ? FileHelperAPI::colorWithHexString(c.text) : FileHelperAPI::colorWithHexString1(c.text);
        EXPECT_DOUBLE_EQ(colour.red(), c.r);
        EXPECT_DOUBLE_EQ(colour.green(), c.g);
        EXPECT_DOUBLE_EQ(colour.blue(), c.b);
        EXPECT_DOUBLE_EQ(colour.alpha(), c.a);
    }
}

TEST(FileCache, ScalingTable) {
    struct Case {
        int w, h, expectW, expectH;
    };
    // The longer side is brought down to 640 and the other follows in proportion, rounded: 640 by
    // 960 becomes 640*640/960 = 426.67, so 427 by 640.
    for (const Case c : {Case{1280, 960, 640, 480}, Case{640, 960, 427, 640}, Case{500, 300, 500, 300}}) {
        auto image = picture(c.w, c.h);
        auto scaled = FileHelperAPI::imageScale(image);
        EXPECT_EQ(scaled->size().width, c.expectW);
        EXPECT_EQ(scaled->size().height, c.expectH);
        if (c.w <= 640 && c.h <= 640) {
            // A picture that already fits comes back as the same object, not as a copy.
            EXPECT_EQ(scaled, image);
        }
    }
    auto wide = FileHelperAPI::imageScaleMaxWidth(picture(400, 100), 200);
    EXPECT_EQ(wide->size().width, 200);
    EXPECT_EQ(wide->size().height, 50);
    EXPECT_EQ(FileHelperAPI::imageScale(nullptr), nullptr);
    // Damaged pictures in the cache read as none.
    const std::string folder = FileHelperAPI::getImagePath();
    // The second sample opens with JPEG marker bytes, so it gets past a check of the first bytes
    // alone and has to fail in decoding.
    for (const std::string& bad : {std::string("garbage"), std::string("\xFF\xD8\xFF\xE0 broken", 11)}) {
        ASSERT_TRUE(FileHelperAPI::saveSomethingToFileToLocationDir(bad, "bad", folder));
        EXPECT_EQ(FileHelperAPI::getImageByNameFromLocationDir("bad", folder), nullptr);
    }
}

// A cached PNG with transparency reads back opaque, flattened onto white exactly as libpng's
// own reader flattens it; saving it writes an opaque JPEG.
TEST(FileCache, TransparencyIsFlattenedOntoWhite) {
    // One column for each alpha from 0 to 255, with green falling as alpha rises and red changing
    // by row, so blending is checked at every alpha level.
    Image::Pixels px;
    px.width = 256;
    px.height = 3;
    for (int y = 0; y < px.height; ++y)
        for (int a = 0; a < px.width; ++a)
            px.data.push_back(
                ui::Rgba{static_cast<uint8_t>(y * 100), static_cast<uint8_t>(255 - a), 30, static_cast<uint8_t>(a)});
    const std::string png = Image::imageWithPixels(px)->pngData();
    ASSERT_FALSE(png.empty());

    png_image reader{};
    // libpng requires the version to be set before the read begins. The output format is chosen
    // after that, and PNG_IMAGE_SIZE depends on it, so the buffer is sized last.
    reader.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&reader, png.data(), png.size()));
    reader.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> expected(PNG_IMAGE_SIZE(reader));
    png_color white{255, 255, 255};
    // The output format has no alpha, so libpng blends onto the given background. A stride of 0
    // means tightly packed rows, and the null is the colour map, which RGB output does not use.
    ASSERT_TRUE(png_image_finish_read(&reader, &white, expected.data(), 0, nullptr));

    const std::string folder = FileHelperAPI::getImagePath();
    // Stored as raw PNG bytes, without JPEG encoding, so the pixels can be compared exactly.
    ASSERT_TRUE(FileHelperAPI::saveSomethingToFileToLocationDir(png, "alpha", folder));
    auto flat = FileHelperAPI::getImageByNameFromLocationDir("alpha", folder);
    ASSERT_TRUE(flat);
    EXPECT_FALSE(flat->hasTransparency());
    for (int y = 0; y < px.height; ++y) {
        for (int x = 0; x < px.width; ++x) {
            // Three bytes per pixel, row by row: x 2, y 1 starts at (256 + 2) * 3 = 774.
            const size_t i = (static_cast<size_t>(y) * px.width + x) * 3;
            ASSERT_EQ(flat->pixelAt(x, y), (ui::Rgba{expected[i], expected[i + 1], expected[i + 2], 255}))
                << x << "," << y;
        }
    }
    EXPECT_EQ(flat->pixelAt(0, 0), (ui::Rgba{255, 255, 255, 255}));  // clear is white

    // Written from a transparent picture: white where it was clear.
    ASSERT_TRUE(FileHelperAPI::saveImageSaveImageNameToLocationDirCompressionQuality(
        picture(16, 16, ui::Color::clearColor()), "clear", folder, 1.0));
    auto back = FileHelperAPI::getImageByNameFromLocationDir("clear", folder);
    ASSERT_TRUE(back);
    const ui::Rgba p = back->pixelAt(8, 8);
    // The smallest channel stands for all three. The bound is 250 rather than 255 because JPEG is
    // lossy.
    EXPECT_GE(std::min({p.r, p.g, p.b}), 250);
}
