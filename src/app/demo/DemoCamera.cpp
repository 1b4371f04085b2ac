#include "app/demo/DemoCamera.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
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

void DemoCamera::settle() {
    using platform::ui::UiTesting;
    const auto busy = [] {
        if (!UiTesting::findByClass("ProgressHUD").empty()) return true;
        for (const auto& v : UiTesting::findByClass("RefreshTableHeaderView"))
            if (std::static_pointer_cast<platform::ui::RefreshTableHeaderView>(v)->state() ==
                platform::ui::RefreshTableHeaderView::State::Loading)
                return true;
        for (const auto& v : UiTesting::findByClass("WebImageView"))
            if (std::static_pointer_cast<platform::ui::WebImageView>(v)->isLoading()) return true;
        return false;
    };
    platform::RunLoop::main().runUntil([&] { return !busy(); }, std::chrono::seconds(3));
}

std::string DemoCamera::snap(const std::string& name) {
    settle();
    return snapNow(name);
}

std::string DemoCamera::snapNow(const std::string& name) {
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
