// Tile map nodes on Mesa: cell positions in the three orientations, the layers a map builds
// (visible ones only, in order), which tileset a layer draws, depth modes, flipped and
// turned tiles read back, and maps whose layers cannot be built.
#include "TilemapTestSupport.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/sprites/GXSprite.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureAtlas.h"
#include "engine/tilemap/GXTMXLayer.h"
#include "engine/tilemap/GXTMXTiledMap.h"
#include "engine/tilemap/GXTMXXMLParser.h"

using namespace gx;
using namespace tilemaptest;

namespace {

using Rgb = std::vector<unsigned char>;
// Loads map documents into nodes, checks what the layers hold and, for several tests, draws a
// frame and compares pixels with these colours. The fixture writes the tile picture first, load
// puts a map file beside it, and drawFrameWith has to run before rgb reads anything back.
// Positions and quads are checked apart from pixels, so a failure shows whether layout or drawing
// went wrong. Black is what an empty cell shows.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
const Rgb kYellow{255, 255, 0}, kMagenta{255, 0, 255}, kCyan{0, 255, 255}, kBlack{0, 0, 0};

class TMXTiledMapTest : public scenetest::DirectorGLTest {
protected:
    // Sets up what the tests take for granted: a 2D projection, so node coordinates can be used as
    // pixel coordinates, and tiles.png in the folder before a map naming it is loaded.
    void SetUp() override {
        DirectorGLTest::SetUp();
        if (HasFatalFailure()) return;
        m_director->setProjection(kGXDirectorProjection2D);
        m_dir = testFolder();
        fixtures::writeFile(m_dir / "tiles.png", tilesetPng());
    }
    // Each call writes map.tmx anew, so a test may load several maps in turn. The result is null
    // if the document cannot be read, and it is not owned by the caller.
    GXTMXTiledMap* load(const std::string& document) {
        return GXTMXTiledMap::create(writeText(m_dir / "map.tmx", document).c_str());
    }
    // Layers are found by tag. The result is null for an unused tag and also for a child that is
    // not a layer, so one check covers both.
    static GXTMXLayer* layerAt(GXNode* map, int tag) { return dynamic_cast<GXTMXLayer*>(map->getChildByTag(tag)); }
    // Hands the node to a new scene and runs a single pass of the main loop, which is enough for
    // one picture to be read back.
    void drawFrameWith(GXNode* node) {
        GXScene* scene = GXScene::create();
        scene->addChild(node);
        m_director->runWithScene(scene);
        m_director->mainLoop();
    }
    // Drops the fourth component, as the colour constants have three and vectors of different
    // length never compare equal.
    Rgb rgb(int x, int y) {
        std::vector<unsigned char> p = pixel(x, y);
        p.resize(3);
        return p;
    }
    // Lower-left corner of the quad in atlas slot i.
    static GXPoint quadOrigin(GXTMXLayer* layer, unsigned int i) {
        // Takes the minimum over the four corners, so the answer does not depend on which corner a
        // turned tile keeps where. i must be below the number of quads.
        const GXQuad& q = layer->getTextureAtlas()->getQuads()[i];
        return GXPoint(std::min({q.bl.vertices.x, q.tl.vertices.x, q.br.vertices.x, q.tr.vertices.x}),
                       std::min({q.bl.vertices.y, q.tl.vertices.y, q.br.vertices.y, q.tr.vertices.y}));
    }
    std::filesystem::path m_dir;
};

Gids fill(size_t n, uint32_t gid) { return Gids(n, gid); }

TEST_F(TMXTiledMapTest, OrthogonalCellsDrawFromTheTopRow) {
    // Cells are stored row by row from the top, so cell (x, y) has index x + y × 10: (2, 3) is 32
    // and (9, 7) is 79.
    Gids gids = fill(80, 0);
    gids[0] = 1;           // (0, 0): the four-colour tile
    gids[9 + 7 * 10] = 4;  // (9, 7): cyan
    gids[2 + 3 * 10] = 2;  // (2, 3): yellow
    GXTMXTiledMap* map =
        load(mapDocument("orthogonal", 10, 8, 32, 32,
                         tilesetElement(1, 32, 32, "tiles.png") + layerElement("ground", 10, 8, dataElement(gids))));
    ASSERT_NE(map, nullptr);
    GXTMXLayer* layer = layerAt(map, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLayerName(), "ground");
    EXPECT_TRUE(layer->getContentSize().equals(GXSize(320, 256)));
    EXPECT_TRUE(map->getContentSize().equals(GXSize(320, 256)));
    // Rows are counted from the top but y grows upwards: row 0 of 8 starts at (8 − 0 − 1) × 32 =
    // 224, and row 7 at 0.
    EXPECT_TRUE(layer->positionAt(GXPoint(0, 0)).equals(GXPoint(0, 224)));
    EXPECT_TRUE(layer->positionAt(GXPoint(9, 7)).equals(GXPoint(288, 0)));
    // The 64 × 64 picture gives 2 × 2 tiles of 32, so GID 4 is the last one.
    EXPECT_TRUE(layer->getTileSet()->m_tImageSize.equals(GXSize(64, 64)));

    // One quad per non-empty cell, in scan order, each knowing its cell.
    ASSERT_EQ(layer->getTextureAtlas()->getTotalQuads(), 3u);
    ASSERT_EQ(layer->getAtlasIndexArray()->num, 3u);
    // The array stores cell numbers in its pointer-sized slots; they are not addresses, hence the
    // cast below. They stay ascending, in step with the quads.
    const uintptr_t cells[] = {0, 2 + 3 * 10, 9 + 7 * 10};
    const GXPoint origins[] = {GXPoint(0, 224), GXPoint(64, 128), GXPoint(288, 0)};
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(layer->getAtlasIndexArray()->arr[i]), cells[i]);
        EXPECT_TRUE(quadOrigin(layer, i).equals(origins[i])) << i;
    }
    // The empty cells do not count, otherwise the lowest GID would be 0.
    EXPECT_EQ(layer->getMinGID(), 1u);
    EXPECT_EQ(layer->getMaxGID(), 4u);

    drawFrameWith(map);
    // Cell (0, 0) covers (0..32, 224..256): red top left, green top right, blue bottom left.
    EXPECT_EQ(rgb(8, 248), kRed);
    EXPECT_EQ(rgb(24, 248), kGreen);
    EXPECT_EQ(rgb(8, 232), kBlue);
    EXPECT_EQ(rgb(24, 232), kWhite);
    // Cell (9, 7) covers x 288 to 320 and y 0 to 32.
    EXPECT_EQ(rgb(300, 16), kCyan);
    EXPECT_EQ(rgb(80, 144), kYellow);
    // Cell (1, 0) is empty and must leave the background untouched.
    EXPECT_EQ(rgb(48, 248), kBlack);
}

