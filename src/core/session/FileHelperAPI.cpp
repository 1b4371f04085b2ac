/*
 * Keeps files and pictures in folders under the data root and fetches pictures that are not there
 * yet. A cached picture is named by the MD5 of its address, so saving, looking up and testing for
 * existence meet at the same file. cachedOrFetched ties them together: disk first, then one shared
 * download, then a save as JPEG. Names and folders given by callers are checked before files are
 * touched, and failures are answered with false, null or nothing. The rest scales pictures, thins
 * out the image folder and parses colour texts.
 */
#include "core/session/FileHelperAPI.h"

#include "core/util/Additions.h"
#include "core/web/PSynchronousRequest.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/http/Http.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using Image = FileHelperAPI::Image;

namespace {

constexpr const char* kConfigFolder = "Library/Caches/ZodaDizu/config";
constexpr const char* kGiftFolder = "Library/Caches/ZodaDizu/gift";
constexpr const char* kImageFolder = "Library/Caches/ZodaDizu/image";
constexpr size_t kPurgeAbove = 100;

// A name must be a single path component. A NUL is refused too, as system calls would end the path
// there.
bool validName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// An absolute folder or a ".." part is refused, which keeps the text of the full path under the
// data root; "a/../b" is refused as well, although it would stay inside.
bool validFolder(std::string_view folder) {
    if (folder.empty() || folder.front() == '/') return false;
    for (const auto& part : fs::path(folder)) {
        if (part == "..") return false;
    }
    return true;
}

// One download per picture: later asks for a picture being fetched wait for that fetch.
struct Fetch {
    // Separate from `image`, because a failed fetch is also finished and leaves `image` null.
    bool done = false;
    Image image;
};

// `mutex` guards the map and the fields of the records in it. One condition variable serves all
// fetches, so a waiter tests its own record after each wake-up.
struct Fetches {
    std::mutex mutex;
    std::condition_variable cv;
    std::map<std::string, std::shared_ptr<Fetch>> running;
};

Fetches& fetches() {
    static auto* f = new Fetches();
    return *f;
}

// Answers from disk, else joins or starts a download, and the calling thread blocks meanwhile. The
// fetching caller and those that waited get the picture as it was downloaded, while later callers
// get the JPEG from the disk, compressed at `quality`.
Image cachedOrFetched(const std::string& url, const std::string& folder, double quality, bool fromNet) {
    const std::string name = Additions::md5(url);
    if (Image cached = FileHelperAPI::getImageByNameFromLocationDir(name, folder)) return cached;
    if (!fromNet) return nullptr;
    auto& f = fetches();
    // The folder is part of the key, so one address asked for as a gift and as an image is fetched
    // and saved once for each folder.
    const std::string key = folder + "/" + name;
    std::shared_ptr<Fetch> fetch;
    {
        std::unique_lock lock(f.mutex);
        if (auto it = f.running.find(key); it != f.running.end()) {
            // This shared pointer keeps the record alive after the fetching thread has erased it
            // from the map.
            auto other = it->second;
            f.cv.wait(lock, [&] { return other->done; });
            return other->image;
        }
        // Saved by a fetch that ended after our first look.
        if (Image cached = FileHelperAPI::getImageByNameFromLocationDir(name, folder)) return cached;
        fetch = std::make_shared<Fetch>();
        f.running.emplace(key, fetch);
    }
    Image image = FileHelperAPI::getImageByUrl(url);
    // Saving comes before the record is erased below. In the other order a caller arriving between
    // the two would find neither file nor record and download again. A failed save still hands the
    // picture to the callers.
    if (image) FileHelperAPI::saveImageSaveImageNameToLocationDirCompressionQuality(image, name, folder, quality);
    {
        std::lock_guard lock(f.mutex);
        fetch->image = image;
        fetch->done = true;
        f.running.erase(key);
    }
    f.cv.notify_all();
    return image;
}

// Pictures with transparency are flattened onto white: JPEG keeps no alpha.
Image opaque(Image image) {
    if (image && image->hasTransparency()) return image->flattenedOntoColor(platform::ui::Color::whiteColor());
    return image;
}

// Every picture here came from the network (or is a small one of the bundle).
Image decodePicture(std::string_view bytes) {
    return opaque(platform::ui::Image::imageWithData(bytes, 1, platform::ui::Image::kMaxNetworkPixels));
}

int pixelWidth(const Image& image) { return image->pixels() ? image->pixels()->width : 0; }
int pixelHeight(const Image& image) { return image->pixels() ? image->pixels()->height : 0; }

// Reads up to the first character that is no hex digit: "FF" gives 15 * 16 + 15 = 255, "1G" gives
// 1 and "G1" gives 0.
unsigned hexPair(std::string_view pair) {
    unsigned value = 0;
    for (char c : pair) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            break;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return value;
}

// The digits of a colour text: trimmed, upper case, without "0X" and "#"; nothing when fewer
// than `digits` characters come in or exactly `digits` do not remain.
std::optional<std::string> colourDigits(std::string_view text, size_t digits) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // This length is measured with the prefix still on. For 6 digits, "#12345" passes with 6
    // characters but leaves 5 and is refused below; "#12ab34" leaves "12AB34".
    if (s.size() < digits) return std::nullopt;
    if (s.rfind("0X", 0) == 0) s.erase(0, 2);
    if (s.rfind("#", 0) == 0) s.erase(0, 1);
    if (s.size() != digits) return std::nullopt;
    return s;
}

}  // namespace

