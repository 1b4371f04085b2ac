#include "app/demo/DemoCamera.h"

#include "app/ScreenGallery.h"
#include "platform/foundation/BackgroundFiles.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Animator.h"

#include <fmt/format.h>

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
        // A view on its way (the tab bar's marker sliding to the tab just chosen) is looked at
        // where it comes to rest.
        if (platform::ui::Animator::shared().isMovingToAnEnd()) return true;
        for (const auto& v : UiTesting::findByClass("RefreshTableHeaderView"))
            if (std::static_pointer_cast<platform::ui::RefreshTableHeaderView>(v)->state() ==
                platform::ui::RefreshTableHeaderView::State::Loading)
                return true;
        for (const auto& v : UiTesting::findByClass("WebImageView"))
            if (std::static_pointer_cast<platform::ui::WebImageView>(v)->isLoading()) return true;
        return false;
    };
    platform::RunLoop::main().runUntil([&] { return !busy(); }, std::chrono::seconds(10));
    ScreenGallery::waitForRemotePages();
}

std::string DemoCamera::snap(const std::string& name) {
    settle();
    return snapNow(name);
}

std::string DemoCamera::snapNow(const std::string& name) {
    auto& f = film();
    const std::string stem = fmt::format("screen-{:02}-{}", f.pictures.size(), name);
    // The screen is drawn and its tree described here (the demo's own time, left out of the
    // main loop's turns); the picture is made and encoded and both are written off the main thread.
    std::function<std::shared_ptr<platform::ui::Image>()> picture;
    std::string tree;
    {
        const platform::TurnWatch::Aside demosOwn;
        picture = platform::ui::ViewRenderer::drawScreenForLater();
        tree = platform::ui::UiTesting::dumpTree();
    }
    if (!picture) return "";
    platform::BackgroundFiles::write(f.folder / (stem + ".png"), [picture = std::move(picture)] {
        const auto image = picture();
        return image ? image->pngData() : std::string();
    });
    platform::BackgroundFiles::write(f.folder / (stem + ".txt"), [tree = std::move(tree)] { return tree; });
    f.pictures.push_back(stem + ".png");
    return f.pictures.back();
}

const std::vector<std::string>& DemoCamera::pictures() { return film().pictures; }
