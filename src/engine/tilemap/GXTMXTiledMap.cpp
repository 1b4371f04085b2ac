/*
 * Turns a parsed map file into a node with one child per visible layer that can be built. The
 * map's sizes, orientation and shared dictionaries are stored first, then each layer is matched to
 * a tileset, created, filled with tiles and added. Ownership of a tile block passes from the layer
 * info to the layer node along the way. The map's content size grows to cover its largest layers.
 */
#include "engine/tilemap/GXTMXTiledMap.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXMacros.h"
#include "engine/platform/GXCommon.h"
#include "engine/tilemap/GXTMXLayer.h"
#include "engine/tilemap/GXTMXXMLParser.h"

#include <algorithm>

namespace gx {

GXTMXTiledMap::~GXTMXTiledMap() {
    GX_SAFE_RELEASE(m_pObjectGroups);
    GX_SAFE_RELEASE(m_pProperties);
    GX_SAFE_RELEASE(m_pTileProperties);
}

GXTMXTiledMap* GXTMXTiledMap::create(const char* tmxFile) {
    return gxCreateWith(new GXTMXTiledMap(), [&](GXTMXTiledMap* map) { return map->initWithTMXFile(tmxFile); });
}

// Returns false for a null path, a failed node initialisation or a file that gives no map info.
// Layers that cannot be built do not make it fail.
bool GXTMXTiledMap::initWithTMXFile(const char* tmxFile) {
    if (tmxFile == nullptr || !GXNode::init()) return false;
    setContentSize(GXSizeZero);
    GXTMXMapInfo* mapInfo = GXTMXMapInfo::formatWithTMXFile(tmxFile);
    if (mapInfo == nullptr) return false;
    buildWithMapInfo(mapInfo);
    return true;
}

void GXTMXTiledMap::setObjectGroups(GXArray* groups) {
    // The new groups are retained first, so setting the current object again cannot destroy it.
    GX_SAFE_RETAIN(groups);
    GX_SAFE_RELEASE(m_pObjectGroups);
    m_pObjectGroups = groups;
}

void GXTMXTiledMap::setProperties(GXDictionary* properties) {
    GX_SAFE_RETAIN(properties);
    GX_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

void GXTMXTiledMap::buildWithMapInfo(GXTMXMapInfo* mapInfo) {
    m_tMapSize = mapInfo->getMapSize();
    m_tTileSize = mapInfo->getTileSize();
    m_nMapOrientation = mapInfo->getOrientation();

    setObjectGroups(mapInfo->getObjectGroups());
    setProperties(mapInfo->getProperties());
    GXDictionary* tileProperties = mapInfo->getTileProperties();
    GX_SAFE_RETAIN(tileProperties);
    GX_SAFE_RELEASE(m_pTileProperties);
    m_pTileProperties = tileProperties;

    GXArray* layers = mapInfo->getLayers();
    // A map without layers is still valid and keeps the zero content size set by
    // initWithTMXFile().
    if (layers == nullptr || layers->count() == 0) return;
    // Serves as both z-order and tag, and counts visible layers only. With four layers, the second
    // hidden and the third failing to build, the first gets 0, the fourth gets 2, and 1 stays
    // unused.
    int idx = 0;
    for (GXObject* object : *layers) {
        auto* layerInfo = dynamic_cast<GXTMXLayerInfo*>(object);
        if (layerInfo == nullptr || !layerInfo->m_bVisible) continue;
        // A layer that cannot be built keeps its index, so the later layers keep theirs.
        if (GXTMXLayer* child = parseLayer(layerInfo, mapInfo)) {
            addChild(child, idx, idx);
            const GXSize& childSize = child->getContentSize();
            const GXSize& current = getContentSize();
            // Width and height grow separately: layers of 320 by 320 and 640 by 160 give a map of
            // 640 by 320.
            setContentSize(
                GXSize(std::max(current.width, childSize.width), std::max(current.height, childSize.height)));
        }
        ++idx;
    }
}

GXTMXLayer* GXTMXTiledMap::parseLayer(GXTMXLayerInfo* layerInfo, GXTMXMapInfo* mapInfo) {
    GXTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    if (tileset == nullptr) {
        printLog("GXTMXTiledMap: layer '%s' has no tiles; it is left out", layerInfo->m_sName.c_str());
        return nullptr;
    }
    // On success the layer info and the new layer both point at the same tile block until the flag
    // below is cleared, so no exit may come in between. A null result leaves the block with the
    // info.
    GXTMXLayer* layer = GXTMXLayer::create(tileset, layerInfo, mapInfo);
    if (layer == nullptr) {
        printLog("GXTMXTiledMap: layer '%s' cannot load its tileset image '%s'; it is left out",
                 layerInfo->m_sName.c_str(), tileset->m_sSourceImage.c_str());
        return nullptr;
    }
    // The layer node frees the tiles from now on.
    layerInfo->m_bOwnTiles = false;
    layer->setupTiles();
    return layer;
}

// Picks the single tileset that serves the whole layer. Searching from the last one relies on
// tilesets being stored by rising first GID. With first GIDs 1 and 101, a layer holding 0, 5 and
// 120 gets the second, because 120 reaches 101; one holding only 0, 5 and 12 falls through to the
// first. Null means no tilesets, no cells or no cell that matches.
GXTMXTilesetInfo* GXTMXTiledMap::tilesetForLayer(GXTMXLayerInfo* layerInfo, GXTMXMapInfo* mapInfo) {
    GXArray* tilesets = mapInfo->getTilesets();
    const uint32_t* tiles = layerInfo->m_pTiles;
    const unsigned int cells = layerInfo->cellCount();
    if (tilesets == nullptr || tiles == nullptr || cells == 0) return nullptr;
    for (unsigned int i = tilesets->count(); i-- > 0;) {
        auto* tileset = dynamic_cast<GXTMXTilesetInfo*>(tilesets->objectAtIndex(i));
        if (tileset == nullptr) continue;
        // Row by row, as stored.
        for (unsigned int cell = 0; cell < cells; ++cell) {
            const uint32_t gid = tiles[cell];
            // The mask strips the flip flags, which sit in the high bits and would make a flipped
            // tile appear to reach any first GID.
            if (gid != 0 && (gid & kTMXTileGIDMask) >= tileset->m_uFirstGid) return tileset;
        }
    }
    return nullptr;
}

}  // namespace gx
