// Loading writer-made ArmJson files of 1 MB and 2 MB through the armature data manager (time
// per load and the peak resident memory it reaches), a 2 MB document from its JSON, gxb and
// zlib-compressed gxb files side by side, and addArmatureFiles repeated on a file already
// loaded, where only the sprite sheet is added again.

#include "engine/GXDirector.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/shaders/gxGLStateCache.h"
#include "fixtures/studio/ArmatureFixtures.h"
#include "fixtures/studio/GxbWriter.h"
#include "studio/armature/utils/GXArmatureDataManager.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace gx::extension;
namespace fs = std::filesystem;

namespace {

// Measures GXArmatureDataManager loading generated armature files. The benchmarks write their
// input into one temporary folder, created on first use, and go through the shared manager, so
// what one round loads stays there until it is removed by the same file path. The two load
// benchmarks therefore remove the data after every round, whereas the last one keeps it in order
// to time repeated adds.
fs::path workFolder() {
    static const fs::path folder = [] {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
        std::string pattern = (fs::temp_directory_path() / "corvina-armjson-bench-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        return fs::path(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

// Linux reports ru_maxrss in KiB. It is a high-water mark for the whole process and never falls,
// so a later case also shows the peak of the earlier ones.
long peakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_LoadArmJson(benchmark::State& state) {
    // The argument is in MiB: 2 shifted left by 20 is 2,097,152 bytes.
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    const fs::path file = workFolder() / ("load-" + std::to_string(state.range(0)) + ".ArmJson");
    studiofixtures::writeFile(file, studiofixtures::armJsonOfSize(bytes));
    GXArmatureDataManager* manager = GXArmatureDataManager::sharedInstance();
    double heldMiB = 0;
    for (auto _ : state) {
        const size_t before = ::mallinfo2().uordblks;
        manager->addConfigFile(file.c_str());
        benchmark::DoNotOptimize(manager->findArmatureData("hero"));
        state.PauseTiming();
        // Growth of the heap in use across the load, read before the data is removed. The value of
        // the last round is the one reported.
        heldMiB = static_cast<double>(::mallinfo2().uordblks - before) / (1 << 20);
        // Without the removal the next round would find the file already loaded and would not
        // parse it again.
        manager->removeConfigFileData(file.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(file)));
    state.counters["file_MiB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
    // The records a load leaves in the manager, and the process's peak resident size so far.
    state.counters["records_MiB"] = heldMiB;
    state.counters["peak_rss_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_LoadArmJson)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One 2 MB document in three files. The gxb form holds at most 255 children per node, so the
// document has fewer, longer movements (12 bones, 24 keyframes per track) than BM_LoadArmJson's.
void BM_LoadForms(benchmark::State& state) {
    // Built once and shared by the three cases, so they all load the same document and differ only
    // in its encoding.
    static const std::string json = [] {
        studiofixtures::ArmJsonOptions options;
        options.bones = 12;
        options.framesPerTrack = 24;
        return studiofixtures::armJsonOfSize(std::size_t{2} << 20, options);
    }();
    static const char* const names[] = {"form.ArmJson", "form.gxb", "form-zlib.gxb"};
    const int form = static_cast<int>(state.range(0));
    const fs::path file = workFolder() / names[form];
    // Form 0 writes the JSON as it is, 1 converts it to gxb, and 2 converts it with compression
    // turned on.
    studiofixtures::writeFile(file, form == 0 ? json : studiofixtures::gxb(json, form == 2));
    GXArmatureDataManager* manager = GXArmatureDataManager::sharedInstance();
    for (auto _ : state) {
        manager->addConfigFile(file.c_str());
        benchmark::DoNotOptimize(manager->findArmatureData("hero"));
        state.PauseTiming();
        // Checked with the clock stopped, so a form that fails to load is reported as an error and
        // not as a fast result.
        if (manager->findAnimationData("hero") == nullptr) state.SkipWithError("nothing loaded");
        manager->removeConfigFileData(file.c_str());
        state.ResumeTiming();
    }
    state.SetLabel(form == 0 ? "json" : form == 1 ? "gxb" : "gxb zlib");
    state.counters["file_MiB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
    // The same for all three forms, so dividing file_MiB by it gives the size of each encoding
    // relative to the JSON.
    state.counters["json_MiB"] = static_cast<double>(json.size()) / (1 << 20);
}
BENCHMARK(BM_LoadForms)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_AddArmatureFilesAgain(benchmark::State& state) {
    // Created on the first call and kept for the life of the process. A failure is kept as well:
    // later calls see the null and skip without trying again.
    static gx::GXEGLSurface* surface = [] {
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        std::string error;
        gx::GXEGLSurface* s = gx::GXEGLSurface::create(320, 480, &error);
        if (s != nullptr) {
            // The cache may describe state that the new context does not have, so it is cleared
            // before the director gets its view.
            gx::invalidateGLStateCache();
            gx::GXDirector::sharedDirector()->setOpenGLView(gx::GXEGLView::sharedOpenGLView());
        }
        return s;
    }();
    if (surface == nullptr) {
        state.SkipWithError("GL could not start");
        return;
    }
    studiofixtures::ArmJsonOptions options;
    options.name = "again";
    const fs::path folder = workFolder() / "again";
    studiofixtures::writeFile(folder / "again.ArmJson", studiofixtures::armJson(options));
    // The frame names come from the same options as the JSON, so the sheet holds the sprites that
    // the armature refers to.
    studiofixtures::writeSpriteSheet(folder, "again0", studiofixtures::spriteFrameNames(options));
    const std::string config = (folder / "again.ArmJson").string();
    const std::string plist = (folder / "again0.plist").string();
    const std::string image = (folder / "again0.png").string();
    GXArmatureDataManager* manager = GXArmatureDataManager::sharedInstance();
    // The full load happens here, outside the timing, so that every timed call meets a file
    // already loaded.
    manager->addArmatureFiles(image.c_str(), plist.c_str(), config.c_str());
    for (auto _ : state) manager->addArmatureFiles(image.c_str(), plist.c_str(), config.c_str());
    // Lets another call of this function begin with a full load again.
    manager->removeConfigFileData(config.c_str());
}
BENCHMARK(BM_AddArmatureFilesAgain)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv before the benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(workFolder(), ec);
    return 0;
}
