#pragma once
// One layer of a tile map: a sprite batch node over its tileset's texture in which every
// non-empty cell is one quad. Tiles are not nodes: a single shared sprite shapes each quad
// as it is appended. Main thread only.

#include "engine/sprites/GXSpriteBatchNode.h"
#include "engine/support/gxArray.h"

#include <cstdint>
#include <string>

namespace gx {

class GXDictionary;
class GXSprite;
class GXTMXLayerInfo;
class GXTMXMapInfo;
class GXTMXTilesetInfo;

class GXTMXLayer : public GXSpriteBatchNode {
public:
    GXTMXLayer() = default;
    ~GXTMXLayer() override;

    // An autoreleased layer, or null when the tileset's image cannot be loaded (or no
    // tileset is given). On success the layer has taken the layer info's tile block.
    static GXTMXLayer* create(GXTMXTilesetInfo* tilesetInfo, GXTMXLayerInfo* layerInfo, GXTMXMapInfo* mapInfo);
    bool initWithTilesetInfo(GXTMXTilesetInfo* tilesetInfo, GXTMXLayerInfo* layerInfo, GXTMXMapInfo* mapInfo);

    // Fills the atlas with one quad per non-empty cell, in scan order.
    void setupTiles();

    // Children are not added to a layer.
    using GXSpriteBatchNode::addChild;
    void addChild(GXNode* child, int zOrder, int tag) override;
    using GXSpriteBatchNode::removeChild;
    // Removes a tile sprite of this layer and empties its cell.
    void removeChild(GXNode* child, bool cleanup) override;

    virtual const GXSize& getLayerSize() { return m_tLayerSize; }
    virtual void setLayerSize(const GXSize& size) { m_tLayerSize = size; }
    virtual const GXSize& getMapTileSize() { return m_tMapTileSize; }
    virtual void setMapTileSize(const GXSize& size) { m_tMapTileSize = size; }
    // Layer width × height GIDs, row by row from the top row; the layer frees them.
    virtual uint32_t* getTiles() { return m_pTiles; }
    virtual void setTiles(uint32_t* tiles) { m_pTiles = tiles; }
    virtual GXTMXTilesetInfo* getTileSet() { return m_pTileSet; }
    virtual void setTileSet(GXTMXTilesetInfo* tileset);
    virtual unsigned int getLayerOrientation() { return m_uLayerOrientation; }
    virtual void setLayerOrientation(unsigned int orientation) { m_uLayerOrientation = orientation; }
    virtual GXDictionary* getProperties() { return m_pProperties; }
    virtual void setProperties(GXDictionary* properties);

    const std::string& getLayerName() const { return m_sLayerName; }
    unsigned char getLayerOpacity() const { return m_cOpacity; }
    unsigned int getMinGID() const { return m_uMinGID; }
    unsigned int getMaxGID() const { return m_uMaxGID; }
    int getVertexZValue() const { return m_nVertexZvalue; }
    bool isUseAutomaticVertexZ() const { return m_bUseAutomaticVertexZ; }
    // Cell index (x + y × width) of every quad, in atlas order.
    gxCArray* getAtlasIndexArray() const { return m_pAtlasIndexArray; }

    // Where a cell's tile sits in the layer, in points.
    GXPoint positionAt(const GXPoint& tileCoordinate);
    // The layer's offset (in cells) in points before the content scale.
    GXPoint calculateLayerOffset(const GXPoint& offset);

protected:
    void parseInternalProperties();
    void appendTileForGID(uint32_t gid, const GXPoint& pos);
    GXSprite* reusedTileWithRect(const GXRect& rect);
    void setupTileSprite(GXSprite* sprite, const GXPoint& pos, uint32_t gid);
    int vertexZForPos(const GXPoint& pos);

    GXSize m_tLayerSize;
    GXSize m_tMapTileSize;
    uint32_t* m_pTiles = nullptr;
    GXTMXTilesetInfo* m_pTileSet = nullptr;
    unsigned int m_uLayerOrientation = 0;
    GXDictionary* m_pProperties = nullptr;
    std::string m_sLayerName;
    unsigned char m_cOpacity = 255;
    unsigned int m_uMinGID = 0;
    unsigned int m_uMaxGID = 0;
    int m_nVertexZvalue = 0;
    bool m_bUseAutomaticVertexZ = false;
    GXSprite* m_pReusedTile = nullptr;
    gxCArray* m_pAtlasIndexArray = nullptr;
    float m_fContentScaleFactor = 1.0f;
    // Columns and rows of the tile block.
    unsigned int m_uColumns = 0;
    unsigned int m_uRows = 0;
};

}  // namespace gx
