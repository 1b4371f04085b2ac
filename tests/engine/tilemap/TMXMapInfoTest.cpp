// The TMX reader: map and layer attributes, layer data in every encoding (and broken data),
// tilesets inline and in files, tile rectangles, properties and object groups, and
// documents whose elements come without the element they refer to.
#include "TilemapTestSupport.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXString.h"
#include "engine/tilemap/GXTMXXMLParser.h"

using namespace gx;
using namespace tilemaptest;

namespace {

// Writes small map documents into a scratch folder, has the reader parse them and compares the
// resulting map info with values worked out by hand. A test builds its text from the document
// helpers, passes it to parse and then reads layers, tilesets, objects and properties through the
// casting helpers here. A null map info means the document as a whole was refused, while damage
// inside one layer shows only in that layer. Tests do not release the info they get.
class TMXMapInfoTest : public scenetest::DirectorTest {
protected:
    // Goes through a real file because image and tileset paths are resolved against the map's
    // folder. Documents share map.tmx unless a name is given. The temporary path lives until the
    // whole expression ends, so c_str() is valid throughout the parse.
    GXTMXMapInfo* parse(const std::string& document, const std::string& name = "map.tmx") {
        return GXTMXMapInfo::formatWithTMXFile(writeText(testFolder() / name, document).c_str());
    }
    // The array holds plain objects and the cast is unchecked, so i must be below the layer count.
    static GXTMXLayerInfo* layer(GXTMXMapInfo* info, unsigned int i) {
        return static_cast<GXTMXLayerInfo*>(info->getLayers()->objectAtIndex(i));
    }
    static GXTMXTilesetInfo* tileset(GXTMXMapInfo* info, unsigned int i) {
        return static_cast<GXTMXTilesetInfo*>(info->getTilesets()->objectAtIndex(i));
    }
    // Copies the cell block for comparison. A layer without tiles gives an empty list, which fails
    // against a filled one instead of reading through null.
    static Gids tiles(GXTMXLayerInfo* layer) {
        if (layer->m_pTiles == nullptr) return {};
        return Gids(layer->m_pTiles, layer->m_pTiles + layer->cellCount());
    }
    // Tells a missing key from an empty value: "<absent>" for no entry, or one that is not a
    // string, and "" for a stored empty string.
    static std::string text(GXDictionary* dict, const char* key) {
        auto* s = dynamic_cast<GXString*>(dict->objectForKey(key));
        return s != nullptr ? s->getString() : "<absent>";
    }
};

// Counts in a cycle of four from first, so sequence(6) is 1, 2, 3, 4, 1, 2. A shifted or swapped
// cell shows up, which a constant fill would hide.
Gids sequence(size_t n, uint32_t first = 1) {
    Gids g(n);
    for (size_t i = 0; i < n; ++i) g[i] = first + static_cast<uint32_t>(i % 4);
    return g;
}

TEST_F(TMXMapInfoTest, MapAttributesAndEveryEncodingOfLayerData) {
    // 10 × 8 cells, so a complete block is 80 GIDs or 320 bytes.
    const Gids gids = sequence(80);
    const std::string doc = mapDocument("orthogonal", 10, 8, 32, 32,
                                        tilesetElement(1, 32, 32, "tiles.png") +
                                            layerElement("plain", 10, 8, dataElement(gids, Encoding::Base64)) +
                                            layerElement("zlib", 10, 8, dataElement(gids, Encoding::Zlib)) +
                                            layerElement("gzip", 10, 8, dataElement(gids, Encoding::Gzip)) +
                                            // After two compressed layers a plain one is still read as plain.
                                            layerElement("plain again", 10, 8, dataElement(gids, Encoding::Base64)));
    GXTMXMapInfo* info = parse(doc);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getOrientation(), GXTMXOrientationOrtho);
    EXPECT_TRUE(info->getMapSize().equals(GXSize(10, 8)));
    EXPECT_TRUE(info->getTileSize().equals(GXSize(32, 32)));
    // Must hold before the loop, whose helper does not check the index.
    ASSERT_EQ(info->getLayers()->count(), 4u);
    for (unsigned int i = 0; i < 4; ++i) {
        SCOPED_TRACE(layer(info, i)->m_sName);
        // The same GIDs went into each layer, so encoding is the only thing that can make a
        // difference.
        EXPECT_EQ(tiles(layer(info, i)), gids);
    }
    // The document gives a bare file name; the reader must have joined it with the map's folder.
    EXPECT_EQ(tileset(info, 0)->m_sSourceImage, (testFolder() / "tiles.png").string());
}

