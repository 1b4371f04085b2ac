#include "core/session/FileHelperAPI.h"
#include "core/session/FileNode.h"

#include "peers/base/WebPeer.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using peers::WebPeer;
using peers::WebReply;

namespace {
std::string jpeg(int w, int h) { return *CacheImage::make(w, h, 200, 30, 40)->encodeJpeg(0.9); }
size_t entries(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}
}  // namespace

TEST(FileCache, FoldersAndMd5Names) {
    EXPECT_EQ(FileHelperAPI::getConfigFilePath(), "Library/Caches/ZodaDizu/config");
    EXPECT_EQ(FileHelperAPI::getGiftPath(), "Library/Caches/ZodaDizu/gift");
    EXPECT_EQ(FileHelperAPI::getImagePath(), "Library/Caches/ZodaDizu/image");
    EXPECT_EQ(FileHelperAPI::md5(std::string("http://img/a.jpg")), md5UpperHex("http://img/a.jpg"));
    EXPECT_EQ(FileHelperAPI::md5(std::nullopt), std::nullopt);

    const std::string url = "http://img.corvina.cn/item/550.jpg";
    EXPECT_FALSE(fs::exists(paths::dataRoot() / "Library/Caches/ZodaDizu"));
    ASSERT_TRUE(FileHelperAPI::saveGiftImageSaveGiftImageName(CacheImage::make(8, 8), url));
    const fs::path file = paths::dataRoot() / "Library/Caches/ZodaDizu/gift" / md5UpperHex(url);
    EXPECT_TRUE(fs::is_regular_file(file));
    auto back = FileHelperAPI::getImageByNameFromLocationDir(md5UpperHex(url), FileHelperAPI::getGiftPath());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 8);
    EXPECT_TRUE(FileHelperAPI::isImageExistsInLocationDir(url, FileHelperAPI::getGiftPath()));
    EXPECT_FALSE(FileHelperAPI::isImageExistsInLocation(url));
}

TEST(FileCache, WritesAreAtomicAndFailuresReported) {
    ASSERT_TRUE(FileHelperAPI::saveConfigFile2LocationDirToFile("<old/>", "baseconfig.xml"));
    EXPECT_EQ(FileHelperAPI::getConfigFileDataByName("baseconfig.xml"), "<old/>");
    setBeforeRenameHookForTesting([](const fs::path&) { return false; });
    EXPECT_FALSE(FileHelperAPI::saveConfigFile2LocationDirToFile("<new/>", "baseconfig.xml"));
    setBeforeRenameHookForTesting(nullptr);
    EXPECT_EQ(FileHelperAPI::getConfigFileDataByName("baseconfig.xml"), "<old/>");

    for (const char* bad : {"", "..", "../escape", "a/b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(FileHelperAPI::saveSomethingToFileToLocationDir("x", bad, FileHelperAPI::getConfigFilePath()));
        EXPECT_EQ(FileHelperAPI::getDataByNameFromLocationDir(bad, FileHelperAPI::getConfigFilePath()), std::nullopt);
    }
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
    EXPECT_EQ(FileHelperAPI::getGiftImageFromNet(url, false), nullptr);
    EXPECT_EQ(peer.requestCount("/images/a.jpg"), 0u);

    std::vector<FileHelperAPI::Image> got(4);
    std::vector<std::thread> askers;
    for (size_t i = 0; i < got.size(); ++i) askers.emplace_back([&, i] { got[i] = FileHelperAPI::getImage(url); });
    for (auto& t : askers) t.join();
    for (const auto& image : got) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 64);
        EXPECT_EQ(image->height(), 48);
    }
    EXPECT_EQ(peer.requestCount("/images/a.jpg"), 1u);
    EXPECT_TRUE(FileHelperAPI::isImageExistsInLocation(url));
    ASSERT_TRUE(FileHelperAPI::getImage(url));  // from the cache now
    EXPECT_EQ(peer.requestCount("/images/a.jpg"), 1u);

    peer.route("/images/b.txt", WebReply::text("not a picture"));
    EXPECT_EQ(FileHelperAPI::getImage(peer.url("images/b.txt")), nullptr);
    EXPECT_FALSE(FileHelperAPI::isImageExistsInLocation(peer.url("images/b.txt")));
}

TEST(FileCache, PurgeOf101PicturesLeaves51Newest) {
    const fs::path dir = paths::dataRoot() / FileHelperAPI::getImagePath();
    ASSERT_TRUE(paths::ensureFolder(dir));
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 101; ++i) {
        const fs::path f = dir / ("f" + std::to_string(i));
        ASSERT_TRUE(writeFileAtomically(f, "x"));
        fs::last_write_time(f, base + std::chrono::seconds(i));
    }
    FileHelperAPI::deleteImage();
    EXPECT_EQ(entries(dir), 51u);
    for (int i = 0; i < 101; ++i) EXPECT_EQ(fs::exists(dir / ("f" + std::to_string(i))), i >= 50) << i;
    // 100 or fewer: nothing goes.
    for (int i = 0; i < 49; ++i) ASSERT_TRUE(writeFileAtomically(dir / ("g" + std::to_string(i)), "x"));
    FileHelperAPI::deleteExpiredCache("anything");
    EXPECT_EQ(entries(dir), 100u);

    FileNode node;
    node.initFileNodeByFilePathFileName(dir.string(), "f100");
    EXPECT_EQ(node.fileName, "f100");
    EXPECT_EQ(node.fileSize, 1u);
    FileNode missing;
    missing.initFileNodeByFilePathFileName(dir.string(), "nothing");
    EXPECT_TRUE(missing.fileName.empty());
}

TEST(FileCache, ColourTable) {
    struct Case {
        const char* text;
        bool eight;
        double r, g, b, a;
    };
    const Case cases[] = {
        {"FF8000", false, 1, 128 / 255.0, 0, 1},      {"#ff8000", false, 1, 128 / 255.0, 0, 1},
        {"0Xff8000", false, 1, 128 / 255.0, 0, 1},     {" 0xFF8000\n", false, 1, 128 / 255.0, 0, 1},
        {"#F80", false, 0, 0, 0, 1},                   {"#FF80001", false, 0, 0, 0, 1},
        {"G18000", false, 0, 128 / 255.0, 0, 1},       {"80FF0000", true, 1, 0, 0, 128 / 255.0},
        {"#80FF0000", true, 1, 0, 0, 128 / 255.0},     {"0X80ff0000", true, 1, 0, 0, 128 / 255.0},
        {"FF0000", true, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto colour = c.eight ? FileHelperAPI::colorWithHexString(c.text) : FileHelperAPI::colorWithHexString1(c.text);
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
    for (const Case c : {Case{1280, 960, 640, 480}, Case{640, 960, 427, 640}, Case{500, 300, 500, 300}}) {
        auto image = CacheImage::make(c.w, c.h);
        auto scaled = FileHelperAPI::imageScale(image);
        EXPECT_EQ(scaled->width(), c.expectW);
        EXPECT_EQ(scaled->height(), c.expectH);
        if (c.w <= 640 && c.h <= 640) {
            EXPECT_EQ(scaled, image);
        }
    }
    auto wide = FileHelperAPI::imageScaleMaxWidth(CacheImage::make(400, 100), 200);
    EXPECT_EQ(wide->width(), 200);
    EXPECT_EQ(wide->height(), 50);
    EXPECT_EQ(FileHelperAPI::imageScale(nullptr), nullptr);
    EXPECT_EQ(CacheImage::decode("garbage"), nullptr);
    EXPECT_EQ(CacheImage::decode(std::string("\xFF\xD8\xFF\xE0 broken", 11)), nullptr);
}