std::string FileHelperAPI::getConfigFilePath() { return kConfigFolder; }
std::string FileHelperAPI::getGiftPath() { return kGiftFolder; }
std::string FileHelperAPI::getImagePath() { return kImageFolder; }

// With an absolute right-hand side the path operator drops the left one, so the data root holds
// only for folders and names that passed validFolder and validName.
fs::path FileHelperAPI::fullPath(std::string_view folder, std::string_view name) {
    return platform::paths::dataRoot() / fs::path(folder) / fs::path(name);
}

std::optional<std::string> FileHelperAPI::md5(const std::optional<std::string>& text) { return Additions::md5(text); }

bool FileHelperAPI::saveSomethingToFileToLocationDir(std::string_view data, const std::string& name,
                                                     const std::string& folder) {
    platform::logf("------------ save file: {} to location dir: {}", name, folder);
    if (!validName(name) || !validFolder(folder)) {
        platform::log("save file error...");
        return false;
    }
    const fs::path file = fullPath(folder, name);
    platform::logf("file path: {}", file.string());
    std::string error;
    if (!platform::paths::ensureFolder(file.parent_path()) || !platform::writeFileAtomically(file, data, &error)) {
        platform::logf("save file error... {}", error);
        return false;
    }
    return true;
}

bool FileHelperAPI::saveConfigFile2LocationDirToFile(std::string_view data, const std::string& name) {
    return saveSomethingToFileToLocationDir(data, name, kConfigFolder);
}

std::optional<std::string> FileHelperAPI::getDataByNameFromLocationDir(const std::string& name,
                                                                       const std::string& folder) {
    platform::logf("------------ get file: {} from location dir: {}", name, folder);
    if (!validName(name) || !validFolder(folder)) {
        platform::log("get image error...");
        return std::nullopt;
    }
    const fs::path file = fullPath(folder, name);
    platform::logf("file path: {}", file.string());
    platform::paths::ensureFolder(file.parent_path());
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return platform::readFile(file);
}

std::optional<std::string> FileHelperAPI::getConfigFileDataByName(const std::string& name) {
    return getDataByNameFromLocationDir(name, kConfigFolder);
}

std::optional<std::string> FileHelperAPI::getDataFromNetByUrl(const std::string& url) {
    platform::logf("getDataFromNetByUrl...{}", platform::maskedAddress(url));
    return PSynchronousRequest::sendRequestToUsingVerbWithParameters(url, "GET");
}

