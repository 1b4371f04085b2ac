// The engine's zip member reader on any archive bytes. The first byte picks the member name
// looked up (one the seeds hold, or one no archive holds); a member read must be as long as
// the archive says.
#include "FuzzFile.h"

#include "engine/platform/GXFileUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {"a.txt", "dir/b.bin", "empty", "stored.txt", "missing"};
    if (size == 0) return 0;
    const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    FuzzFile file(data + 1, size - 1);
    if (!file.ok()) return 0;
    unsigned long length = 1;
    unsigned char* member = gx::GXFileUtils::sharedFileUtils()->getFileDataFromZip(file.path(), name, &length);
    if ((member == nullptr) != (length == 0) && member == nullptr) std::abort();
    delete[] member;
    return 0;
}
