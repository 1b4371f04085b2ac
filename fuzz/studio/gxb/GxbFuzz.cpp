// Feeds arbitrary bytes to the gxb container, walks every node it accepts the way readers do,
// then to the armature binary reader (sprite sheets not loaded), dropping what it registered
// so that inputs stay independent.
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXDataReaderHelper.h"
#include "studio/reader/GxbLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

using gx::extension::GxbLoader;
using gx::extension::GxbNode;

std::size_t touch(const GxbLoader& loader, const GxbNode& node) {
    std::size_t sum = std::strlen(node.getName(loader)) + std::strlen(node.getValue(loader)) +
                      static_cast<std::size_t>(node.getType(loader));
    for (int i = 0; i < node.childCount(loader); ++i) sum += touch(loader, *node.child(loader, i));
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gx::extension;
    {
        GxbLoader loader;
        if (loader.load(data, size)) {
            volatile std::size_t sink = touch(loader, *loader.getRoot());
            (void)sink;
        }
    }
    ArmatureLoadContext context;
    context.filePath = "fuzz/input.gxb";
    context.baseDirectory = "fuzz/";
    GXDataReaderHelper::sharedInstance()->loadBinaryText(std::string_view(reinterpret_cast<const char*>(data), size),
                                                         context);
    GXArmatureDataManager::sharedInstance()->removeConfigFileData(context.filePath.c_str());
    return 0;
}