bool FileHelperAPI::saveImageSaveImageNameToLocationDirCompressionQuality(const Image& image, const std::string& name,
                                                                          const std::string& folder, double quality) {
    if (!image || !validName(name) || !validFolder(folder)) {
        platform::log("save image error...");
        return false;
    }
    const std::string jpeg = opaque(image)->jpegData(quality);
    const fs::path file = fullPath(folder, name);
    if (jpeg.empty() || !platform::paths::ensureFolder(file.parent_path()) ||
        !platform::writeFileAtomically(file, jpeg)) {
        platform::log("save image error...");
        return false;
    }
    return true;
}

// Uses the same name and folder as cachedOrFetched, so a gift saved here is found by
// getGiftImageFromNet without a download.
bool FileHelperAPI::saveGiftImageSaveGiftImageName(const Image& image, const std::string& url) {
    return saveImageSaveImageNameToLocationDirCompressionQuality(image, Additions::md5(url), kGiftFolder, 1.0);
}

bool FileHelperAPI::saveImageSaveImageName(const Image& image, const std::string& url) {
    return saveImageSaveImageNameToLocationDirCompressionQuality(image, Additions::md5(url), kImageFolder, 1.0);
}

Image FileHelperAPI::getImageByNameFromLocationDir(const std::string& name, const std::string& folder) {
    if (!validName(name) || !validFolder(folder)) {
        platform::log("get image error...");
        return nullptr;
    }
    const fs::path file = fullPath(folder, name);
    platform::paths::ensureFolder(file.parent_path());
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    auto data = platform::readFile(file);
    // A file that no longer decodes counts as absent, so cachedOrFetched, when it may use the
    // network, fetches the picture again and writes over it.
    return data ? decodePicture(*data) : nullptr;
}

// Goes to the network and neither reads nor fills the cache. A failed send, a status from 400 up
// and a body that does not decode give null.
Image FileHelperAPI::getImageByUrl(const std::string& url) {
    platform::http::Request r = platform::http::get(url);
    r.timeout = std::chrono::seconds(10);
    auto result = platform::http::send(std::move(r));
    if (!result.ok || result.response.status >= 400) {
        platform::log("------------ get image by url from intent error...");
        return nullptr;
    }
    return decodePicture(result.body);
}

bool FileHelperAPI::isImageExistsInLocationDir(const std::string& url, const std::string& folder) {
    // Loads and decodes the whole picture, so a damaged file is reported as not existing and the
    // test costs as much as a read.
    return getImageByNameFromLocationDir(Additions::md5(url), folder) != nullptr;
}

bool FileHelperAPI::isImageExistsInLocation(const std::string& url) {
    return isImageExistsInLocationDir(url, kImageFolder);
}

Image FileHelperAPI::getImage(const std::string& url) { return cachedOrFetched(url, kImageFolder, 0.6, true); }

Image FileHelperAPI::getGiftImageFromNet(const std::string& url, bool fromNet) {
    return cachedOrFetched(url, kGiftFolder, 1.0, fromNet);
}

// Tries the bundle file `name` first, then the gift cache, then, if `fromNet`, the network. A
// missing or undecodable bundle file falls through; the cache knows the picture by `url`, not by
// `name`.
Image FileHelperAPI::getGiftImagePicRootUrl(const std::string& name, const std::string& url, bool fromNet) {
    if (validName(name)) {
        std::error_code ec;
        const fs::path file = platform::paths::bundleFile(name);
        if (fs::is_regular_file(file, ec)) {
            if (auto data = platform::readFile(file)) {
                if (Image image = decodePicture(*data)) return image;
            }
        }
    }
    return getGiftImageFromNet(url, fromNet);
}

Image FileHelperAPI::imageWithImageScaleToSize(const Image& image, double width, double height) {
    if (!image) return nullptr;
    constexpr double kMaxSide = 16384;
    // Both sides are rounded to whole pixels and held from 1 up, so a very flat picture scaled
    // down does not lose its last row.
    const double w = std::clamp(std::round(width), 1.0, kMaxSide), h = std::clamp(std::round(height), 1.0, kMaxSide);
    return image->scaledToSize(platform::ui::Size{w, h}, 1);
}