// The last case fixes the fallback: a name the reader has no orientation for is read as
// orthogonal, not refused.
TEST_F(TMXMapInfoTest, OrientationNames) {
    const struct {
        const char* name;
        int expected;
    } cases[] = {{"orthogonal", GXTMXOrientationOrtho},
                 {"isometric", GXTMXOrientationIso},
                 {"hexagonal", GXTMXOrientationHex},
                 {"staggered", GXTMXOrientationOrtho}};
    for (const auto& c : cases) {
        GXTMXMapInfo* info = parse(mapDocument(c.name, 2, 2, 8, 8, ""), std::string(c.name) + ".tmx");
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->getOrientation(), c.expected) << c.name;
    }
}

TEST_F(TMXMapInfoTest, LayerVisibilityOpacityAndOffset) {
    // Parentheses matter: this is four cells of GID 1, where braces would make the two GIDs 4 and
    // 1.
    const std::string data = dataElement(Gids(4, 1));
    const std::string doc = mapDocument(
        "orthogonal", 2, 2, 8, 8,
        layerElement("a", 2, 2, data, " visible=\"0\" opacity=\"0.5\" x=\"3\" y=\"-2\"") +
            layerElement("b", 2, 2, data, " visible=\"false\" opacity=\"\"") + layerElement("c", 2, 2, data));
    GXTMXMapInfo* info = parse(doc);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers()->count(), 3u);
    EXPECT_FALSE(layer(info, 0)->m_bVisible);
    // 0.5 × 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(layer(info, 0)->m_cOpacity, 127);
    // The offset stays in the units of the document; it is not multiplied by the 8-pixel tiles
    // here.
    EXPECT_TRUE(layer(info, 0)->m_tOffset.equals(GXPoint(3, -2)));
    // Only the "0" of layer a hides a layer in this test: the word "false" leaves it visible. An
    // empty opacity counts as full, just like the absent one of layer c.
    EXPECT_TRUE(layer(info, 1)->m_bVisible);
    EXPECT_EQ(layer(info, 1)->m_cOpacity, 255);
    EXPECT_TRUE(layer(info, 2)->m_bVisible);
    EXPECT_EQ(layer(info, 2)->m_cOpacity, 255);
}

// Broken layer data leaves that layer without tiles and nothing else: the map still reads
// and the next layer is intact.
TEST_F(TMXMapInfoTest, BrokenLayerDataLeavesOnlyThatLayerWithoutTiles) {
    const Gids good = sequence(4);
    // Valid base64 of uncompressed GIDs. Labelled as zlib it decodes to bytes starting 1, 0, which
    // is no zlib header, so the failure comes from decompression and not from base64.
    const std::string goodBase64 = base64(littleEndian(good));
    // Kept whole so that a case can take its first six bytes. A zlib stream has two header bytes
    // and a four-byte checksum around its data, so six bytes cannot be a complete one.
    const Bytes zlibbed = deflated(littleEndian(good), 15);
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"one symbol before the padding", "<data encoding=\"base64\">A===</data>"},
        {"zlib garbage", "<data encoding=\"base64\" compression=\"zlib\">" + goodBase64 + "</data>"},
        {"gzip garbage", "<data encoding=\"base64\" compression=\"gzip\">" + base64(Bytes(40, 0x55)) + "</data>"},
        {"cut-off zlib stream", "<data encoding=\"base64\" compression=\"zlib\">" +
                                    base64(Bytes(zlibbed.begin(), zlibbed.begin() + 6)) + "</data>"},
        {"csv", "<data encoding=\"csv\">1,2,3,4</data>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string doc = mapDocument(
            "orthogonal", 2, 2, 8, 8,
            layerElement("bad", 2, 2, c.data) + layerElement("good", 2, 2, dataElement(good, Encoding::Zlib)));
        GXTMXMapInfo* info = parse(doc);
        ASSERT_NE(info, nullptr);
        // The broken layer still has its entry, which keeps the indices of later layers unchanged.
        ASSERT_EQ(info->getLayers()->count(), 2u);
        // Null, not a block of zeros: a layer that could not be read is distinguishable from one
        // with empty cells.
        EXPECT_EQ(layer(info, 0)->m_pTiles, nullptr);
        // The second layer is zlib in each case, so failed decoding must not leave state behind
        // that spoils the next one.
        EXPECT_EQ(tiles(layer(info, 1)), good);
    }
}

