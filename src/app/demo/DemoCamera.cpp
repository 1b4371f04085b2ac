#include "app/demo/DemoCamera.h"

#include "platform/ui/testing/UiTesting.h"

#include <fmt/format.h>

#include <fstream>

namespace {

struct Film {
    std::filesystem::path folder = "corvina-demo";
    std::vector<std::string> pictures;
};

Film& film() {
    static Film f;
    return f;
}

}  // namespace

void DemoCamera::setFolder(std::filesystem::path folder) {
    film().folder = std::move(folder);
    film().pictures.clear();
}

std::string DemoCamera::snap(const std::string& name) {
    auto& f = film();
    const std::string stem = fmt::format("screen-{:02}-{}", f.pictures.size(), name);
    std::error_code error;
    std::filesystem::create_directories(f.folder, error);
    if (!platform::ui::UiTesting::writePng(f.folder / (stem + ".png"))) return "";
    std::ofstream(f.folder / (stem + ".txt")) << platform::ui::UiTesting::dumpTree();
    f.pictures.push_back(stem + ".png");
    return f.pictures.back();
}

const std::vector<std::string>& DemoCamera::pictures() { return film().pictures; }
