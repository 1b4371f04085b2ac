#pragma once
// Reading TMX tile maps (XML from the Tiled editor, with optional external tileset files)
// into plain records: one per map, layer, tileset and object group. GXTMXMapInfo is the SAX
// parser's delegator; the tile-map node builds its layers from what it collected. Parsing
// never prints anything: what could not be read is simply absent from the records.
// Main thread only.

#include "engine/GXGeometry.h"
#include "engine/GXObject.h"
#include "engine/platform/GXSAXParser.h"

#include <cstdint>
#include <string>

namespace gx {

class GXArray;
class GXDictionary;

// Map orientations.
enum {
    GXTMXOrientationOrtho = 0,
    GXTMXOrientationHex = 1,
    GXTMXOrientationIso = 2,
};

// Where a "property" element lands: the element it belongs to.
enum {
    kTMXParentNone = 0,
    kTMXParentMap = 1,
    kTMXParentLayer = 2,
    kTMXParentObjectGroup = 3,
    kTMXParentObject = 4,
    kTMXParentTile = 5,
};

// How the layer data being read is encoded (bits).
enum {
    kTMXLayerAttribNone = 1 << 0,
    kTMXLayerAttribBase64 = 1 << 1,
    kTMXLayerAttribGzip = 1 << 2,
    kTMXLayerAttribZlib = 1 << 3,
};

// The top three bits of a GID are flip flags; the rest is the tile number (0 = empty cell).
constexpr uint32_t kTMXTileFlipHorizontal = 0x80000000u;
constexpr uint32_t kTMXTileFlipVertical = 0x40000000u;
constexpr uint32_t kTMXTileFlipDiagonal = 0x20000000u;
constexpr uint32_t kTMXTileGIDMask = 0x1FFFFFFFu;

// Cells a layer may have at most; a larger layer is read without tiles.
constexpr uint64_t kTMXMaxLayerCells = 1u << 24;

// Whole columns and rows of a size in cells: fractions are cut off; negative, NaN and
// infinite values count as 0.
unsigned int tmxCellCount(float value);

class GXTMXLayerInfo : public GXObject {
public:
    GXTMXLayerInfo();
    ~GXTMXLayerInfo() override;

    virtual GXDictionary* getProperties() { return m_pProperties; }
    virtual void setProperties(GXDictionary* properties);

    // Columns × rows of the layer (see tmxCellCount).
    unsigned int cellCount() const;

    GXDictionary* m_pProperties;
    std::string m_sName;
    GXSize m_tLayerSize;  // cells
    // Little-endian GIDs decoded into host order, row by row from the top row; exactly
    // cellCount() of them when not null. Freed with delete[].
    uint32_t* m_pTiles = nullptr;
    bool m_bVisible = true;
    unsigned char m_cOpacity = 255;
    // While true the tile block is freed with this record.
    bool m_bOwnTiles = true;
    unsigned int m_uMinGID = 100000;
    unsigned int m_uMaxGID = 0;
    GXPoint m_tOffset;  // cells
};

class GXTMXTilesetInfo : public GXObject {
public:
    GXTMXTilesetInfo() = default;

    // The tile's pixel rectangle in the tileset image. A GID below the first GID (a tile of
    // another tileset) or an image too narrow for one column gives an empty rectangle at the
    // origin.
    GXRect rectForGID(unsigned int gid) const;

    std::string m_sName;
    unsigned int m_uFirstGid = 0;
    GXSize m_tTileSize;  // pixels
    unsigned int m_uSpacing = 0;
    unsigned int m_uMargin = 0;
    std::string m_sSourceImage;
    GXSize m_tImageSize;  // pixels; set from the texture when a layer is built
};

class GXTMXObjectGroup : public GXObject {
public:
    GXTMXObjectGroup();
    ~GXTMXObjectGroup() override;

    virtual const GXPoint& getPositionOffset() { return m_tPositionOffset; }
    virtual void setPositionOffset(const GXPoint& offset) { m_tPositionOffset = offset; }
    virtual GXDictionary* getProperties() { return m_pProperties; }
    virtual void setProperties(GXDictionary* properties);
    virtual GXArray* getObjects() { return m_pObjects; }
    virtual void setObjects(GXArray* objects);

