#pragma once
// The scene node of a tile map read from a TMX file: one GXTMXLayer child per visible layer
// (z order and tag = its index among the visible layers), plus the map's object groups and
// properties for callers. Main thread only.

#include "engine/base_nodes/GXNode.h"

namespace gx {

class GXArray;
class GXDictionary;
class GXTMXLayer;
class GXTMXLayerInfo;
class GXTMXMapInfo;
class GXTMXTilesetInfo;

class GXTMXTiledMap : public GXNode {
public:
    GXTMXTiledMap() = default;
    ~GXTMXTiledMap() override;

    // An autoreleased map, or null when the file cannot be read or parsed.
    static GXTMXTiledMap* create(const char* tmxFile);
    bool initWithTMXFile(const char* tmxFile);

    virtual const GXSize& getMapSize() { return m_tMapSize; }
    virtual void setMapSize(const GXSize& size) { m_tMapSize = size; }
    virtual const GXSize& getTileSize() { return m_tTileSize; }
    virtual void setTileSize(const GXSize& size) { m_tTileSize = size; }
    virtual int getMapOrientation() { return m_nMapOrientation; }
    virtual void setMapOrientation(int orientation) { m_nMapOrientation = orientation; }
    virtual GXArray* getObjectGroups() { return m_pObjectGroups; }
    virtual void setObjectGroups(GXArray* groups);
    virtual GXDictionary* getProperties() { return m_pProperties; }
    virtual void setProperties(GXDictionary* properties);

protected:
    void buildWithMapInfo(GXTMXMapInfo* mapInfo);
    // The layer node, or null (with a log line) for a layer without tiles or whose tileset
    // image cannot be loaded.
    GXTMXLayer* parseLayer(GXTMXLayerInfo* layerInfo, GXTMXMapInfo* mapInfo);
    // The last tileset that the layer's first tile from it belongs to; null when every cell
    // is empty or the layer has no tiles.
    GXTMXTilesetInfo* tilesetForLayer(GXTMXLayerInfo* layerInfo, GXTMXMapInfo* mapInfo);

    GXSize m_tMapSize;
    GXSize m_tTileSize;
    int m_nMapOrientation = 0;
    GXArray* m_pObjectGroups = nullptr;
    GXDictionary* m_pProperties = nullptr;
    GXDictionary* m_pTileProperties = nullptr;
};

}  // namespace gx
