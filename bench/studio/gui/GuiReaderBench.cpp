// Loading a writer-made GUI JSON file of 200 widgets on a 320×480 Mesa surface: panels only
// (argument 0), containers with leaf widgets of every class (argument 1; the labels' text
// rendering dominates), or the same in an old version-0250 file (argument 2); and the second
// one from its gxb twin. Its images are in the texture cache before the clock starts, so the
// figure is the reading and building alone: time per load, and per widget.

#include "GuiBenchSupport.h"

#include "fixtures/studio/ArmatureFixtures.h"
#include "fixtures/studio/GuiFixtures.h"
#include "fixtures/studio/GxbWriter.h"

#include "engine/GXAutoreleasePool.h"
#include "engine/textures/GXTextureCache.h"
#include "studio/gui/Widget.h"
#include "studio/reader/GUIReader.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

using namespace studiofixtures;

namespace {

constexpr int kWidgets = 200;

void giveBackgrounds(GuiWidget& w, bool old) {
    if (w.className == "Panel") {
        if (old) {
            w.options.set("backGroundImage", "Panel.png");
        } else {
            w.options.set("backGroundImageData", resource("Panel.png"));
        }
    }
    for (GuiWidget& child : w.children) giveBackgrounds(child, old);
}

// A fresh folder for this process's files.
std::filesystem::path benchDir() {
    return std::filesystem::temp_directory_path() / ("corvina-gui-bench-" + std::to_string(::getpid()));
}

// Puts the widgets' images (written into `dir`) in the texture cache, times `load` of the file at
// `path` (the document `doc`), then removes `dir` and stops GL.
void timeLoads(benchmark::State& state, const std::filesystem::path& dir, const std::string& path,
               const GuiDocument& doc, gx::ui::Widget* (gx::extension::GUIReader::*load)(const char*)) {
    for (const char* image : {"Panel", "Button", "CheckBox", "ImageView", "LabelAtlas", "LoadingBar", "Slider"}) {
        writeSpriteSheet(dir, image, {"frame"});
        gx::GXTextureCache::sharedTextureCache()->addImage((dir / (std::string(image) + ".png")).string().c_str());
    }

    gx::extension::GUIReader* reader = gx::extension::GUIReader::sharedInstance();
    for (auto _ : state) {
        gx::GXPoolManager::sharedPoolManager()->push();
        gx::ui::Widget* root = (reader->*load)(path.c_str());
        benchmark::DoNotOptimize(root);
        if (root == nullptr) state.SkipWithError("the file did not load");
        gx::GXPoolManager::sharedPoolManager()->pop();
    }
    state.counters["per_widget"] = benchmark::Counter(static_cast<double>(state.iterations()) * widgetCount(doc.root),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(dir);
    guibench::stopGL();
}

void BM_LoadGuiJson(benchmark::State& state) {
    if (!guibench::startGL(state)) return;
    const std::filesystem::path dir = benchDir();
    GuiDocument doc;
    const bool old = state.range(0) == 2;
    if (old) doc.version = "0.2.4.9";
    doc.root = widgetTree(kWidgets, state.range(0) != 0, old);
    giveBackgrounds(doc.root, old);
    const std::string path = (dir / "bench.json").string();
    writeGuiFile(path, doc.text());
    timeLoads(state, dir, path, doc, &gx::extension::GUIReader::loadWidgetFromJson);
}
BENCHMARK(BM_LoadGuiJson)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same 200-widget file with leaf widgets (BM_LoadGuiJson/1) from its gxb twin, stored
// plain (argument 0) or zlib-compressed (argument 1).
void BM_LoadGuiGxb(benchmark::State& state) {
    if (!guibench::startGL(state)) return;
    const std::filesystem::path dir = benchDir();
    GuiDocument doc;
    doc.root = widgetTree(kWidgets, true, false);
    giveBackgrounds(doc.root, false);
    const std::string path = (dir / "bench.gxb").string();
    writeGuiFile(path, gxb(doc.text(), state.range(0) != 0));
    timeLoads(state, dir, path, doc, &gx::extension::GUIReader::loadWidgetFromBinary);
}
BENCHMARK(BM_LoadGuiGxb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
