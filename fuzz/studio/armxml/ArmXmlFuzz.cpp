// Feeds arbitrary bytes to the XML armature reader as one document, and drops what it
// registered so that inputs stay independent. Animations find the armatures of the same input.
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXDataReaderHelper.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gx::extension;
    ArmatureLoadContext context;
    context.filePath = "fuzz/input.xml";
    context.baseDirectory = "fuzz/";
    GXDataReaderHelper::sharedInstance()->loadXmlText(std::string_view(reinterpret_cast<const char*>(data), size),
                                                      context);
    GXArmatureDataManager::sharedInstance()->removeConfigFileData(context.filePath.c_str());
    return 0;
}
