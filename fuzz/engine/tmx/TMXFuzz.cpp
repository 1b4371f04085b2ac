// The TMX reader on arbitrary bytes. The input is written as the map file and also as the
// tileset file "set.tsx" beside it, so a map naming that file reads fuzzed tilesets too
// (and a tileset naming itself). Every record read is walked: all tiles of every layer and
// a few tile rectangles of every tileset.
#include "engine/GXArray.h"
#include "engine/GXAutoreleasePool.h"
#include "engine/GXDictionary.h"
#include "engine/tilemap/GXTMXXMLParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tmx-fuzz-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        return std::filesystem::path(made != nullptr ? made : "/tmp");
    }();
    return dir;
}

void write(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path map = folder() / "map.tmx";
    write(map, data, size);
    write(folder() / "set.tsx", data, size);

    gx::GXPoolManager::sharedPoolManager()->push();
    if (gx::GXTMXMapInfo* info = gx::GXTMXMapInfo::formatWithTMXFile(map.c_str())) {
        volatile uint32_t sum = 0;
        for (gx::GXObject* o : *info->getLayers()) {
            auto* layer = static_cast<gx::GXTMXLayerInfo*>(o);
            if (layer->m_pTiles == nullptr) continue;
            const unsigned int cells = layer->cellCount();
            for (unsigned int i = 0; i < cells; ++i) sum = sum + layer->m_pTiles[i];
        }
        for (gx::GXObject* o : *info->getTilesets()) {
            auto* tileset = static_cast<gx::GXTMXTilesetInfo*>(o);
            tileset->m_tImageSize = gx::GXSize(64, 64);
            for (uint32_t gid : {0u, 1u, tileset->m_uFirstGid, tileset->m_uFirstGid + 7, 0xFFFFFFFFu}) {
                const gx::GXRect r = tileset->rectForGID(gid);
                sum = sum + static_cast<uint32_t>(r.size.width >= 0);
            }
        }
        (void)sum;
    }
    gx::GXPoolManager::sharedPoolManager()->pop();
    return 0;
}
