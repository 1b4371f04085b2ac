#pragma once
// Shared by the sprite, batch, atlas, frame-cache and draw-node tests: the scene-graph
// fixture (fresh director and 320×480 surface per test) with a 2D projection, so scene
// coordinates are pixels; textures and sheet images made here; and counters of the GL
// calls the engine makes (GLCallCounter.cpp stands in for those GL entry points).

#include "../scene/SceneTestSupport.h"

#include "engine/layers_scenes/GXScene.h"
#include "engine/textures/GXTexture2D.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace spritetest {

struct GLCalls {
    int drawElements = 0;
    int drawArrays = 0;
    int arrayBufferData = 0;
    GLenum lastDrawArraysMode = 0;
    GLsizei lastDrawArraysCount = 0;
    int draws() const { return drawElements + drawArrays; }
};
// Reset by the fixture before each test.
extern GLCalls g_gl;

using Rgba = std::vector<unsigned char>;
using PixelFn = std::function<Rgba(int x, int y)>;

// RGBA8888 pixels, top row first.
inline std::vector<unsigned char> pixels(int w, int h, const PixelFn& fn) {
    std::vector<unsigned char> out;
    out.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba p = fn(x, y);
            out.insert(out.end(), p.begin(), p.end());
        }
    }
    return out;
}

// An RGBA PNG file.
inline void writePng(const std::filesystem::path& path, int w, int h, const PixelFn& fn) {
    std::filesystem::create_directories(path.parent_path());
    const std::vector<unsigned char> data = pixels(w, h, fn);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(data.data() + static_cast<size_t>(y) * w * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// A texture of raw pixels (not premultiplied), owned by the autorelease pool.
inline gx::GXTexture2D* textureOf(int w, int h, const PixelFn& fn) {
    const std::vector<unsigned char> data = pixels(w, h, fn);
    auto* t = new gx::GXTexture2D();
    t->initWithData(data.data(), gx::kGXTexture2DPixelFormat_RGBA8888, static_cast<unsigned int>(w),
                    static_cast<unsigned int>(h), gx::GXSize(static_cast<float>(w), static_cast<float>(h)));
    t->autorelease();
    return t;
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class SpriteGLTest : public scenetest::DirectorGLTest {
protected:
    void SetUp() override {
        scenetest::DirectorGLTest::SetUp();
        if (HasFatalFailure()) return;
        m_director->setProjection(gx::kGXDirectorProjection2D);
        m_dir = std::filesystem::path(std::getenv("CORVINA_HOME")) / "sprites" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(m_dir);
        g_gl = GLCalls();
    }

    gx::GXTexture2D* texture(int w, int h, const PixelFn& fn) { return textureOf(w, h, fn); }
    gx::GXTexture2D* solidTexture(int w, int h) {
        return texture(w, h, [](int, int) { return Rgba{255, 255, 255, 255}; });
    }

    // Runs one frame of a new scene holding the node; returns the draw calls GL saw.
    int drawFrameWith(gx::GXNode* node) {
        gx::GXScene* scene = gx::GXScene::create();
        scene->addChild(node);
        m_director->runWithScene(scene);
        g_gl = GLCalls();
        m_director->mainLoop();
        return g_gl.draws();
    }
    Rgba rgb(int x, int y) {
        Rgba p = pixel(x, y);
        p.resize(3);
        return p;
    }

    std::filesystem::path m_dir;
};

}  // namespace spritetest
