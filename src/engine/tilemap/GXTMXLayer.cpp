/*
 * Builds the quads of one map layer and keeps a second array that tells which cell each quad came
 * from. Initialisation copies the layer's settings and takes over its tile block. setupTiles()
 * then reads the depth properties and walks the cells, sending each filled one through a single
 * reused sprite into the atlas. Empty cells get no quad, so atlas positions and cell numbers drift
 * apart; the index array translates between them and has to change in step with the atlas.
 * Geometry is computed in pixels and divided by the content scale factor to give points.
 */
#include "engine/tilemap/GXTMXLayer.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXDirector.h"
#include "engine/GXMacros.h"
#include "engine/GXString.h"
#include "engine/platform/GXEngineThread.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/sprites/GXSprite.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureAtlas.h"
#include "engine/textures/GXTextureCache.h"
#include "engine/tilemap/GXTMXXMLParser.h"

#include <cstdint>

namespace gx {

// The index array holds plain cell numbers in its pointer slots, so there are no objects in it to
// release. The tile block is freed with delete[], so a block passed to setTiles() must come from
// new[].
GXTMXLayer::~GXTMXLayer() {
    GX_SAFE_RELEASE(m_pTileSet);
    GX_SAFE_RELEASE(m_pReusedTile);
    GX_SAFE_RELEASE(m_pProperties);
    if (m_pAtlasIndexArray != nullptr) {
        gxCArrayFree(m_pAtlasIndexArray);
        m_pAtlasIndexArray = nullptr;
    }
    delete[] m_pTiles;
}

GXTMXLayer* GXTMXLayer::create(GXTMXTilesetInfo* tilesetInfo, GXTMXLayerInfo* layerInfo, GXTMXMapInfo* mapInfo) {
    return gxCreateWith(new GXTMXLayer(),
                        [&](GXTMXLayer* layer) { return layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo); });
}

// Fails on a null layer or map info, or when the batch node refuses the texture. Both exits come
// before m_pTiles is taken, so after a failure the layer info still owns its tiles.
bool GXTMXLayer::initWithTilesetInfo(GXTMXTilesetInfo* tilesetInfo, GXTMXLayerInfo* layerInfo, GXTMXMapInfo* mapInfo) {
    if (layerInfo == nullptr || mapInfo == nullptr) return false;
    const GXSize size = layerInfo->m_tLayerSize;
    const unsigned int total = layerInfo->cellCount();

    GXTexture2D* texture = nullptr;
    if (tilesetInfo != nullptr) {
        texture = GXTextureCache::sharedTextureCache()->addImage(tilesetInfo->m_sSourceImage.c_str());
    }
    // The atlas starts at about a third of the cells and grows as tiles are appended.
    const auto capacity = static_cast<unsigned int>(static_cast<float>(total) * 0.35f + 1.0f);
    if (!GXSpriteBatchNode::initWithTexture(texture, capacity)) return false;

    m_sLayerName = layerInfo->m_sName;
    m_tLayerSize = size;
    // Both counts drop to zero together when there are no cells, so the loop in setupTiles() and
    // the bounds check in removeChild() cover nothing.
    m_uColumns = total > 0 ? tmxCellCount(size.width) : 0;
    m_uRows = total > 0 ? tmxCellCount(size.height) : 0;
    m_pTiles = layerInfo->m_pTiles;
    m_uMinGID = layerInfo->m_uMinGID;
    m_uMaxGID = layerInfo->m_uMaxGID;
    m_cOpacity = layerInfo->m_cOpacity;
    if (GXDictionary* properties = layerInfo->getProperties()) {
        setProperties(static_cast<GXDictionary*>(properties->copy()));
        m_pProperties->release();  // copy() handed over its reference; setProperties took one
    }
    m_fContentScaleFactor = GXDirector::sharedDirector()->getContentScaleFactor();

    // Tile size and orientation must be set before calculateLayerOffset(), which reads both.
    setTileSet(tilesetInfo);
    m_tMapTileSize = mapInfo->getTileSize();
    m_uLayerOrientation = static_cast<unsigned int>(mapInfo->getOrientation());

    const GXPoint offset = calculateLayerOffset(layerInfo->m_tOffset);
    setPosition(offset / m_fContentScaleFactor);

    // Sized for a layer with no empty cells, the most entries setupTiles() can append.
    m_pAtlasIndexArray = gxCArrayNew(total);

    setContentSize(GXSize(m_tLayerSize.width * m_tMapTileSize.width / m_fContentScaleFactor,
                          m_tLayerSize.height * m_tMapTileSize.height / m_fContentScaleFactor));
    m_bUseAutomaticVertexZ = false;
    m_nVertexZvalue = 0;
    return true;
}

