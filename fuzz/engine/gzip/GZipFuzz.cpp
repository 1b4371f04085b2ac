// The gzip file reader and the in-memory zlib/gzip inflater on arbitrary bytes.
#include "FuzzFile.h"

#include "engine/support/ZipUtils.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char* out = nullptr;
    const ssize_t inflated = gx::ZipUtils::gxInflateMemoryWithHint(data, static_cast<ssize_t>(size), &out, 0);
    if (inflated < 0 || (out == nullptr && inflated != 0)) __builtin_trap();
    delete[] out;

    FuzzFile file(data, size);
    if (!file.ok()) return 0;
    out = nullptr;
    const int n = gx::ZipUtils::gxInflateGZipFile(file.path(), &out);
    if ((n < 0) != (out == nullptr)) __builtin_trap();
    std::free(out);
    return 0;
}
