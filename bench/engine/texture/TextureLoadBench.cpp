// Loading PNG files into textures through the texture cache: decode, premultiply, upload.
#include "engine/GXAutoreleasePool.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureCache.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes generated PNG files to the temporary directory and times how the texture cache answers
// requests for them. In the first benchmark the cache is thrown away after each pass, so every
// request has to load its file; in the second an untimed first request fills the cache and the
// timed ones find the texture there. Pixels follow from position and seed, so the files are the
// same on each run. Files are written before timing starts and deleted afterwards.
void writePng(const fs::path& path, int size, int seed) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            unsigned char* p = &row[static_cast<size_t>(x) * 4];
            // The casts keep the low eight bits, so the colours repeat as sawtooth patterns: x 100
            // with seed 5 gives 305, stored as 49.
            p[0] = static_cast<unsigned char>(x * 3 + seed);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = static_cast<unsigned char>(x ^ y);
            // Alpha varies across the image, so the premultiply step meets many partly transparent
            // pixels. A sum of 300 is stored as 44.
            p[3] = static_cast<unsigned char>((x + y + seed) & 0xFF);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Loads `count` distinct PNG files of side `size` into an empty cache per iteration.
void BM_Load100PngTextures(benchmark::State& state) {
    // The side sets the work per file: 64 means 16,384 bytes of RGBA pixels and 256 means 262,144,
    // sixteen times as many.
    const int size = static_cast<int>(state.range(0));
    const int count = 100;
    gx::GXPoolManager::sharedPoolManager()->push();
    if (gx::GXEGLSurface::create(16, 16) == nullptr) {
        state.SkipWithError("GL could not start");
        return;
    }
    // The size is in the directory name, so the two variants do not share files.
    const fs::path dir = fs::temp_directory_path() / ("gx-bench-png-" + std::to_string(size));
    fs::create_directories(dir);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back((dir / ("t" + std::to_string(i) + ".png")).string());
        // The index serves as the seed, so the files differ in content as well as in name.
        writePng(names.back(), size, i);
    }
    for (auto _ : state) {
        for (const std::string& name : names) {
            benchmark::DoNotOptimize(gx::GXTextureCache::sharedTextureCache()->addImage(name.c_str()));
        }
        state.PauseTiming();
        // The next call to sharedTextureCache starts with an empty cache. Without this, passes
        // after the first would measure hits.
        gx::GXTextureCache::purgeSharedTextureCache();
        gx::GXPoolManager::sharedPoolManager()->pop();
        state.ResumeTiming();
    }
    // One item is one texture loaded, so the rate reads as textures per second.
    state.SetItemsProcessed(state.iterations() * count);
    fs::remove_all(dir);
    gx::GXPoolManager::sharedPoolManager()->pop();
}
BENCHMARK(BM_Load100PngTextures)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// A cache hit: one lookup after the full path is cached.
void BM_CacheHit(benchmark::State& state) {
    gx::GXPoolManager::sharedPoolManager()->push();
    // Uses the surface left by an earlier benchmark in this process if there is one, and creates
    // one only otherwise.
    if (gx::GXEGLSurface::current() == nullptr && gx::GXEGLSurface::create(16, 16) == nullptr) {
        state.SkipWithError("GL could not start");
        return;
    }
    const fs::path file = fs::temp_directory_path() / "gx-bench-hit.png";
    writePng(file, 32, 1);
    // This first request does the loading outside the timed loop.
    gx::GXTextureCache::sharedTextureCache()->addImage(file.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(gx::GXTextureCache::sharedTextureCache()->addImage(file.c_str()));
    // Leaves no cached entry behind, so a repeated call of this function loads the rewritten file
    // again before timing.
    gx::GXTextureCache::purgeSharedTextureCache();
    fs::remove(file);
    gx::GXPoolManager::sharedPoolManager()->pop();
}
BENCHMARK(BM_CacheHit);

}  // namespace

BENCHMARK_MAIN();