TEST_F(TMXTiledMapTest, IsometricAndHexagonalPositions) {
    GXTMXTiledMap* iso =
        load(mapDocument("isometric", 4, 4, 64, 32,
                         tilesetElement(1, 32, 32, "tiles.png") +
                             layerElement("iso", 4, 4, dataElement(fill(16, 2), Encoding::Gzip), " x=\"1\" y=\"0\"")));
    ASSERT_NE(iso, nullptr);
    GXTMXLayer* layer = layerAt(iso, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(iso->getMapOrientation(), GXTMXOrientationIso);
    // A step along x moves half a tile right and half a tile down, a step along y half a tile left
    // and down. Row 0 starts three half-widths in, 3 × 32 = 96, and (3, 3) is six half-heights of
    // 16 lower, at 0.
    EXPECT_TRUE(layer->positionAt(GXPoint(0, 0)).equals(GXPoint(96, 96)));
    EXPECT_TRUE(layer->positionAt(GXPoint(3, 3)).equals(GXPoint(96, 0)));
    EXPECT_TRUE(layer->getPosition().equals(GXPoint(32, -16)));  // offset of one cell along x
    // With no empty cells, quad 0 is cell (0, 0).
    EXPECT_TRUE(quadOrigin(layer, 0).equals(GXPoint(96, 96)));

    GXTMXTiledMap* hex =
        load(mapDocument("hexagonal", 4, 2, 32, 32,
                         tilesetElement(1, 32, 32, "tiles.png") +
                             layerElement("hex", 4, 2, dataElement(fill(8, 3), Encoding::Zlib), " x=\"5\" y=\"5\"")));
    ASSERT_NE(hex, nullptr);
    layer = layerAt(hex, 0);
    ASSERT_NE(layer, nullptr);
    // Columns are three quarters of a tile apart: 24 for column 1 and 48 for column 2.
    EXPECT_TRUE(layer->positionAt(GXPoint(0, 0)).equals(GXPoint(0, 32)));
    EXPECT_TRUE(layer->positionAt(GXPoint(1, 0)).equals(GXPoint(24, 16)));  // odd columns half a tile lower
    EXPECT_TRUE(layer->positionAt(GXPoint(2, 1)).equals(GXPoint(48, 0)));
    // The document asks for an offset of 5, 5, but a hexagonal layer stays at zero, unlike the
    // isometric one above.
    EXPECT_TRUE(layer->getPosition().equals(GXPointZero));
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 8u);
}

