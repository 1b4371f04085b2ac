// The PVR loader on arbitrary files: the first byte picks the reader (plain, gzip, GXZ), the
// rest is the file. Uploads go to a headless GL context when one can be made.
#include "engine/GXAutoreleasePool.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/textures/GXTexturePVR.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        gx::GXPoolManager::sharedPoolManager()->push();
        gx::GXEGLSurface::create(16, 16);
        std::string pattern = (std::filesystem::temp_directory_path() / "pvr-fuzz-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        return made != nullptr ? pattern : std::filesystem::temp_directory_path().string();
    }();
    if (size < 1) return 0;
    static const char* const names[3] = {"/t.pvr", "/t.pvr.gz", "/t.pvr.gxz"};
    const std::string path = dir + names[data[0] % 3];
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    auto* pvr = new gx::GXTexturePVR();
    if (pvr->initWithContentsOfFile(path.c_str())) {
        if (pvr->getNumberOfMipmaps() > 16) __builtin_trap();
        pvr->release();
    }
    gx::GXPoolManager::sharedPoolManager()->pop();
    return 0;
}