Image FileHelperAPI::imageScale(const Image& image) { return imageScaleMaxSize(image, 640); }

Image FileHelperAPI::imageScaleMaxWidth(const Image& image, int maxWidth) {
    if (!image || maxWidth <= 0) return image;
    const double w = pixelWidth(image), h = pixelHeight(image);
    if (!(w > maxWidth)) return image;
    // 1280 x 720 with a limit of 640 has the factor 2 and becomes 640 x 360. Narrower pictures are
    // not enlarged.
    return imageWithImageScaleToSize(image, maxWidth, h / (w / maxWidth));
}

Image FileHelperAPI::imageScaleMaxSize(const Image& image, int maxSize) {
    if (!image || maxSize <= 0) return image;
    const double w = pixelWidth(image), h = pixelHeight(image);
    if (maxSize >= static_cast<int>(std::max(w, h))) return image;
    if (w > h) return imageWithImageScaleToSize(image, maxSize, h / (w / maxSize));
    // 1000 x 2000 with a limit of 640 has the factor 3.125 and becomes 320 x 640. Squares come
    // here too and end at 640 x 640.
    return imageWithImageScaleToSize(image, w / (h / maxSize), maxSize);
}

void FileHelperAPI::deleteExpiredCache(const std::string& folder) {
    platform::logf("------------ delete expired cache...{}", folder);
    const fs::path dir = platform::paths::dataRoot() / kImageFolder;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // A missing folder or an error midway gives up before a file is deleted, as the list may be
    // incomplete.
    if (ec) {
        platform::log("get file name list error...");
        return;
    }
    if (names.size() <= kPurgeAbove) return;
    std::vector<std::pair<int64_t, std::string>> nodes;
    for (const auto& name : names) {
        const std::string path = dir.string() + "/" + name;
        std::error_code sec;
        const auto written = fs::last_write_time(path, sec);
        if (sec) {
            platform::logf("Path ({}) is invalid.", path);
            continue;
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::file_clock::to_sys(written).time_since_epoch())
                                 .count();
        nodes.emplace_back(seconds, path);
    }
    std::sort(nodes.begin(), nodes.end());
    // 101 entries give 50 removals, oldest first. `nodes` can be shorter than `names`, since
    // entries without a readable time were skipped, hence the lower of the two.
    const size_t n = std::min(names.size() / 2, nodes.size());
    for (size_t i = 0; i < n; ++i) {
        std::error_code rec;
        if (fs::remove(nodes[i].second, rec))
            platform::logf("delete file: {}", nodes[i].second);
        else
            platform::logf("file name: {}", nodes[i].second);
    }
}

void FileHelperAPI::deleteImage() { deleteExpiredCache(kImageFolder); }

// "#FF8000" gives red 255 / 255 = 1, green 128 / 255, about 0.5, and blue 0, fully opaque. A text
// of the wrong length gives black.
platform::ui::Color FileHelperAPI::colorWithHexString1(std::string_view text) {
    auto digits = colourDigits(text, 6);
    if (!digits) return platform::ui::Color::blackColor();
    std::string_view d(*digits);
    return platform::ui::Color::colorWithRedGreenBlueAlpha(
        hexPair(d.substr(0, 2)) / 255.0, hexPair(d.substr(2, 2)) / 255.0, hexPair(d.substr(4, 2)) / 255.0, 1.0);
}

// The first pair is the alpha here: "80FF0000" is red at about half strength. A text with six
// digits is too short for this form and gives black.
platform::ui::Color FileHelperAPI::colorWithHexString(std::string_view text) {
    auto digits = colourDigits(text, 8);
    if (!digits) return platform::ui::Color::blackColor();
    std::string_view d(*digits);
    return platform::ui::Color::colorWithRedGreenBlueAlpha(
        hexPair(d.substr(2, 2)) / 255.0, hexPair(d.substr(4, 2)) / 255.0, hexPair(d.substr(6, 2)) / 255.0,
        hexPair(d.substr(0, 2)) / 255.0);
}