// A hidden layer creates no child and uses up no tag, so "second" gets tag 1 although it is third
// in the file. Compare the layers that fail to build further down, which do use up theirs.
TEST_F(TMXTiledMapTest, VisibleLayersBecomeChildrenInOrder) {
    const std::string data = dataElement(fill(4, 1));
    GXTMXTiledMap* map = load(mapDocument(
        "orthogonal", 2, 2, 32, 32,
        " <properties><property name=\"k\" value=\"v\"/></properties>\n" + tilesetElement(1, 32, 32, "tiles.png") +
            layerElement("first", 2, 2, data) + layerElement("hidden", 2, 2, data, " visible=\"0\"") +
            layerElement("second", 3, 1, data, " opacity=\"0.5\"") +
            " <objectgroup name=\"g\"><object name=\"o\" x=\"1\" y=\"1\"/></objectgroup>\n"));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getChildrenCount(), 2u);
    ASSERT_NE(layerAt(map, 0), nullptr);
    ASSERT_NE(layerAt(map, 1), nullptr);
    EXPECT_EQ(layerAt(map, 0)->getLayerName(), "first");
    EXPECT_EQ(layerAt(map, 1)->getLayerName(), "second");
    EXPECT_EQ(layerAt(map, 1)->getZOrder(), 1);
    EXPECT_EQ(layerAt(map, 1)->getLayerOpacity(), 127);
    // The opacity also has to reach the vertex colours, as those are what is drawn.
    EXPECT_EQ(layerAt(map, 1)->getTextureAtlas()->getQuads()[0].bl.colors.a, 127);
    // The widest and the tallest layer.
    EXPECT_TRUE(map->getContentSize().equals(GXSize(96, 64)));
    ASSERT_NE(map->getObjectGroups(), nullptr);
    EXPECT_EQ(map->getObjectGroups()->count(), 1u);
    EXPECT_NE(map->getProperties()->objectForKey("k"), nullptr);

    // Children are not added to a layer.
    auto* sprite = new GXSprite();
    sprite->init();
    // The atlas holds one quad per tile in cell order, and a foreign child would disturb that. The
    // layer ignores it, so the test remains the owner and releases the sprite itself.
    layerAt(map, 0)->addChild(sprite, 0, 7);
    EXPECT_EQ(layerAt(map, 0)->getChildrenCount(), 0u);
    // Removing something that is not a child must not take a tile's quad with it.
    layerAt(map, 0)->removeChild(sprite, true);
    EXPECT_EQ(layerAt(map, 0)->getTextureAtlas()->getTotalQuads(), 4u);
    sprite->release();
}

// A layer draws from one texture only, so one tileset has to be chosen. The last one with a GID in
// the layer wins: a single 66 among 2s is enough to select the set that starts at 65.
TEST_F(TMXTiledMapTest, LayerDrawsTheLastTilesetItUses) {
    const std::string sets = tilesetElement(1, 32, 32, "tiles.png") + tilesetElement(65, 32, 32, "second.png");
    // Same pixels under another file name. The cache goes by path, so the two sets get different
    // textures and the comparison below can tell them apart.
    fixtures::writeFile(m_dir / "second.png", tilesetPng());
    Gids mixed = fill(4, 2);
    mixed[3] = 66;
    GXTMXTiledMap* map = load(mapDocument("orthogonal", 2, 2, 32, 32,
                                          sets + layerElement("high", 2, 2, dataElement({70, 71, 0, 72})) +
                                              layerElement("mixed", 2, 2, dataElement(mixed)) +
                                              layerElement("low", 2, 2, dataElement(fill(4, 3)))));
    ASSERT_NE(map, nullptr);
    for (int tag : {0, 1}) {
        ASSERT_NE(layerAt(map, tag), nullptr);
        EXPECT_EQ(layerAt(map, tag)->getTileSet()->m_uFirstGid, 65u) << tag;
    }
    ASSERT_NE(layerAt(map, 2), nullptr);
    EXPECT_EQ(layerAt(map, 2)->getTileSet()->m_uFirstGid, 1u);
    EXPECT_NE(layerAt(map, 0)->getTexture(), layerAt(map, 2)->getTexture());
    // GIDs below the layer's tileset take no picture from it.
    GXTMXLayer* layer = layerAt(map, 1);
    // The three cells with GID 2 still get quads, which keeps quads and cells in step.
    ASSERT_EQ(layer->getTextureAtlas()->getTotalQuads(), 4u);
    const GXQuad& foreign = layer->getTextureAtlas()->getQuads()[0];
    // Equal left and right edges mean a quad of zero width: a GID below the first one yields the
    // empty rectangle, so nothing appears.
    EXPECT_FLOAT_EQ(foreign.bl.vertices.x, foreign.tr.vertices.x);
}

