#pragma once
// Shared by the leaf-widget tests: a running director on a 320×480 Mesa surface with a 2D
// projection (scene coordinates are pixels), image files written per test, touches at scene
// points, pixel read-back and a bounded frame loop for animations.

#include "engine/scene/SceneTestSupport.h"
#include "engine/sprites/SpriteTestSupport.h"

#include "engine/GXTouch.h"
#include "engine/layers_scenes/GXScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace guitest {

using Rgb = std::vector<unsigned char>;

inline const Rgb kRed{255, 0, 0};
inline const Rgb kGreen{0, 255, 0};
inline const Rgb kBlue{0, 0, 255};
inline const Rgb kBlack{0, 0, 0};

// A 30 × 30 picture cut at 10 and 20: red corners, green edges, blue centre.
inline Rgb framePicture(int x, int y) {
    const bool xBorder = x < 10 || x >= 20;
    const bool yBorder = y < 10 || y >= 20;
    if (xBorder && yBorder) return kRed;
    if (xBorder || yBorder) return kGreen;
    return kBlue;
}

// Red for the first 30 columns, green up to column 60, blue after.
inline Rgb stripes(int x, int) {
    if (x < 30) return kRed;
    if (x < 60) return kGreen;
    return kBlue;
}

// The RGB picture as opaque RGBA, for the sprite tests' pixel and PNG writers.
inline spritetest::PixelFn opaque(const std::function<Rgb(int, int)>& fn) {
    return [fn](int x, int y) {
        Rgb p = fn(x, y);
        p.push_back(255);
        return p;
    };
}

class GuiGLTest : public scenetest::SceneGLTest {
protected:
    void SetUp() override {
        scenetest::SceneGLTest::SetUp();
        if (HasFatalFailure()) return;
        m_dir = std::filesystem::path(std::getenv("CORVINA_HOME")) / "gui_widgets" /
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(m_dir);
    }

    // An opaque PNG in the test's folder; returns its path.
    std::string png(const std::string& name, int w, int h, const std::function<Rgb(int, int)>& fn) {
        const std::filesystem::path path = m_dir / name;
        spritetest::writePng(path, w, h, opaque(fn));
        return path.string();
    }
    std::string solid(const std::string& name, int w, int h, const Rgb& colour) {
        return png(name, w, h, [&](int, int) { return colour; });
    }

    // Draws frames until the condition holds; false when it did not within five seconds.
    bool frameUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            drawFrame();
        }
        return true;
    }

    Rgb rgb(int x, int y) {
        std::vector<unsigned char> p = pixel(x, y);
        p.resize(3);
        return p;
    }
    // RGBA of a w × h block of the last frame.
    std::vector<unsigned char> block(int x, int y, int w, int h) { return m_surface->readPixels(x, y, w, h); }
    // Whether any pixel of the block is not black.
    bool anyLit(int x, int y, int w, int h) {
        const std::vector<unsigned char> p = block(x, y, w, h);
        for (size_t i = 0; i + 3 < p.size(); i += 4) {
            if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 0) return true;
        }
        return false;
    }

    // A touch whose location is the scene point (x, y).
    gx::GXTouch* touchAt(float x, float y) {
        auto* touch = new gx::GXTouch();
        touch->autorelease();
        moveTo(touch, x, y);
        return touch;
    }
    void moveTo(gx::GXTouch* touch, float x, float y) {
        touch->setTouchInfo(0, x, m_director->getWinSize().height - y);
    }

    std::filesystem::path m_dir;
};

inline void expectSize(const gx::GXSize& size, float w, float h) {
    EXPECT_FLOAT_EQ(size.width, w);
    EXPECT_FLOAT_EQ(size.height, h);
}

inline void expectRect(const gx::GXRect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

}  // namespace guitest
