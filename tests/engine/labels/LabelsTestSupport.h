#pragma once
// Shared by the label tests: the sprite fixture (fresh director, 320×480 surface, 2D
// projection) plus a bitmap font written by the test: a 64×16 page image with the glyphs
// 'A', 'B' and space, each 8×10 pixels advancing 10, line height 12.

#include "../sprites/SpriteTestSupport.h"

#include <string>

namespace labelstest {

class LabelGLTest : public spritetest::SpriteGLTest {
protected:
    static constexpr int kLineHeight = 12;
    static constexpr int kAdvance = 10;
    static constexpr int kGlyphWidth = 8;

    // Writes the page image and a font file named `name`; `extra` lines are appended.
    std::string writeFont(const std::string& name, const std::string& extra = "") {
        const std::filesystem::path page = m_dir / "page.png";
        if (!std::filesystem::exists(page)) {
            spritetest::writePng(page, 64, 16, [](int x, int y) {
                return y < 10 && x < 24 ? spritetest::Rgba{255, 255, 255, 255} : spritetest::Rgba{0, 0, 0, 0};
            });
        }
        std::string text =
            "info face=\"Test\" size=10 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
            "padding=1,2,3,4 spacing=1,1\n"
            "common lineHeight=12 base=10 scaleW=64 scaleH=16 pages=1 packed=0\n"
            "page id=0 file=\"page.png\"\n"
            "chars count=3\n";
        const char* glyphs[] = {"65", "66", "32"};
        for (int i = 0; i < 3; ++i) {
            text += "char id=" + std::string(glyphs[i]) + "   x=" + std::to_string(i * 8) +
                    "     y=0     width=8     height=10    xoffset=0     yoffset=1    xadvance=10    page=0  chnl=15\n";
        }
        text += extra;
        const std::filesystem::path path = m_dir / name;
        spritetest::writeText(path, text);
        return path.string();
    }
};

}  // namespace labelstest