TEST_F(TMXTiledMapTest, ExternalTilesetDrawsWithItsFirstGid) {
    writeText(m_dir / "set.tsx",
              "<tileset name=\"ext\" firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\">"
              "<image source=\"tiles.png\"/></tileset>");
    // Counted from the file's own firstgid of 1, GID 68 would lie far beyond the four tiles; 65
    // from the map makes it the fourth.
    GXTMXTiledMap* map = load(
        mapDocument("orthogonal", 1, 1, 32, 32,
                    " <tileset firstgid=\"65\" source=\"set.tsx\"/>\n" + layerElement("l", 1, 1, dataElement({68}))));
    ASSERT_NE(map, nullptr);
    ASSERT_NE(layerAt(map, 0), nullptr);
    drawFrameWith(map);
    EXPECT_EQ(rgb(16, 16), kCyan);  // GID 68 is the fourth tile
}

// Automatic depth falls with the distance from the viewer. Orthogonal rows get −(2 − y), so −2 and
// then −1. Isometric cells get −(4 − (x + y)), so −4, −3, −3, −2. Hexagonal layers stay at 0.
TEST_F(TMXTiledMapTest, DepthModes) {
    const struct {
        const char* orientation;
        const char* properties;
        std::vector<int> expected;  // vertex z of the quads in scan order (2 × 2 cells)
        // Serves for two checks, the automatic flag and the shader: in these cases they go
        // together, and a fixed depth such as −10 keeps both off.
        bool alphaTest;
    } cases[] = {
        {"orthogonal", "", {0, 0, 0, 0}, false},
        {"orthogonal", "<property name=\"gx_vertexz\" value=\"-10\"/>", {-10, -10, -10, -10}, false},
        {"orthogonal",
         "<property name=\"gx_vertexz\" value=\"automatic\"/><property name=\"gx_alpha_func\" value=\"0.5\"/>",
         {-2, -2, -1, -1},
         true},
        {"isometric", "<property name=\"gx_vertexz\" value=\"automatic\"/>", {-4, -3, -3, -2}, true},
        {"hexagonal", "<property name=\"gx_vertexz\" value=\"automatic\"/>", {0, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + c.properties);
        // The properties stand inside the layer element, after its data, so they are read as the
        // layer's own.
        GXTMXTiledMap* map = load(mapDocument(
            c.orientation, 2, 2, 32, 32,
            tilesetElement(1, 32, 32, "tiles.png") +
                layerElement("l", 2, 2, dataElement(fill(4, 2)) + "<properties>" + c.properties + "</properties>")));
        ASSERT_NE(map, nullptr);
        GXTMXLayer* layer = layerAt(map, 0);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->getTextureAtlas()->getTotalQuads(), 4u);
        for (unsigned int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(layer->getTextureAtlas()->getQuads()[i].bl.vertices.z, static_cast<float>(c.expected[i]))
                << i;
        }
        EXPECT_EQ(layer->isUseAutomaticVertexZ(), c.alphaTest);
        // Programs are shared through the cache, so comparing pointers identifies the shader.
        EXPECT_EQ(layer->getShaderProgram() ==
                      GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionTextureColorAlphaTest),
                  c.alphaTest);
    }
}