void GXTMXLayer::setTileSet(GXTMXTilesetInfo* tileset) {
    // Retaining before releasing keeps the object alive when the same tileset is set again.
    GX_SAFE_RETAIN(tileset);
    GX_SAFE_RELEASE(m_pTileSet);
    m_pTileSet = tileset;
}

void GXTMXLayer::setProperties(GXDictionary* properties) {
    GX_SAFE_RETAIN(properties);
    GX_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

// ---- Building the quads ----

void GXTMXLayer::setupTiles() {
    GXTexture2D* texture = m_pobTextureAtlas->getTexture();
    if (m_pTileSet != nullptr && texture != nullptr) {
        // The tileset receives the loaded image's pixel size before appendTileForGID() asks it for
        // rectangles.
        m_pTileSet->m_tImageSize = texture->getContentSizeInPixels();
        texture->setAliasTexParameters();
    }
    // Must run before the loop, because setupTileSprite() bakes the depth chosen here into each
    // quad.
    parseInternalProperties();
    if (m_pTiles == nullptr || m_pTileSet == nullptr) return;

    for (unsigned int y = 0; y < m_uRows; ++y) {
        for (unsigned int x = 0; x < m_uColumns; ++x) {
            const uint32_t gid = m_pTiles[static_cast<size_t>(x) + static_cast<size_t>(y) * m_uColumns];
            // GID 0 marks an empty cell. A row holding 5, 0, 7 yields two quads, and the index
            // array then holds 0 and 2.
            if (gid == 0) continue;
            appendTileForGID(gid, GXPoint(static_cast<float>(x), static_cast<float>(y)));
            if (gid < m_uMinGID) m_uMinGID = gid;
            if (gid > m_uMaxGID) m_uMaxGID = gid;
        }
    }
}

// Chooses between one fixed depth for the layer and a depth worked out per cell. Without the
// property the fixed depth stays at the 0 set during initialisation. The automatic mode also
// switches to the alpha test shader, with a threshold of 0 if none is given.
void GXTMXLayer::parseInternalProperties() {
    auto* vertexz =
        m_pProperties != nullptr ? dynamic_cast<GXString*>(m_pProperties->objectForKey("gx_vertexz")) : nullptr;
    if (vertexz == nullptr) return;
    if (vertexz->getString() == "automatic") {
        m_bUseAutomaticVertexZ = true;
        auto* alphaFunc = dynamic_cast<GXString*>(m_pProperties->objectForKey("gx_alpha_func"));
        const float alphaFuncValue = alphaFunc != nullptr ? alphaFunc->floatValue() : 0.0f;
        GXGLProgram* program = GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionTextureColorAlphaTest);
        setShaderProgram(program);
        if (program != nullptr) {
            // GL sets uniforms on the program in use, so the program is bound before its threshold
            // is written.
            program->use();
            program->setUniformFloat(program->getUniformLocationForName(kUniformAlphaTestValue), alphaFuncValue);
        }
    } else {
        m_nVertexZvalue = vertexz->intValue();
    }
}

