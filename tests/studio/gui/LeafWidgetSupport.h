#pragma once
// Shared by the leaf-widget tests: PNG fixtures written by the test itself, a scene on the
// GL director, touches at world points and pixel read-back.
#include "engine/scene/SceneTestSupport.h"

#include "engine/GXTouch.h"
#include "engine/layers_scenes/GXScene.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace leafwidgets {

using Rgb = std::vector<unsigned char>;
using PixelFn = std::function<Rgb(int x, int y)>;

inline const Rgb kRed{255, 0, 0};
inline const Rgb kGreen{0, 255, 0};
inline const Rgb kBlue{0, 0, 255};
inline const Rgb kBlack{0, 0, 0};

// An opaque RGBA PNG, top row first; false when it cannot be written.
inline bool writePng(const std::filesystem::path& path, int w, int h, const PixelFn& fn) {
    std::filesystem::create_directories(path.parent_path());
    std::vector<unsigned char> data;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb p = fn(x, y);
            data.insert(data.end(), {p[0], p[1], p[2], 255});
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, data.data() + static_cast<size_t>(y) * w * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

// Red for the first 30 columns, green up to column 60, blue after.
inline Rgb stripes(int x, int) {
    if (x < 30) return kRed;
    if (x < 60) return kGreen;
    return kBlue;
}

class LeafWidgetGLTest : public scenetest::DirectorGLTest {
protected:
    void SetUp() override {
        scenetest::DirectorGLTest::SetUp();
        if (HasFatalFailure()) return;
        m_director->setProjection(gx::kGXDirectorProjection2D);
        m_scene = gx::GXScene::create();
        m_dir = std::filesystem::path(std::getenv("CORVINA_HOME")) / "leafwidgets" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    // A PNG of w × h pixels in the test's own folder; its path.
    std::string image(const char* name, int w, int h, const PixelFn& fn) {
        const std::filesystem::path path = m_dir / name;
        EXPECT_TRUE(writePng(path, w, h, fn));
        return path.string();
    }
    void frame() {
        if (m_director->getRunningScene() == nullptr) m_director->runWithScene(m_scene);
        m_director->mainLoop();
    }
    Rgb rgb(int x, int y) {
        std::vector<unsigned char> p = pixel(x, y);
        p.resize(3);
        return p;
    }
    // A touch whose world location is (x, y).
    gx::GXTouch* touchAt(float x, float y) {
        auto* touch = new gx::GXTouch();
        touch->autorelease();
        moveTo(touch, x, y);
        return touch;
    }
    void moveTo(gx::GXTouch* touch, float x, float y) {
        touch->setTouchInfo(0, x, m_director->getWinSize().height - y);
    }

    gx::GXScene* m_scene = nullptr;
    std::filesystem::path m_dir;
};

inline void expectSize(const gx::GXSize& size, float w, float h) {
    EXPECT_FLOAT_EQ(size.width, w);
    EXPECT_FLOAT_EQ(size.height, h);
}

}  // namespace leafwidgets