// Whatever the data holds, a layer gets exactly width × height cells, here 3 × 2 = 6. Code that
// walks cellCount() entries relies on this.
TEST_F(TMXMapInfoTest, ShortTileBlockIsZeroPaddedAndLongOneCut) {
    const std::string doc = mapDocument(
        "orthogonal", 3, 2, 8, 8,
        layerElement("short", 3, 2, dataElement({7, 8}, Encoding::Gzip)) +
            layerElement("odd bytes", 3, 2, "<data encoding=\"base64\">" + base64(Bytes{9, 0, 0, 0, 5}) + "</data>") +
            layerElement("long", 3, 2, dataElement(sequence(100))));
    GXTMXMapInfo* info = parse(doc);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(tiles(layer(info, 0)), (Gids{7, 8, 0, 0, 0, 0}));
    // Five bytes hold one whole GID and one stray byte. The stray 5 is dropped; padded to four
    // bytes it would have shown up in the second cell.
    EXPECT_EQ(tiles(layer(info, 1)), (Gids{9, 0, 0, 0, 0, 0}));
    // Only the first six of 100 GIDs are kept.
    EXPECT_EQ(tiles(layer(info, 2)), (Gids{1, 2, 3, 4, 1, 2}));
}

TEST_F(TMXMapInfoTest, MalformedOrMissingFilesGiveNoMapInfo) {
    EXPECT_EQ(GXTMXMapInfo::formatWithTMXFile((testFolder() / "absent.tmx").c_str()), nullptr);
    // The layer has been opened when the text ends, yet a half-read map is not handed out.
    EXPECT_EQ(parse("<map orientation=\"orthogonal\"><layer name=\"x\">", "cut.tmx"), nullptr);
    EXPECT_EQ(parse("", "empty.tmx"), nullptr);
}

// Calls rectForGID on a tileset filled in by hand. A tile and its gap take 34 pixels, and 7 × 34 =
// 238 fit into 256. GID 14 has index 9, which is column 2 of row 1: x = 1 + 2 × 34 = 69 and y = 1
// + 34 = 35.
TEST_F(TMXMapInfoTest, TileRectanglesWithSpacingMarginAndGuards) {
    GXTMXTilesetInfo ts;
    ts.m_uFirstGid = 5;
    ts.m_tTileSize = GXSize(32, 32);
    ts.m_uSpacing = 2;
    ts.m_uMargin = 1;
    ts.m_tImageSize = GXSize(256, 256);
    const struct {
        uint32_t gid;
        GXRect expected;
    } cases[] = {
        {5, GXRect(1, 1, 32, 32)},
        {5 + 9, GXRect(69, 35, 32, 32)},                                                    // 7 columns
        {(5 + 9) | kTMXTileFlipHorizontal | kTMXTileFlipDiagonal, GXRect(69, 35, 32, 32)},  // flags masked
        {4, GXRectZero},                                                                    // below the first GID
        {0, GXRectZero},
    };
    // The flip flags share the number with the GID, so the masked case must give the same
    // rectangle as the bare GID 14.
    for (const auto& c : cases) {
        const GXRect r = ts.rectForGID(c.gid);
        EXPECT_TRUE(r.equals(c.expected)) << c.gid << ": " << r.origin.x << "," << r.origin.y << " " << r.size.width;
    }
    ts.m_tImageSize = GXSize(20, 20);  // narrower than one tile: no column
    // GID 6 is above the first GID of 5, so the empty rectangle comes from the missing column and
    // not from the lower bound. No columns would otherwise mean dividing by zero to find the row.
    EXPECT_TRUE(ts.rectForGID(6).equals(GXRectZero));
    // With tile size and spacing both zero, the width of a column is zero as well, a second
    // divisor that needs a guard.
    ts.m_tTileSize = GXSize(0, 0);
    ts.m_uSpacing = 0;
    ts.m_uMargin = 0;
    EXPECT_TRUE(ts.rectForGID(6).equals(GXRectZero));
}

