// The bitmap-font file reader and the label layout over what it read: the input is the font
// file. It sits next to a page image named "page.png", so inputs that name it get labels
// laid out from their glyphs, with line breaking and each alignment.
#include "FuzzGL.h"

#include "engine/GXAutoreleasePool.h"
#include "engine/GXDirector.h"
#include "engine/label_nodes/GXBMFontConfiguration.h"
#include "engine/label_nodes/GXLabelBMFont.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXGL.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string g_fontPath;

void writePage(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) __builtin_trap();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 32, 32, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    unsigned char row[32 * 4];
    for (int i = 0; i < 32 * 4; ++i) row[i] = 255;
    for (int y = 0; y < 32; ++y) png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void start() {
    if (!startFuzzGL()) return;
    std::string dir = (std::filesystem::temp_directory_path() / "fnt-fuzz-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) __builtin_trap();
    writePage(dir + "/page.png");
    g_fontPath = dir + "/font.fnt";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    FILE* file = std::fopen(g_fontPath.c_str(), "wb");
    if (file == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    gx::GXPoolManager::sharedPoolManager()->push();
    if (gx::GXBMFontConfiguration* config = gx::FNTConfigLoadFile(g_fontPath.c_str())) {
        for (unsigned int id : config->getCharacterSet()) {
            if (config->definitionForChar(id) == nullptr) __builtin_trap();
        }
        static const char* const texts[] = {"AB C\nDE", "ABABABABAB ABAB\n\n A", "\xe4\xbd\xa0 x y z "};
        for (const char* text : texts) {
            gx::GXLabelBMFont* label =
                gx::GXLabelBMFont::create(text, g_fontPath.c_str(), 30, gx::kGXTextAlignmentRight);
            if (label == nullptr) break;
            label->setLineBreakWithoutSpace(true);
            label->setAlignment(gx::kGXTextAlignmentCenter);
            label->setWidth(-1);
        }
    }
    gx::FNTConfigRemoveCache();
    gx::GXPoolManager::sharedPoolManager()->pop();
    // Lets the driver free what the deleted atlases' buffers held, as a frame's end does.
    glFinish();
    return 0;
}