    const std::string& getGroupName() const { return m_sGroupName; }
    void setGroupName(const std::string& name) { m_sGroupName = name; }

protected:
    GXPoint m_tPositionOffset;  // pixels
    GXDictionary* m_pProperties;
    GXArray* m_pObjects;  // of GXDictionary
    std::string m_sGroupName;
};

class GXTMXMapInfo : public GXObject, public GXSAXDelegator {
public:
    GXTMXMapInfo();
    ~GXTMXMapInfo() override;

    // The map file parsed; autoreleased, or null when the file cannot be read or parsed.
    static GXTMXMapInfo* formatWithTMXFile(const char* tmxFile);
    bool initWithTMXFile(const char* tmxFile);
    // Parses a map or tileset file into this record; the parser's result.
    bool parseXMLFile(const char* xmlFilename);

    virtual int getOrientation() { return m_nOrientation; }
    virtual void setOrientation(int orientation) { m_nOrientation = orientation; }
    virtual const GXSize& getMapSize() { return m_tMapSize; }
    virtual void setMapSize(const GXSize& size) { m_tMapSize = size; }
    virtual const GXSize& getTileSize() { return m_tTileSize; }
    virtual void setTileSize(const GXSize& size) { m_tTileSize = size; }
    virtual GXArray* getLayers() { return m_pLayers; }
    virtual void setLayers(GXArray* layers);
    virtual GXArray* getTilesets() { return m_pTilesets; }
    virtual void setTilesets(GXArray* tilesets);
    virtual GXArray* getObjectGroups() { return m_pObjectGroups; }
    virtual void setObjectGroups(GXArray* groups);
    virtual int getParentElement() { return m_nParentElement; }
    virtual void setParentElement(int element) { m_nParentElement = element; }
    virtual unsigned int getParentGID() { return m_uParentGID; }
    virtual void setParentGID(unsigned int gid) { m_uParentGID = gid; }
    virtual int getLayerAttribs() { return m_nLayerAttribs; }
    virtual void setLayerAttribs(int attribs) { m_nLayerAttribs = attribs; }
    virtual bool getStoringCharacters() { return m_bStoringCharacters; }
    virtual void setStoringCharacters(bool storing) { m_bStoringCharacters = storing; }
    virtual GXDictionary* getProperties() { return m_pProperties; }
    virtual void setProperties(GXDictionary* properties);

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* s, int len) override;

    // Property dictionaries of tileset tiles, keyed by GID.
    GXDictionary* getTileProperties() { return m_pTileProperties; }
    const std::string& getTMXFileName() const { return m_sTMXFileName; }
    const std::string& getCurrentString() const { return m_sCurrentString; }

protected:
    void internalInit(const char* tmxFileName, const char* resourcePath);
    // A file named by a map attribute: beside the map file, else under the resource folder.
    std::string pathBesideMap(const std::string& name) const;
    void endData();
    // One element's attributes read into the map being built.
    void startMap(const char** atts);
    void startTileset(const char** atts);
    void startTile(const char** atts);
    void startLayer(const char** atts);
    void startObjectGroup(const char** atts);
    void startImage(const char** atts);
    void startData(const char** atts);
    void startObject(const char** atts);
    void startProperty(const char** atts);
    void startPolygon(const char** atts);

    int m_nOrientation = GXTMXOrientationOrtho;
    GXSize m_tMapSize;
    GXSize m_tTileSize;
    GXArray* m_pLayers;
    GXArray* m_pTilesets;
    GXArray* m_pObjectGroups;
    int m_nParentElement = kTMXParentNone;
    unsigned int m_uParentGID = 0;
    int m_nLayerAttribs = kTMXLayerAttribNone;
    bool m_bStoringCharacters = false;
    GXDictionary* m_pProperties;
    std::string m_sTMXFileName;
    std::string m_sResources;
    std::string m_sCurrentString;
    GXDictionary* m_pTileProperties;
    unsigned int m_uCurrentFirstGID = 0;
    // External tileset files being read (at most one level deep).
    int m_nExternalDepth = 0;
};

}  // namespace gx