// A property belongs to the element read last, not to its XML parent as such. That is why one
// inside a tileset but before its first tile goes to the map.
TEST_F(TMXMapInfoTest, PropertiesLandWhereTheirElementSays) {
    const std::string doc = mapDocument(
        "orthogonal", 10, 10, 32, 32,
        " <properties><property name=\"m\" value=\"map\"/></properties>\n"
        " <tileset name=\"a\" firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\">\n"
        "  <properties><property name=\"early\" value=\"to the map\"/></properties>\n"
        "  <image source=\"a.png\"/>\n"
        " </tileset>\n"
        " <tileset name=\"b\" firstgid=\"65\" tilewidth=\"32\" tileheight=\"32\">\n"
        "  <image source=\"b.png\"/>\n"
        "  <tile id=\"3\"><properties><property name=\"kind\" value=\"wall\"/></properties></tile>\n"
        " </tileset>\n" +
            layerElement("l", 1, 1,
                         dataElement({1}) + "<properties><property name=\"gx_vertexz\" value=\"-3\"/></properties>") +
            " <property name=\"dropped\" value=\"after the layer\"/>\n"
            " <objectgroup name=\"g\"><properties><property name=\"og\" value=\"group\"/></properties>\n"
            "  <object name=\"o\" x=\"1\" y=\"2\"><properties><property name=\"p\" "
            "value=\"object\"/></properties></object>\n"
            " </objectgroup>\n");
    GXTMXMapInfo* info = parse(doc);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(text(info->getProperties(), "m"), "map");
    EXPECT_EQ(text(info->getProperties(), "early"), "to the map");
    // Once the layer is finished a loose property has no owner, and it must not fall back to the
    // map.
    EXPECT_EQ(text(info->getProperties(), "dropped"), "<absent>");
    // Tile properties are filed under the global GID: 65, the first GID of tileset b, plus the
    // local id 3.
    auto* tileProps = dynamic_cast<GXDictionary*>(info->getTileProperties()->objectForKey(68));
    ASSERT_NE(tileProps, nullptr);
    EXPECT_EQ(text(tileProps, "kind"), "wall");
    EXPECT_EQ(text(layer(info, 0)->getProperties(), "gx_vertexz"), "-3");
    auto* group = static_cast<GXTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(0));
    EXPECT_EQ(group->getGroupName(), "g");
    EXPECT_EQ(text(group->getProperties(), "og"), "group");
    // An object is one dictionary, so its custom properties sit beside its attributes.
    EXPECT_EQ(text(static_cast<GXDictionary*>(group->getObjects()->objectAtIndex(0)), "p"), "object");
}

