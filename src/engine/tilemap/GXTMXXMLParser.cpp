/*
 * Turns the XML of a tile map into layer, tileset and object-group records while a SAX parser
 * walks through it. startElement passes known elements to start methods that add records to the
 * map's arrays, and later elements find their owner as the last record of its kind, so document
 * order matters. m_nParentElement tells startProperty where a property belongs. Layer tiles take a
 * path of their own: startData notes the encoding, textHandler collects the text and endData
 * decodes it into GIDs. An external tileset file is parsed by a nested parseXMLFile call that
 * shares all this state.
 */
#include "engine/tilemap/GXTMXXMLParser.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXMacros.h"
#include "engine/GXString.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/support/ZipUtils.h"
#include "engine/support/base64.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace gx {

namespace {

// The value of an attribute in a SAX name/value list; "" when it is missing.
std::string valueForKey(const char** atts, const char* key) {
    // Callers cannot tell a missing attribute from an empty one; toInt and toFloat turn both into
    // 0.
    if (atts == nullptr) return std::string();
    for (const char** a = atts; a[0] != nullptr && a[1] != nullptr; a += 2) {
        if (std::strcmp(a[0], key) == 0) return std::string(a[1]);
    }
    return std::string();
}

// atoi rules (leading number, 0 when there is none) without overflow: values beyond the
// int range are clamped.
int toInt(const std::string& text) {
    // strtoll stops at the ends of its own range, so even a very long number reaches the clamps
    // below: "99999999999" gives INT_MAX, "12.7" gives 12 and an empty text gives 0.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// atof rules; values beyond the float range become infinite.
float toFloat(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    if (v > FLT_MAX) return HUGE_VALF;
    if (v < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(v);
}

// Truncation towards zero; NaN gives 0 and values beyond the int range are clamped.
int truncToInt(double v) {
    if (std::isnan(v)) return 0;
    // The bounds are tested before the cast because converting an out-of-range double to int is
    // undefined behaviour.
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

void setString(GXDictionary* dict, const char* key, const std::string& value) {
    auto* text = new GXString(value);
    dict->setObject(text, key);
    text->release();
}

// Finds the record being filled: start methods append it when its element opens, so the newest one
// owns what follows. Null when the last object is of another type.
template <typename T>
T* lastOf(GXArray* array) {
    return array != nullptr ? dynamic_cast<T*>(array->lastObject()) : nullptr;
}

}  // namespace

// Cuts a size down to whole cells: 20.75 gives 20. The upper bound is tested before the cast; as a
// float, 4294967295 rounds to 4294967296, which an unsigned int cannot hold. Such values, infinity
// included, become UINT_MAX.
unsigned int tmxCellCount(float value) {
    if (!(value >= 1.0f)) return 0;  // also NaN
    if (value >= 4294967295.0f) return UINT_MAX;
    return static_cast<unsigned int>(value);
}

// ---- Layer, tileset and object-group records ----

GXTMXLayerInfo::GXTMXLayerInfo() : m_pProperties(new GXDictionary()) {}

GXTMXLayerInfo::~GXTMXLayerInfo() {
    GX_SAFE_RELEASE(m_pProperties);
    // Whoever takes over the tile block must clear m_bOwnTiles, or the block would be freed here
    // while still in use.
    if (m_bOwnTiles) delete[] m_pTiles;
}

// Retains the new dictionary before releasing the old one, so that passing the dictionary already
// held does not destroy it. The retaining setters below keep the same order.
void GXTMXLayerInfo::setProperties(GXDictionary* properties) {
    GX_SAFE_RETAIN(properties);
    GX_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

// Multiplies in 64 bits, where even two UINT_MAX factors fit. 4096 by 4096 cells is exactly the
// limit of 16777216 and is allowed; 5000 by 5000 would be 25000000 and gives 0, so endData stores
// no tiles for that layer.
unsigned int GXTMXLayerInfo::cellCount() const {
    const uint64_t cells = static_cast<uint64_t>(tmxCellCount(m_tLayerSize.width)) * tmxCellCount(m_tLayerSize.height);
    return cells <= kTMXMaxLayerCells ? static_cast<unsigned int>(cells) : 0;
}

// Tiles are numbered row by row from the first GID. The last column has no spacing behind it, so
// one spacing is added to the width before dividing. With 32-pixel tiles, spacing 1, margin 1 and
// an image 265 wide there are (1 + 265 - 2) / 33 = 8 columns. For first GID 1, GID 11 is local
// tile 10, so column 2 of row 1, at x = 1 + 2 * 33 = 67 and y = 1 + 33 = 34.
GXRect GXTMXTilesetInfo::rectForGID(unsigned int gid) const {
    gid &= kTMXTileGIDMask;
    if (gid < m_uFirstGid) return GXRectZero;
    gid -= m_uFirstGid;
    const float spacing = static_cast<float>(m_uSpacing);
    const float margin = static_cast<float>(m_uMargin);
    const float columns = (spacing + m_tImageSize.width - 2.0f * margin) / (m_tTileSize.width + spacing);
    const unsigned int max_x = tmxCellCount(columns);
    if (max_x == 0) return GXRectZero;
    GXRect rect;
    rect.size = m_tTileSize;
    rect.origin.x = margin + static_cast<float>(gid % max_x) * (m_tTileSize.width + spacing);
    rect.origin.y = margin + static_cast<float>(gid / max_x) * (m_tTileSize.height + spacing);
    return rect;
}

GXTMXObjectGroup::GXTMXObjectGroup() : m_pProperties(new GXDictionary()), m_pObjects(new GXArray()) {}

GXTMXObjectGroup::~GXTMXObjectGroup() {
    GX_SAFE_RELEASE(m_pProperties);
    GX_SAFE_RELEASE(m_pObjects);
}

void GXTMXObjectGroup::setProperties(GXDictionary* properties) {
    GX_SAFE_RETAIN(properties);
    GX_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

void GXTMXObjectGroup::setObjects(GXArray* objects) {
    GX_SAFE_RETAIN(objects);
    GX_SAFE_RELEASE(m_pObjects);
    m_pObjects = objects;
}

// ---- Map record ----

GXTMXMapInfo::GXTMXMapInfo()
    : m_pLayers(new GXArray()),
      m_pTilesets(new GXArray()),
      m_pObjectGroups(new GXArray()),
      m_pProperties(new GXDictionary()),
      m_pTileProperties(new GXDictionary()) {
    m_pObjectGroups->initWithCapacity(4);
}

GXTMXMapInfo::~GXTMXMapInfo() {
    GX_SAFE_RELEASE(m_pLayers);
    GX_SAFE_RELEASE(m_pTilesets);
    GX_SAFE_RELEASE(m_pObjectGroups);
    GX_SAFE_RELEASE(m_pProperties);
    GX_SAFE_RELEASE(m_pTileProperties);
}

GXTMXMapInfo* GXTMXMapInfo::formatWithTMXFile(const char* tmxFile) {
    return gxCreateWith(new GXTMXMapInfo(), [&](GXTMXMapInfo* info) { return info->initWithTMXFile(tmxFile); });
}

bool GXTMXMapInfo::initWithTMXFile(const char* tmxFile) {
    if (tmxFile == nullptr) return false;
    // Must run before the parse, because startTileset and startImage build their paths from the
    // file name set here.
    internalInit(tmxFile, nullptr);
    return parseXMLFile(m_sTMXFileName.c_str());
}

void GXTMXMapInfo::internalInit(const char* tmxFileName, const char* resourcePath) {
    m_sTMXFileName = GXFileUtils::sharedFileUtils()->fullPathForFilename(tmxFileName);
    m_sResources = resourcePath != nullptr ? resourcePath : "";
    m_sCurrentString.clear();
    m_bStoringCharacters = false;
    m_nLayerAttribs = kTMXLayerAttribNone;
    m_nParentElement = kTMXParentNone;
    m_uCurrentFirstGID = 0;
}

// Each call has its own parser but reports to this same object. That lets startTileset call it in
// the middle of the map's parse and have the external file's records land in the same arrays.
bool GXTMXMapInfo::parseXMLFile(const char* xmlFilename) {
    if (xmlFilename == nullptr) return false;
    GXSAXParser parser;
    if (!parser.init("UTF-8")) return false;
    parser.setDelegator(this);
    return parser.parse(GXFileUtils::sharedFileUtils()->fullPathForFilename(xmlFilename).c_str());
}

void GXTMXMapInfo::setLayers(GXArray* layers) {
    GX_SAFE_RETAIN(layers);
    GX_SAFE_RELEASE(m_pLayers);
    m_pLayers = layers;
}

void GXTMXMapInfo::setTilesets(GXArray* tilesets) {
    GX_SAFE_RETAIN(tilesets);
    GX_SAFE_RELEASE(m_pTilesets);
    m_pTilesets = tilesets;
}

void GXTMXMapInfo::setObjectGroups(GXArray* groups) {
    GX_SAFE_RETAIN(groups);
    GX_SAFE_RELEASE(m_pObjectGroups);
    m_pObjectGroups = groups;
}

void GXTMXMapInfo::setProperties(GXDictionary* properties) {
    GX_SAFE_RETAIN(properties);
    GX_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

std::string GXTMXMapInfo::pathBesideMap(const std::string& name) const {
    const size_t slash = m_sTMXFileName.rfind('/');
    if (slash != std::string::npos) return m_sTMXFileName.substr(0, slash + 1) + name;
    return m_sResources.empty() ? name : m_sResources + "/" + name;
}

// ---- SAX callbacks ----

void GXTMXMapInfo::startElement(void*, const char* name, const char** atts) {
    if (name == nullptr) return;
    const std::string element(name);
    if (element == "map") {
        startMap(atts);
    } else if (element == "tileset") {
        startTileset(atts);
    } else if (element == "tile") {
        startTile(atts);
    } else if (element == "layer") {
        startLayer(atts);
    } else if (element == "objectgroup") {
        startObjectGroup(atts);
    } else if (element == "image") {
        startImage(atts);
    } else if (element == "data") {
        startData(atts);
    } else if (element == "object") {
        startObject(atts);
    } else if (element == "property") {
        startProperty(atts);
    } else if (element == "polygon") {
        startPolygon(atts);
    }
}

// An unknown or missing orientation leaves m_nOrientation as it was. The sizes must be known
// before object groups and objects arrive, since their positions are converted with them.
void GXTMXMapInfo::startMap(const char** atts) {
    const std::string orientation = valueForKey(atts, "orientation");
    if (orientation == "orthogonal") {
        m_nOrientation = GXTMXOrientationOrtho;
    } else if (orientation == "isometric") {
        m_nOrientation = GXTMXOrientationIso;
    } else if (orientation == "hexagonal") {
        m_nOrientation = GXTMXOrientationHex;
    }
    m_tMapSize = GXSize(toFloat(valueForKey(atts, "width")), toFloat(valueForKey(atts, "height")));
    m_tTileSize = GXSize(toFloat(valueForKey(atts, "tilewidth")), toFloat(valueForKey(atts, "tileheight")));
    m_nParentElement = kTMXParentMap;
}

void GXTMXMapInfo::startTileset(const char** atts) {
    const std::string source = valueForKey(atts, "source");
    if (!source.empty()) {
        // A tileset file is read in place, with the map's first GID. One naming another
        // tileset file (or itself) is not followed: the reading would never end.
        if (m_nExternalDepth > 0) return;
        const std::string path = GXFileUtils::sharedFileUtils()->fullPathForFilename(pathBesideMap(source).c_str());
        // The nested parse finds this GID waiting, uses it for its first tileset and clears it.
        // With firstgid 65 in the map, the external tileset starts at 65 and its tile id 3 becomes
        // GID 68.
        m_uCurrentFirstGID = static_cast<unsigned int>(toInt(valueForKey(atts, "firstgid")));
        ++m_nExternalDepth;
        // The result is not checked: if the file cannot be read, the map's parse goes on without
        // that tileset.
        parseXMLFile(path.c_str());
        --m_nExternalDepth;
        // A tileset file without a tileset must not hand its GID to the next tileset.
        m_uCurrentFirstGID = 0;
    } else {
        auto* tileset = new GXTMXTilesetInfo();
        tileset->m_sName = valueForKey(atts, "name");
        if (m_uCurrentFirstGID != 0) {
            tileset->m_uFirstGid = m_uCurrentFirstGID;
            m_uCurrentFirstGID = 0;
        } else {
            tileset->m_uFirstGid = static_cast<unsigned int>(toInt(valueForKey(atts, "firstgid")));
        }
        tileset->m_uSpacing = static_cast<unsigned int>(toInt(valueForKey(atts, "spacing")));
        tileset->m_uMargin = static_cast<unsigned int>(toInt(valueForKey(atts, "margin")));
        tileset->m_tTileSize =
            GXSize(toFloat(valueForKey(atts, "tilewidth")), toFloat(valueForKey(atts, "tileheight")));
        m_pTilesets->addObject(tileset);
        tileset->release();
    }
}

// Opens the property dictionary of one tile. Tile ids are relative to their tileset, so the first
// GID is added: id 4 in a tileset starting at 65 is GID 69. startProperty later finds the
// dictionary through m_uParentGID.
void GXTMXMapInfo::startTile(const char** atts) {
    if (auto* tileset = lastOf<GXTMXTilesetInfo>(m_pTilesets)) {
        m_uParentGID = tileset->m_uFirstGid + static_cast<unsigned int>(toInt(valueForKey(atts, "id")));
        auto* dict = new GXDictionary();
        m_pTileProperties->setObject(dict, static_cast<int>(m_uParentGID));
        dict->release();
    }
    m_nParentElement = kTMXParentTile;
}

void GXTMXMapInfo::startLayer(const char** atts) {
    auto* layer = new GXTMXLayerInfo();
    layer->m_sName = valueForKey(atts, "name");
    layer->m_tLayerSize = GXSize(toFloat(valueForKey(atts, "width")), toFloat(valueForKey(atts, "height")));
    // Visible unless the attribute is exactly 0, so a layer without it is shown.
    layer->m_bVisible = valueForKey(atts, "visible") != "0";
    const std::string opacity = valueForKey(atts, "opacity");
    // An absent opacity means fully opaque. Otherwise the fraction is scaled and truncated: 0.5 *
    // 255 = 127.5 becomes 127.
    layer->m_cOpacity =
        opacity.empty() ? 255 : static_cast<unsigned char>(truncToInt(std::strtod(opacity.c_str(), nullptr) * 255.0));
    layer->m_tOffset = GXPoint(toFloat(valueForKey(atts, "x")), toFloat(valueForKey(atts, "y")));
    m_pLayers->addObject(layer);
    layer->release();
    m_nParentElement = kTMXParentLayer;
}

void GXTMXMapInfo::startObjectGroup(const char** atts) {
    auto* group = new GXTMXObjectGroup();
    group->setGroupName(valueForKey(atts, "name"));
    // The offset is read in tiles and stored in pixels: x = 2 with 32-pixel tiles gives 64.
    group->setPositionOffset(GXPoint(toFloat(valueForKey(atts, "x")) * m_tTileSize.width,
                                     toFloat(valueForKey(atts, "y")) * m_tTileSize.height));
    m_pObjectGroups->addObject(group);
    group->release();
    m_nParentElement = kTMXParentObjectGroup;
}

void GXTMXMapInfo::startImage(const char** atts) {
    if (auto* tileset = lastOf<GXTMXTilesetInfo>(m_pTilesets)) {
        tileset->m_sSourceImage = pathBesideMap(valueForKey(atts, "source"));
    }
}

void GXTMXMapInfo::startData(const char** atts) {
    // Each data element says how it is encoded; nothing carries over from the layer
    // before, neither its encoding nor text it could not decode.
    m_nLayerAttribs = kTMXLayerAttribNone;
    m_sCurrentString.clear();
    const std::string encoding = valueForKey(atts, "encoding");
    const std::string compression = valueForKey(atts, "compression");
    // Only base64 text is collected. For other encodings the base64 bit stays clear, so endElement
    // skips endData and the layer gets no tiles from this element.
    if (encoding == "base64") {
        m_nLayerAttribs |= kTMXLayerAttribBase64;
        m_bStoringCharacters = true;
        if (compression == "gzip") {
            m_nLayerAttribs |= kTMXLayerAttribGzip;
        } else if (compression == "zlib") {
            m_nLayerAttribs |= kTMXLayerAttribZlib;
        }
    }
}

void GXTMXMapInfo::startObject(const char** atts) {
    if (auto* group = lastOf<GXTMXObjectGroup>(m_pObjectGroups)) {
        const GXPoint offset = group->getPositionOffset();
        auto* object = new GXDictionary();
        setString(object, "name", valueForKey(atts, "name"));
        setString(object, "type", valueForKey(atts, "type"));
        const std::string width = valueForKey(atts, "width");
        const std::string height = valueForKey(atts, "height");
        setString(object, "width", width);
        setString(object, "height", height);
        setString(object, "gid", valueForKey(atts, "gid"));

        char buffer[32];
        // Added as long long because the sum of two clamped ints could overflow an int.
        const long long x = static_cast<long long>(toInt(valueForKey(atts, "x"))) + truncToInt(offset.x);
        std::snprintf(buffer, sizeof buffer, "%lld", x);
        setString(object, "x", buffer);
        // Tiled counts y downwards from the top of the map; the engine counts upwards
        // from the bottom, to the object's lower edge.
        const long long mapHeight =
            truncToInt(static_cast<double>(m_tMapSize.height) * static_cast<double>(m_tTileSize.height));
        // In a map 10 tiles of 32 pixels high, an object at y = 64 with height 32 and no group
        // offset gets 320 - 64 - 32 = 224.
        const long long y =
            mapHeight - (static_cast<long long>(toInt(valueForKey(atts, "y"))) + truncToInt(offset.y)) - toInt(height);
        std::snprintf(buffer, sizeof buffer, "%lld", y);
        setString(object, "y", buffer);

        group->getObjects()->addObject(object);
        object->release();
    }
    m_nParentElement = kTMXParentObject;
}

void GXTMXMapInfo::startProperty(const char** atts) {
    GXDictionary* target = nullptr;
    // The owner is the element whose start method last set m_nParentElement. An object's
    // properties go into the same dictionary as its name, type and position. Without an owner the
    // property is dropped.
    switch (m_nParentElement) {
        case kTMXParentMap: target = m_pProperties; break;
        case kTMXParentLayer:
            if (auto* layer = lastOf<GXTMXLayerInfo>(m_pLayers)) target = layer->getProperties();
            break;
        case kTMXParentObjectGroup:
            if (auto* group = lastOf<GXTMXObjectGroup>(m_pObjectGroups)) target = group->getProperties();
            break;
        case kTMXParentObject:
            if (auto* group = lastOf<GXTMXObjectGroup>(m_pObjectGroups))
                target = lastOf<GXDictionary>(group->getObjects());
            break;
        case kTMXParentTile:
            target = dynamic_cast<GXDictionary*>(m_pTileProperties->objectForKey(static_cast<int>(m_uParentGID)));
            break;
        default: break;
    }
    if (target != nullptr) setString(target, valueForKey(atts, "name").c_str(), valueForKey(atts, "value"));
}

// Splits the attribute at spaces and each piece at its comma, then stores the list in the newest
// object. With a group offset of (64, 0), "0,0 32,-16" gives (64, 0) and (96, -16). The y values
// keep their downward direction, unlike the object's own y in startObject.
void GXTMXMapInfo::startPolygon(const char** atts) {
    auto* group = lastOf<GXTMXObjectGroup>(m_pObjectGroups);
    auto* object = group != nullptr ? lastOf<GXDictionary>(group->getObjects()) : nullptr;
    if (object == nullptr) return;
    const GXPoint offset = group->getPositionOffset();
    auto* points = new GXArray();
    std::stringstream pairs(valueForKey(atts, "points"));
    std::string pair;
    char buffer[32];
    while (std::getline(pairs, pair, ' ')) {
        std::stringstream coordinates(pair);
        std::string coordinate;
        // The point is added even when a coordinate is absent: a piece without a comma has only x,
        // and an empty piece between two spaces has neither key.
        auto* point = new GXDictionary();
        if (std::getline(coordinates, coordinate, ',')) {
            std::snprintf(buffer, sizeof buffer, "%lld",
                          static_cast<long long>(toInt(coordinate)) + truncToInt(offset.x));
            setString(point, "x", buffer);
        }
        if (std::getline(coordinates, coordinate, ',')) {
            std::snprintf(buffer, sizeof buffer, "%lld",
                          static_cast<long long>(toInt(coordinate)) + truncToInt(offset.y));
            setString(point, "y", buffer);
        }
        points->addObject(point);
        point->release();
    }
    object->setObject(points, "points");
    points->release();
}

void GXTMXMapInfo::endElement(void*, const char* name) {
    if (name == nullptr) return;
    const std::string element(name);
    if (element == "data") {
        if ((m_nLayerAttribs & kTMXLayerAttribBase64) != 0) endData();
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        m_nParentElement = kTMXParentNone;
    }
}

// Decodes base64 to bytes, inflates them if they are compressed, and reads four bytes per cell.
// When decoding or inflating fails, it returns early and leaves the layer's tiles as they were;
// startData clears the leftover text.
void GXTMXMapInfo::endData() {
    // Comes before the early returns, so that collecting stops even when decoding fails.
    m_bStoringCharacters = false;
    auto* layer = lastOf<GXTMXLayerInfo>(m_pLayers);
    const unsigned int cells = layer != nullptr ? layer->cellCount() : 0;

    unsigned char* bytes = nullptr;
    const int decodedLength =
        base64Decode(reinterpret_cast<const unsigned char*>(m_sCurrentString.data()),
                     static_cast<unsigned int>(std::min<size_t>(m_sCurrentString.size(), UINT_MAX)), &bytes);
    if (bytes == nullptr) return;
    size_t length = static_cast<size_t>(decodedLength);

    if ((m_nLayerAttribs & (kTMXLayerAttribGzip | kTMXLayerAttribZlib)) != 0) {
        unsigned char* inflated = nullptr;
        // The hint is the output size to expect, four bytes for each cell.
        const ssize_t inflatedLength = ZipUtils::gxInflateMemoryWithHint(bytes, static_cast<ssize_t>(length), &inflated,
                                                                         static_cast<ssize_t>(cells) * 4);
        delete[] bytes;
        if (inflated == nullptr) return;
        bytes = inflated;
        length = static_cast<size_t>(inflatedLength);
    }

    if (layer != nullptr) {
        // A second data element in the same layer replaces the first block instead of leaking it.
        if (layer->m_bOwnTiles) delete[] layer->m_pTiles;
        layer->m_pTiles = nullptr;
        layer->m_bOwnTiles = true;
        if (cells > 0) {
            // A short block reads as if the missing cells were empty; a long one is cut.
            auto* tiles = new uint32_t[cells]();
            // A layer of 10 by 10 cells needs 400 bytes. With 398, only 99 whole words are read
            // and the last cell stays 0.
            const size_t words = std::min<size_t>(length / 4, cells);
            for (size_t i = 0; i < words; ++i) {
                const unsigned char* p = bytes + i * 4;
                // Built byte by byte so that the result does not depend on the host's byte order:
                // 05 00 00 80 becomes 0x80000005, tile 5 with the horizontal flip bit.
                tiles[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            }
            layer->m_pTiles = tiles;
        }
    }
    delete[] bytes;
    m_sCurrentString.clear();
}

// A SAX parser may deliver one element's text in several pieces, so they are appended. Text
// outside base64 data is ignored, and a piece is cut at a zero byte within len.
void GXTMXMapInfo::textHandler(void*, const char* s, int len) {
    if (!m_bStoringCharacters || s == nullptr || len <= 0) return;
    m_sCurrentString.append(s, strnlen(s, static_cast<size_t>(len)));
}

}  // namespace gx