// Turns one filled cell into a quad at the end of the atlas. The tileset's rectangle is in pixels
// and is scaled to points first. With 10 columns, cell (2, 3) is recorded as number 32.
void GXTMXLayer::appendTileForGID(uint32_t gid, const GXPoint& pos) {
    GXRect rect = m_pTileSet->rectForGID(gid);
    rect = GXRect(rect.origin.x / m_fContentScaleFactor, rect.origin.y / m_fContentScaleFactor,
                  rect.size.width / m_fContentScaleFactor, rect.size.height / m_fContentScaleFactor);
    const auto z = static_cast<uintptr_t>(pos.x) + static_cast<uintptr_t>(pos.y) * m_uColumns;

    GXSprite* tile = reusedTileWithRect(rect);
    setupTileSprite(tile, pos, gid);

    // Appended: quads are in scan order.
    const unsigned int indexForZ = m_pAtlasIndexArray->num;
    insertQuadFromSprite(tile, indexForZ);
    // Inserted at the same index as the quad, so entry n keeps describing quad n.
    gxCArrayInsertValueAtIndex(m_pAtlasIndexArray, reinterpret_cast<void*>(z), indexForZ);
}

// Returns the one sprite shared by all tiles of the layer. The next call reshapes it, so its quad
// must be copied into the atlas before then. The layer keeps the reference from new until its
// destructor.
GXSprite* GXTMXLayer::reusedTileWithRect(const GXRect& rect) {
    if (m_pReusedTile == nullptr) {
        m_pReusedTile = new GXSprite();
        m_pReusedTile->initWithTexture(m_pobTextureAtlas->getTexture(), rect, false);
    } else {
        // Out of the batch first, so the new rectangle is not written over the previous
        // tile's quad.
        m_pReusedTile->setBatchNode(nullptr);
        m_pReusedTile->setTextureRect(rect, false, rect.size);
    }
    m_pReusedTile->setBatchNode(this);
    return m_pReusedTile;
}

// Sets position, depth, anchor, opacity, flips and rotation afresh, since the shared sprite still
// carries the previous tile's values. Without the resets, one rotated tile would turn the tiles
// after it.
void GXTMXLayer::setupTileSprite(GXSprite* sprite, const GXPoint& pos, uint32_t gid) {
    sprite->setPosition(positionAt(pos));
    sprite->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    sprite->setAnchorPoint(GXPointZero);
    sprite->setOpacity(m_cOpacity);
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    sprite->setRotation(0.0f);
    sprite->setAnchorPoint(GXPointZero);

    if ((gid & kTMXTileFlipDiagonal) != 0) {
        // Turned about the tile's centre.
        sprite->setAnchorPoint(GXPoint(0.5f, 0.5f));
        const GXSize& size = sprite->getContentSize();
        // A quarter turn swaps width and height, so the centre offset swaps them too. A tile 32
        // wide and 64 high covers 64 by 32 once turned, and its centre goes 32 right and 16 up
        // from the cell's corner.
        sprite->setPosition(positionAt(pos) + GXPoint(size.height / 2, size.width / 2));
        // A diagonal flip swaps the tile's rows and columns, which a sprite can only show as a
        // quarter turn plus a mirror. Adding a single horizontal or vertical flip cancels the
        // mirror, leaving a plain turn; with both or neither, the mirror stays.
        const uint32_t flags = gid & (kTMXTileFlipHorizontal | kTMXTileFlipVertical);
        if (flags == kTMXTileFlipHorizontal) {
            sprite->setRotation(90.0f);
        } else if (flags == kTMXTileFlipVertical) {
            sprite->setRotation(270.0f);
        } else if (flags == (kTMXTileFlipHorizontal | kTMXTileFlipVertical)) {
            sprite->setRotation(90.0f);
            sprite->setFlipX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlipX(true);
        }
    } else {
        if ((gid & kTMXTileFlipHorizontal) != 0) sprite->setFlipX(true);
        if ((gid & kTMXTileFlipVertical) != 0) sprite->setFlipY(true);
    }
}

// ---- Geometry ----

GXPoint GXTMXLayer::calculateLayerOffset(const GXPoint& offset) {
    // Offsets count cells downwards while node positions grow upwards, hence the negated y. For 32
    // by 32 orthogonal tiles, an offset of (2, 3) becomes (64, -96). Orientations without a case,
    // hexagonal included, get no offset.
    switch (m_uLayerOrientation) {
        case GXTMXOrientationOrtho: return GXPoint(offset.x * m_tMapTileSize.width, -offset.y * m_tMapTileSize.height);
        case GXTMXOrientationIso:
            return GXPoint((m_tMapTileSize.width / 2) * (offset.x - offset.y),
                           (m_tMapTileSize.height / 2) * (-offset.x - offset.y));
        default: return GXPointZero;
    }
}