// The file counts y downwards from the top, the engine upwards from the bottom. With a map height
// of 10 × 32 = 320, an object's stored y is 320 − y − height, the position of its lower edge.
TEST_F(TMXMapInfoTest, ObjectsAreFlippedToCountFromTheBottom) {
    const std::string doc =
        mapDocument("orthogonal", 10, 10, 32, 32,
                    " <objectgroup name=\"g\" x=\"1.5\" y=\"0\">\n"
                    "  <object name=\"door\" type=\"exit\" x=\"40\" y=\"32\" width=\"8\" height=\"16\" gid=\"3\"/>\n"
                    "  <object name=\"nowhere\"/>\n"
                    "  <object name=\"shape\" x=\"0\" y=\"0\"><polygon points=\"0,0 10,-20 7\"/></object>\n"
                    " </objectgroup>\n");
    GXTMXMapInfo* info = parse(doc);
    ASSERT_NE(info, nullptr);
    auto* group = static_cast<GXTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(0));
    // The group's offset is given in tiles: 1.5 × 32 = 48.
    EXPECT_TRUE(group->getPositionOffset().equals(GXPoint(48, 0)));
    GXArray* objects = group->getObjects();
    ASSERT_EQ(objects->count(), 3u);
    auto* door = static_cast<GXDictionary*>(objects->objectAtIndex(0));
    EXPECT_EQ(text(door, "name"), "door");
    EXPECT_EQ(text(door, "type"), "exit");
    EXPECT_EQ(text(door, "gid"), "3");
    EXPECT_EQ(text(door, "width"), "8");
    EXPECT_EQ(text(door, "x"), "88");   // 40 + the group's 48
    EXPECT_EQ(text(door, "y"), "272");  // 320 − 32 − 16
    auto* nowhere = static_cast<GXDictionary*>(objects->objectAtIndex(1));
    // A missing x or y counts as 0, so the object still gets the group's 48 and the full height of
    // 320.
    EXPECT_EQ(text(nowhere, "x"), "48");
    EXPECT_EQ(text(nowhere, "y"), "320");
    // A missing height is stored as an empty string; the key exists, so testing for its presence
    // does not tell whether the file gave a value.
    EXPECT_EQ(text(nowhere, "height"), "");

    auto* points =
        dynamic_cast<GXArray*>(static_cast<GXDictionary*>(objects->objectAtIndex(2))->objectForKey("points"));
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->count(), 3u);
    auto* p1 = static_cast<GXDictionary*>(points->objectAtIndex(1));
    // 10 + 48: the x of a point is shifted as the object's x is.
    EXPECT_EQ(text(p1, "x"), "58");
    EXPECT_EQ(text(p1, "y"), "-20");  // not flipped
    auto* p2 = static_cast<GXDictionary*>(points->objectAtIndex(2));
    EXPECT_EQ(text(p2, "x"), "55");
    // The pair "7" has no second number. The point is kept with its x, and y is left out instead
    // of becoming 0.
    EXPECT_EQ(text(p2, "y"), "<absent>");
}

// The tileset file says firstgid 1 and the map says 65. The map's number must win, as the GIDs in
// its layers are counted from it.
TEST_F(TMXMapInfoTest, ExternalTilesetKeepsTheMapsFirstGid) {
    const std::filesystem::path dir = testFolder();
    writeText(dir / "sub" / "set.tsx",
              "<?xml version=\"1.0\"?>\n<tileset name=\"ext\" firstgid=\"1\" tilewidth=\"16\" tileheight=\"8\" "
              "spacing=\"1\" margin=\"2\">\n <image source=\"sheet.png\"/>\n"
              " <tile id=\"2\"><properties><property name=\"k\" value=\"v\"/></properties></tile>\n</tileset>\n");
    const std::string doc =
        mapDocument("orthogonal", 2, 2, 16, 8,
                    " <tileset firstgid=\"65\" source=\"sub/set.tsx\"/>\n" + tilesetElement(200, 16, 8, "inline.png"));
    GXTMXMapInfo* info = parse(doc);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets()->count(), 2u);
    GXTMXTilesetInfo* ext = tileset(info, 0);
    EXPECT_EQ(ext->m_sName, "ext");
    EXPECT_EQ(ext->m_uFirstGid, 65u);
    EXPECT_EQ(ext->m_uSpacing, 1u);
    EXPECT_EQ(ext->m_uMargin, 2u);
    EXPECT_TRUE(ext->m_tTileSize.equals(GXSize(16, 8)));
    // The image path is taken beside the map, not beside the tileset file.
    EXPECT_EQ(ext->m_sSourceImage, (dir / "sheet.png").string());
    // 65 + 2: tile properties inside the external file are filed with the map's first GID as well.
    EXPECT_NE(info->getTileProperties()->objectForKey(67), nullptr);
    // A tileset written inline afterwards keeps its own number; the 65 must not carry over.
    EXPECT_EQ(tileset(info, 1)->m_uFirstGid, 200u);
}

