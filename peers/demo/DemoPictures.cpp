// The pictures of the demo's web server: each file drawn from pictures.tsv at build time is
// served at /demo/pictures/<name> (<name>.png unless the table names another extension), as a
// service serves its rooms' covers, its ads and its gifts' pictures. The sample photos of the try-out's image picker
// are drawn beside them and served there too. The hosts' screenshots are one of them.
#include "peers/demo/DemoService.h"
#include "platform/foundation/Log.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace peers::demo {

namespace {

// The pictures are drawn at twice their size in points, for the window's scale: the file
// "room-50011@2x.png" is served as "room-50011.png", "gift-2001_1@2x.gif" as "gift-2001_1.gif".
std::string servedName(const std::filesystem::path& file) {
    std::string stem = file.stem().string();
    if (const auto at = stem.rfind("@2x"); at != std::string::npos && at + 3 == stem.size()) stem.erase(at);
    return stem + file.extension().string();
}

}  // namespace

std::filesystem::path DemoService::samplePhotos() { return CORVINA_DEMO_PHOTOS; }

void DemoService::servePictures() {
    // The sample photos are served beside the pictures: they are the avatars of the people the
    // service makes up (the room host's many fans).
    for (const std::filesystem::path& folder : {std::filesystem::path(CORVINA_DEMO_PICTURES), samplePhotos()}) {
        std::error_code error;
        std::filesystem::directory_iterator it(folder, error);
        if (error) {
            platform::logf("demo: no pictures in {} ({}): what shows them shows none", folder.string(),
                           error.message());
            continue;
        }
        for (const auto& entry : it) {
            // Every picture is PNG bytes, whatever its extension.
            if (entry.path().extension() != ".png" && entry.path().extension() != ".gif") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (!in.good() && !in.eof()) continue;
            const std::string name = servedName(entry.path());
            // Every host's screenshot is the one picture drawn for it.
            if (name == kHostScreenshot) m_screenshots.setPicture(bytes);
            m_web.route(kPicturePath + name, WebReply::text(std::move(bytes), "image/png"));
            m_pictures.insert(name);
        }
    }
}

std::string DemoService::pictureUrl(const std::string& name) const {
    return m_pictures.count(name) != 0 ? m_web.url(kPicturePath + name) : std::string();
}

std::string DemoService::roomCover(int64_t roomid) const { return pictureUrl(fmt::format("room-{}.png", roomid)); }

}  // namespace peers::demo
