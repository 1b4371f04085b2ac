#pragma once
// The file caches under the data root: configuration copies, gift pictures and other
// pictures, each in its own folder below Library/Caches/ZodaDizu; synchronous downloads;
// pictures named by the upper-case MD5 text of their address; picture scaling; the purge of
// the picture cache; colours from hexadecimal texts.
//
// Writes are atomic (temporary file and rename) and report failure as failure. A file name
// that would leave its folder ("a/b", "..") is refused. Safe to call from any thread;
// concurrent asks for the same picture share one download.

#include "platform/ui/views/Color.h"
#include "platform/ui/views/Image.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class FileHelperAPI {
public:
    // Folders relative to the data root (the user's home of the phone's layout).
    static std::string getConfigFilePath();  // "Library/Caches/ZodaDizu/config"
    static std::string getGiftPath();        // "Library/Caches/ZodaDizu/gift"
    static std::string getImagePath();       // "Library/Caches/ZodaDizu/image"
    // The data root / `folder` / `name`.
    static std::filesystem::path fullPath(std::string_view folder, std::string_view name);

    static std::optional<std::string> md5(const std::optional<std::string>& text);

    static bool saveSomethingToFileToLocationDir(std::string_view data, const std::string& name,
                                                 const std::string& folder);
    static bool saveConfigFile2LocationDirToFile(std::string_view data, const std::string& name);
    static std::optional<std::string> getDataByNameFromLocationDir(const std::string& name, const std::string& folder);
    static std::optional<std::string> getConfigFileDataByName(const std::string& name);
    // A GET of `url` (10-second time-out); nothing when the exchange failed.
    static std::optional<std::string> getDataFromNetByUrl(const std::string& url);

    // Pictures are platform images of scale 1, opaque: transparency is flattened onto white
    // when a picture is read and when it is written (as JPEG). Sizes below are in pixels.
    using Image = std::shared_ptr<platform::ui::Image>;
    static bool saveImageSaveImageNameToLocationDirCompressionQuality(const Image& image, const std::string& name,
                                                                      const std::string& folder, double quality);
    static bool saveGiftImageSaveGiftImageName(const Image& image, const std::string& url);
    static bool saveImageSaveImageName(const Image& image, const std::string& url);
    static Image getImageByNameFromLocationDir(const std::string& name, const std::string& folder);
    static Image getImageByUrl(const std::string& url);
    static bool isImageExistsInLocationDir(const std::string& url, const std::string& folder);
    static bool isImageExistsInLocation(const std::string& url);
    // The cached picture of `url`, else downloaded and cached (quality 0.6).
    static Image getImage(const std::string& url);
    // The cached gift picture of `url`, else (when `fromNet`) downloaded and cached (quality 1).
    static Image getGiftImageFromNet(const std::string& url, bool fromNet);
    // The bundle's picture `name` when there is one, else the gift picture of `url` (downloaded
    // only when `fromNet`).
    static Image getGiftImagePicRootUrl(const std::string& name, const std::string& url, bool fromNet = true);

    static Image imageWithImageScaleToSize(const Image& image, double width, double height);
    static Image imageScale(const Image& image);
    static Image imageScaleMaxWidth(const Image& image, int maxWidth);
    static Image imageScaleMaxSize(const Image& image, int maxSize);

    // With more than 100 pictures in the picture folder, removes the older half (by whole
    // seconds of their creation). `folder` is only logged.
    static void deleteExpiredCache(const std::string& folder);
    static void deleteImage();

    // "#RRGGBB", "0XRRGGBB" or "RRGGBB" (any case, blanks around); black otherwise.
    static platform::ui::Color colorWithHexString1(std::string_view text);
    // The same with "AARRGGBB".
    static platform::ui::Color colorWithHexString(std::string_view text);
};