// The four-colour tile, flipped and turned, read back: Tiled flips diagonally first
// (swapping x and y), then horizontally, then vertically.
TEST_F(TMXTiledMapTest, FlippedAndTurnedTiles) {
    // Diagonal with horizontal, step by step: red, green over blue, white becomes red, blue over
    // green, white, and then blue, red over white, green. Flipping horizontally first would end in
    // green, white over red, blue, which is the diagonal and vertical case, so the order is really
    // tested.
    const struct {
        uint32_t flags;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {0, kRed, kGreen, kBlue, kWhite},
        {kTMXTileFlipHorizontal, kGreen, kRed, kWhite, kBlue},
        {kTMXTileFlipVertical, kBlue, kWhite, kRed, kGreen},
        {kTMXTileFlipDiagonal, kRed, kBlue, kGreen, kWhite},
        {kTMXTileFlipDiagonal | kTMXTileFlipHorizontal, kBlue, kRed, kWhite, kGreen},
        {kTMXTileFlipDiagonal | kTMXTileFlipVertical, kGreen, kWhite, kRed, kBlue},
        {kTMXTileFlipDiagonal | kTMXTileFlipHorizontal | kTMXTileFlipVertical, kWhite, kGreen, kBlue, kRed},
    };
    Gids gids;
    // The flags are combined with the GID in one number, so the same tile is used for each case,
    // one cell per case.
    for (const auto& c : cases) gids.push_back(1 | c.flags);
    const int n = static_cast<int>(gids.size());
    GXTMXTiledMap* map =
        load(mapDocument("orthogonal", n, 1, 32, 32,
                         tilesetElement(1, 32, 32, "tiles.png") + layerElement("flips", n, 1, dataElement(gids))));
    ASSERT_NE(map, nullptr);
    drawFrameWith(map);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const int x = i * 32;
        // Each colour fills 16 × 16 pixels, so offsets 8 and 24 hit the middle of a quarter. Rows
        // are read from the bottom, which makes 24 the upper half.
        EXPECT_EQ(rgb(x + 8, 24), cases[i].topLeft);
        EXPECT_EQ(rgb(x + 24, 24), cases[i].topRight);
        EXPECT_EQ(rgb(x + 8, 8), cases[i].bottomLeft);
        EXPECT_EQ(rgb(x + 24, 8), cases[i].bottomRight);
    }
}

// Layers that cannot be built are left out and keep their index; the map still builds.
TEST_F(TMXTiledMapTest, LayersThatCannotBeBuiltAreLeftOut) {
    const std::string good = dataElement(fill(4, 1));
    // Four layers fail for different reasons: bytes that do not decompress, an unsupported
    // encoding, nothing but empty cells, and no cells.
    GXTMXTiledMap* map = load(mapDocument(
        "orthogonal", 2, 2, 32, 32,
        tilesetElement(1, 32, 32, "tiles.png") +
            layerElement("garbage", 2, 2, "<data encoding=\"base64\" compression=\"zlib\">AAAAAAAA</data>") +
            layerElement("csv", 2, 2, "<data encoding=\"csv\">1,1,1,1</data>") +
            layerElement("empty cells", 2, 2, dataElement(fill(4, 0))) + layerElement("no cells", 0, 0, good) +
            layerElement("good", 2, 2, good)));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getChildrenCount(), 1u);
    // The four before it have used up 0 to 3. A tag therefore gives the position among visible
    // layers, whether or not the earlier ones were built.
    ASSERT_NE(layerAt(map, 4), nullptr);
    EXPECT_EQ(layerAt(map, 4)->getLayerName(), "good");
    drawFrameWith(map);
    // The map is 64 high, so cell (0, 0) covers y 32 to 64, and this point lies in its red
    // quarter.
    EXPECT_EQ(rgb(8, 56), kRed);

    // A tileset whose image is missing, and a map without tilesets.
    GXTMXTiledMap* missing = load(mapDocument("orthogonal", 2, 2, 32, 32,
                                              tilesetElement(1, 32, 32, "absent.png") + layerElement("l", 2, 2, good)));
    // Missing pictures cost the layer, not the map; callers get a map without children and cannot
    // take a non-null result as proof that something is drawn.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getChildrenCount(), 0u);
    GXTMXTiledMap* bare = load(mapDocument("orthogonal", 2, 2, 32, 32, layerElement("l", 2, 2, good)));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getChildrenCount(), 0u);
    // Nothing is read back: the frame only has to get through with a map that has no layers.
    drawFrameWith(bare);

    // Null is kept for documents that cannot be read at all, absent or cut off.
    EXPECT_EQ(GXTMXTiledMap::create((m_dir / "absent.tmx").c_str()), nullptr);
    EXPECT_EQ(load("<map><layer"), nullptr);
}

}  // namespace