// self.tsx names itself and the map names itself as a tileset, so a reader that followed
// references found inside tileset files would never finish.
TEST_F(TMXMapInfoTest, TilesetFilesNamingTilesetFilesAreNotFollowed) {
    const std::filesystem::path dir = testFolder();
    writeText(dir / "self.tsx",
              "<tileset name=\"self\" firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\">\n"
              " <tileset source=\"self.tsx\" firstgid=\"9\"/>\n <image source=\"s.png\"/>\n</tileset>\n");
    // Written directly because the document refers to its own file name.
    writeText(dir / "map.tmx", mapDocument("orthogonal", 1, 1, 8, 8,
                                           " <tileset firstgid=\"3\" source=\"self.tsx\"/>\n"
                                           " <tileset firstgid=\"5\" source=\"map.tmx\"/>\n"));
    GXTMXMapInfo* info = GXTMXMapInfo::formatWithTMXFile((dir / "map.tmx").c_str());
    ASSERT_NE(info, nullptr);
    // Only the map's reference to self.tsx yields a tileset, with the map's 3 and not the inner 9.
    // Reading map.tmx as a tileset file adds none, since it holds nothing but further references.
    ASSERT_EQ(info->getTilesets()->count(), 1u);
    EXPECT_EQ(tileset(info, 0)->m_uFirstGid, 3u);
    EXPECT_EQ(tileset(info, 0)->m_sSourceImage, (dir / "s.png").string());
}

// Elements that refer to the last tileset, layer, object group or object, in documents
// where that does not exist: nothing is stored, nothing breaks.
TEST_F(TMXMapInfoTest, ElementsWithoutTheElementTheyReferTo) {
    // The later bodies go beyond a missing owner: layers of zero, negative or enormous size, and
    // numbers that fit no int or are not numbers. No memory may be reserved from such sizes.
    const char* bodies[] = {
        " <tile id=\"1\"><properties><property name=\"a\" value=\"b\"/></properties></tile>\n",
        " <image source=\"x.png\"/>\n",
        " <data encoding=\"base64\" compression=\"zlib\">AAAA</data>\n <data encoding=\"base64\">AQAAAA==</data>\n",
        " <object name=\"o\"><properties><property name=\"a\" value=\"b\"/></properties></object>\n",
        " <polygon points=\"1,2 3,4\"/>\n <objectgroup name=\"g\"/><polygon points=\"1,2\"/>\n",
        " <layer name=\"empty\" width=\"0\" height=\"-4\"><data encoding=\"base64\">AQAAAA==</data></layer>\n",
        " <layer name=\"huge\" width=\"1e30\" height=\"1e30\" opacity=\"1e300\">"
        "<data encoding=\"base64\">AQAAAA==</data></layer>\n",
        " <objectgroup name=\"far\" x=\"1e30\" y=\"nan\"><object x=\"2147483647\" y=\"-2147483648\" "
        "height=\"99999999999\"/>"
        "</objectgroup>\n",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        GXTMXMapInfo* info = parse(mapDocument("orthogonal", 4, 4, 8, 8, body));
        // Each document is well formed, so the map itself must still be returned.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getTilesets()->count(), 0u);
        EXPECT_EQ(info->getTileProperties()->count(), 0u);
        // Runs only for bodies that contain layers. Even with data present, a layer of unusable
        // size has to stay without a block.
        for (GXObject* o : *info->getLayers()) EXPECT_EQ(static_cast<GXTMXLayerInfo*>(o)->m_pTiles, nullptr);
    }
}

}  // namespace
