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
#include <vector>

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

// The bitmap labels' font "LabelBMFont.fnt" in `dir`: a glyph of 8 × 10 pixels for each letter
// of their text, on a 128 × 16 page.
void writeLabelFont(const std::filesystem::path& dir) {
    std::vector<std::string> cells;
    for (int i = 0; i < 8; ++i) cells.push_back("cell" + std::to_string(i));
    writeSpriteSheet(dir, "LabelBMFont", cells);
    const std::string letters = "Text Lab";
    std::string fnt =
        "common lineHeight=12 base=10 scaleW=128 scaleH=16 pages=1 packed=0\n"
        "page id=0 file=\"LabelBMFont.png\"\nchars count=" +
        std::to_string(letters.size() + 1) + "\n";
    for (size_t i = 0; i <= letters.size(); ++i) {
        const int id = i < letters.size() ? letters[i] : 'l';
        fnt += "char id=" + std::to_string(id) + " x=" + std::to_string(i % 8 * 16) +
               " y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9 page=0 chnl=15\n";
    }
    writeFile(dir / "LabelBMFont.fnt", fnt);
}

// Puts the widgets' images and font (written into `dir`) in the caches, times `load` of the file
// at `path` (the document `doc`), then removes `dir` and stops GL.
void timeLoads(benchmark::State& state, const std::filesystem::path& dir, const std::string& path,
               const GuiDocument& doc, gx::ui::Widget* (gx::extension::GUIReader::*load)(const char*)) {
    for (const char* image : {"Panel", "Button", "CheckBox", "ImageView", "LabelAtlas", "LoadingBar", "Slider"}) {
        writeSpriteSheet(dir, image, {"frame"});
        gx::GXTextureCache::sharedTextureCache()->addImage((dir / (std::string(image) + ".png")).string().c_str());
    }
    writeLabelFont(dir);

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
