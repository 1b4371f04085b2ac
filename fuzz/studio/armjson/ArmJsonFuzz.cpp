// Feeds arbitrary bytes to the ArmJson reader as one document, sprite sheets not loaded, and
// drops what it registered so that inputs stay independent.
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXDataReaderHelper.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gx::extension;
    ArmatureLoadContext context;
    context.filePath = "fuzz/input.ArmJson";
    context.baseDirectory = "fuzz/";
    GXDataReaderHelper::sharedInstance()->loadJsonText(std::string_view(reinterpret_cast<const char*>(data), size),
                                                       context);
    GXArmatureDataManager::sharedInstance()->removeConfigFileData(context.filePath.c_str());
    return 0;
}