// Row 0 is the top row, so rows are counted back from the layer height. With 10 rows of 32 by 32
// orthogonal tiles, cell (2, 3) lands at (64, 192) in pixels, or (32, 96) at a content scale of 2.
// An unknown orientation gives the origin.
GXPoint GXTMXLayer::positionAt(const GXPoint& pos) {
    GXPoint ret;
    switch (m_uLayerOrientation) {
        case GXTMXOrientationOrtho:
            ret = GXPoint(pos.x * m_tMapTileSize.width, (m_tLayerSize.height - pos.y - 1) * m_tMapTileSize.height);
            break;
        case GXTMXOrientationIso:
            ret = GXPoint(m_tMapTileSize.width / 2 * (m_tLayerSize.width + pos.x - pos.y - 1),
                          m_tMapTileSize.height / 2 * ((m_tLayerSize.height * 2 - pos.x - pos.y) - 2));
            break;
        case GXTMXOrientationHex: {
            // Odd columns sit half a tile lower.
            const float diffY = (static_cast<long long>(pos.x) % 2 == 1) ? -m_tMapTileSize.height / 2 : 0.0f;
            // Hexagonal columns overlap by a quarter of the tile width, so they are spaced three
            // quarters apart: 48 pixels for a 64 pixel tile.
            ret = GXPoint(pos.x * m_tMapTileSize.width * 3 / 4,
                          (m_tLayerSize.height - pos.y - 1) * m_tMapTileSize.height + diffY);
            break;
        }
        default: break;
    }
    return ret / m_fContentScaleFactor;
}

// In automatic mode the depth rises towards the bottom of the map. With 10 rows, an orthogonal
// layer runs from -10 in the top row to -1 in the last; a 10 by 10 isometric layer runs from -20
// at (0, 0) to -2 at (9, 9). The sums use signed 64-bit values because unsigned counts would wrap
// below zero. Other orientations get 0.
int GXTMXLayer::vertexZForPos(const GXPoint& pos) {
    if (!m_bUseAutomaticVertexZ) return m_nVertexZvalue;
    const auto x = static_cast<long long>(pos.x);
    const auto y = static_cast<long long>(pos.y);
    switch (m_uLayerOrientation) {
        case GXTMXOrientationOrtho: return static_cast<int>(-(static_cast<long long>(m_uRows) - y));
        case GXTMXOrientationIso: return static_cast<int>(-(static_cast<long long>(m_uColumns) + m_uRows - (x + y)));
        default: return 0;
    }
}

// ---- Children ----

void GXTMXLayer::addChild(GXNode*, int, int) {}

// Ignores null, nodes that are not sprites, and sprites that are not children of this layer.
void GXTMXLayer::removeChild(GXNode* child, bool cleanup) {
    GX_ASSERT_ENGINE_THREAD();
    auto* sprite = dynamic_cast<GXSprite*>(child);
    if (sprite == nullptr || m_pChildren == nullptr || !m_pChildren->containsObject(sprite)) return;
    // The atlas index is read and its cell cleared before the base class removes the sprite, while
    // the index still matches the array entry. Dropping that entry shifts the later ones down, in
    // step with the quads.
    const unsigned int atlasIndex = sprite->getAtlasIndex();
    if (atlasIndex < m_pAtlasIndexArray->num) {
        const auto z = reinterpret_cast<uintptr_t>(m_pAtlasIndexArray->arr[atlasIndex]);
        if (m_pTiles != nullptr && z < static_cast<uintptr_t>(m_uColumns) * m_uRows) m_pTiles[z] = 0;
        gxCArrayRemoveValueAtIndex(m_pAtlasIndexArray, atlasIndex);
    }
    GXSpriteBatchNode::removeChild(sprite, cleanup);
}

}  // namespace gx
