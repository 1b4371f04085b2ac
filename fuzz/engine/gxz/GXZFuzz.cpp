// The GXZ file reader (plain and encoded) on arbitrary files.
#include "FuzzFile.h"

#include "engine/support/ZipUtils.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser sets the key once, before the first read.
    static const bool keyed = [] {
        gx::ZipUtils::setPvrEncryptionKey(0x12345678u, 0x9abcdef0u, 0x0f1e2d3cu, 0x4b5a6978u);
        return true;
    }();
    (void)keyed;
    FuzzFile file(data, size);
    if (!file.ok()) return 0;
    unsigned char* out = nullptr;
    const int n = gx::ZipUtils::gxInflateGXZFile(file.path(), &out);
    // Failure and a null buffer must come together: even a result of 0 needs a buffer.
    if ((n < 0) != (out == nullptr)) __builtin_trap();
    std::free(out);
    return 0;
}
