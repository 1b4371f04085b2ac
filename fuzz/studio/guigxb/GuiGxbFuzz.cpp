// The GUI file reader, gxb form: the input is the gxb file.
#include "../GuiFuzz.h"

#include "studio/reader/GUIReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzGuiFile(data, size, [](const char* path) {
        return gx::extension::GUIReader::sharedInstance()->loadWidgetFromBinary(path);
    });
}
