// The GUI file reader, JSON form: the input is the GUI file.
#include "../GuiFuzz.h"

#include "studio/reader/GUIReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzGuiFile(data, size, [](const char* path) {
        return gx::extension::GUIReader::sharedInstance()->loadWidgetFromJson(path);
    });
}
