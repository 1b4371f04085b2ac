// Particle emitters: loading from property lists (embedded and file textures), emission,
// the two motion models, position types, auto removal, blending, batch slots, and drawing
// on Mesa.
#include "../sprites/SpriteTestSupport.h"

#include "engine/particles/GXParticleBatchNode.h"
#include "engine/particles/GXParticleSystemQuad.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/textures/GXTextureAtlas.h"

#include <zlib.h>

#include <chrono>
#include <cmath>
#include <map>

using namespace gx;
using spritetest::Rgba;

namespace {

// A property list of the emitter keys; values are written as <real> unless named here.
using Keys = std::map<std::string, std::string>;

// The map iterates in key order, so a list's text does not depend on the order in which a test set
// its keys. Values go in unescaped: numbers, simple file names and Base64 text hold none of the
// characters that XML reserves. Anything with & or < would need escaping first.
std::string plistText(const Keys& keys) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : keys) {
        out += "<key>" + key + "</key>";
        // The two texture keys carry text, while counts, the emitter type and both blendFunc keys
        // are integers. The rfind call with position 0 is a prefix test, so one condition covers
        // blendFuncSource and blendFuncDestination.
        if (key == "textureFileName" || key == "textureImageData") {
            out += "<string>" + value + "</string>\n";
        } else if (key == "maxParticles" || key == "emitterType" || key.rfind("blendFunc", 0) == 0) {
            out += "<integer>" + value + "</integer>\n";
        } else {
            out += "<real>" + value + "</real>\n";
        }
    }
    return out + "</dict>\n</plist>\n";
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// gzip (windowBits 31) or zlib (15) stream of the bytes.
std::string compress(const std::string& bytes, int windowBits) {
    // Adding 16 to the window bits asks zlib for a gzip header and trailer, hence 31 = 15 + 16;
    // plain 15 gives the zlib wrapper.
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The whole stream is produced by one deflate call, so the buffer has to hold the worst case
    // up front. With Z_FINISH and enough room deflate returns Z_STREAM_END; any other result means
    // that the output is incomplete.
    std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case; cutting it to total_out keeps the unused zero bytes
    // out of the Base64 text.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Standard Base64 with padding. Three bytes make 24 bits, taken as four 6-bit table indices from
// the top down. The casts to unsigned char matter because a plain char of 0x80 or more may be
// negative, and its sign bits would spill over the neighbouring bytes.
std::string base64(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += table[(v >> s) & 63];
    }
    // One or two bytes remain. A lone 'A' (0x41) gives v = 0x410000, whose top two groups are both
    // 16, so the result is "QQ=="; with two bytes left the third group is real and only one '='
    // follows.
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Fixture for emitters loaded from lists written into the test directory. Most tests take the
// emitter() keys, change a few and load the result, then call update() by hand with chosen steps.
// Those tests call unscheduleUpdate() at the end, so that the director's scheduler does not go on
// driving the system.
class ParticleTest : public spritetest::SpriteGLTest {
protected:
    void TearDown() override {
        // The shared file utilities keep search paths between uses, such as the fx directory one
        // test adds. Purging them gives the next test a fresh instance.
        GXFileUtils::purgeFileUtils();
        spritetest::SpriteGLTest::TearDown();
    }

    // The bytes of a white w×h RGBA PNG.
    std::string whitePng(int w, int h) {
        const auto path = m_dir / "white.png";
        spritetest::writePng(path, w, h, [](int, int) { return Rgba{255, 255, 255, 255}; });
        return readAll(path);
    }
    // A gravity emitter at rest: 50 slots, life 2, no variances, an embedded gzip PNG.
    Keys emitter() {
        // The emission rate follows from slots and life: 50 / 2 = 25 particles a second, one each
        // 0.04 s. The step sizes in the tests rest on this number. Green and blue are left out of
        // both colours and count as 0, so the white texture draws red.
        return Keys{{"maxParticles", "50"},
                    {"particleLifespan", "2"},
                    {"duration", "-1"},
                    {"emitterType", "0"},
                    {"startParticleSize", "16"},
                    {"finishParticleSize", "-1"},
                    {"startColorRed", "1"},
                    {"startColorAlpha", "1"},
                    {"finishColorRed", "1"},
                    {"finishColorAlpha", "1"},
                    {"blendFuncSource", "1"},
                    {"blendFuncDestination", "771"},
                    {"textureImageData", base64(compress(whitePng(8, 8), 31))}};
    }
    std::string writePlist(const std::string& name, const Keys& keys) {
        const auto path = m_dir / name;
        spritetest::writeText(path, plistText(keys));
        return path.string();
    }
    // Each call overwrites the same e.plist, which is fine because the list is read during
    // creation. The result is null when the system rejects the list.
    GXParticleSystemQuad* load(const Keys& keys) {
        return GXParticleSystemQuad::create(writePlist("e.plist", keys).c_str());
    }

    // One director frame after `seconds` of the manual clock.
    void frame(platform::ManualClock& clock, double seconds) {
        // The clock moves before the loop runs, so this frame sees the given time as its delta.
        clock.advance(std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9)));
        m_director->mainLoop();
    }
};

TEST_F(ParticleTest, EmbeddedTextureLoadsAndFirstTenthOfASecondEmitsTwo) {
    struct Case {
        const char* name;
        int windowBits;
    };
    // The same image goes in under both wrappers, so the loader has to recognise the gzip and the
    // zlib header alike.
    for (const Case c : {Case{"gzip", 31}, Case{"zlib", 15}}) {
        SCOPED_TRACE(c.name);
        Keys keys = emitter();
        keys["textureImageData"] = base64(compress(whitePng(8, 8), c.windowBits));
        GXParticleSystemQuad* system = load(keys);
        ASSERT_NE(system, nullptr);
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 8u);
        EXPECT_EQ(system->getPlistFile(), (m_dir / "e.plist").string());
        EXPECT_FLOAT_EQ(system->getEmissionRate(), 25.0f);
        // A premultiplied texture keeps (1, 771) and lets opacity modify the colour.
        EXPECT_EQ(system->getBlendFunc().src, 1u);
        EXPECT_EQ(system->getBlendFunc().dst, 771u);
        EXPECT_TRUE(system->getOpacityModifyRGB());

        system->update(0.1f);  // 0.1 > 0.04 twice, 0.02 left over
        // No particle has died, so the count and the index one past the last updated particle are
        // both 2. The 0.02 s left over stays in the emit counter and shortens the wait for the
        // next particle.
        EXPECT_EQ(system->getParticleCount(), 2u);
        EXPECT_NEAR(system->getEmitCounter(), 0.02f, 1e-5f);
        EXPECT_EQ(system->getParticleIndex(), 2u);
        system->unscheduleUpdate();
    }
}

// Each case damages exactly one key of a list that otherwise loads, so a null result can be put
// down to that key. The slot limit comes from the index type: four vertices a quad make 16384 * 4
// = 65536 vertices, the last one numbered 65535, and slot 16385 would need numbers beyond 16 bits.
TEST_F(ParticleTest, BadListsFailCreationCleanly) {
    struct Case {
        const char* name;
        std::string key;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"emitter type 2", "emitterType", "2"},
        {"emitter type -1", "emitterType", "-1"},
        {"negative slots", "maxParticles", "-1"},
        {"more slots than 16-bit indices address", "maxParticles", "16385"},
        {"not Base64", "textureImageData", "A"},
        {"not compressed", "textureImageData", base64(whitePng(4, 4))},
        {"no image", "textureImageData", base64(compress("not an image at all", 31))},
        {"cut-off stream", "textureImageData", base64(compress(whitePng(4, 4), 31).substr(0, 20))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keys keys = emitter();
        keys[c.key] = c.value;
        EXPECT_EQ(load(keys), nullptr);
    }
    EXPECT_EQ(GXParticleSystemQuad::create((m_dir / "missing.plist").c_str()), nullptr);
    // Well-formed, but its root is an array, so there is no dictionary to read emitter keys from.
    spritetest::writeText(m_dir / "array.plist", "<plist><array><string>x</string></array></plist>");
    EXPECT_EQ(GXParticleSystemQuad::create((m_dir / "array.plist").c_str()), nullptr);
    // The failed systems left nothing scheduled behind: frames run clean.
    m_director->runWithScene(GXScene::create());
    m_director->mainLoop();
    m_director->mainLoop();
}

// Damaged embedded image data makes creation fail, but a texture file that cannot be found does
// not: the system is created with a null texture.
TEST_F(ParticleTest, MissingTextureIsNoFailure) {
    Keys keys = emitter();
    keys.erase("textureImageData");
    keys["textureFileName"] = "nowhere.png";
    GXParticleSystemQuad* system = load(keys);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTexture(), nullptr);
    system->unscheduleUpdate();
}

// The list names images/fire.png, yet the file lies directly in fx. Finding it shows that the
// directory in the texture's name gives way to the list's own directory.
TEST_F(ParticleTest, TextureFileIsLookedForBesideTheList) {
    spritetest::writePng(m_dir / "fx" / "fire.png", 4, 2, [](int, int) { return Rgba{255, 0, 0, 255}; });
    Keys keys = emitter();
    keys.erase("textureImageData");
    keys["textureFileName"] = "images/fire.png";
    writePlist("fx/smoke.plist", keys);

    GXParticleSystemQuad* byPath = GXParticleSystemQuad::create((m_dir / "fx" / "smoke.plist").c_str());
    ASSERT_NE(byPath, nullptr);
    ASSERT_NE(byPath->getTexture(), nullptr);
    EXPECT_EQ(byPath->getTexture()->getPixelsWide(), 4u);
    byPath->unscheduleUpdate();

    // Without a directory in the list's name the texture's directory is dropped too.
    GXFileUtils::sharedFileUtils()->addSearchPath((m_dir / "fx").c_str());
    GXParticleSystemQuad* byName = GXParticleSystemQuad::create("smoke.plist");
    ASSERT_NE(byName, nullptr);
    // The pointers are equal, not just the sizes: both ways of naming the list end at one shared
    // texture.
    EXPECT_EQ(byName->getTexture(), byPath->getTexture());
    byName->unscheduleUpdate();
}

// Four steps of 0.5 s reach 2.0 exactly, since 0.5 has an exact float form. Emission ends only
// when the elapsed time passes the duration, so the system is still active at 2.0 and stops in the
// fifth step.
TEST_F(ParticleTest, DurationStopsEmissionExactlyAtItsEnd) {
    Keys keys = emitter();
    keys["duration"] = "2";
    keys["maxParticles"] = "500";
    keys["particleLifespan"] = "20";  // 25 per second, none dies within the test
    GXParticleSystemQuad* system = load(keys);
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 4; ++i) system->update(0.5f);
    EXPECT_TRUE(system->isActive());
    system->update(0.5f);
    EXPECT_FALSE(system->isActive());
    // The fifth step took the elapsed time to 2.5; stopping sets it back to the duration.
    EXPECT_EQ(system->getElapsed(), 2.0f);
    const unsigned int live = system->getParticleCount();
    system->update(0.5f);
    EXPECT_EQ(system->getParticleCount(), live);  // no more emission

    system->resetSystem();
    // A reset makes the system active again and ends the lives of the old particles, but they are
    // removed only inside update(). A step of 0 does that without adding time for new emission.
    EXPECT_TRUE(system->isActive());
    system->update(0.0f);  // the old particles die at the next update
    EXPECT_EQ(system->getParticleCount(), 0u);
    system->unscheduleUpdate();
}

// Checks one step of each model by hand calculation. Start and end sizes are tested along the way:
// -1 in the gravity list means no change, while 0 in the radius list shrinks the particle over its
// life.
TEST_F(ParticleTest, GravityAndRadiusModesMoveAParticleAsTheirModelsSay) {
    Keys gravity = emitter();
    gravity["speed"] = "100";
    gravity["gravityy"] = "-10";
    gravity["finishParticleSize"] = "-1";
    Keys radius = emitter();
    radius["emitterType"] = "1";
    radius["maxRadius"] = "50";
    radius["minRadius"] = "0";
    radius["rotatePerSecond"] = "90";
    radius["particleLifespan"] = "1";
    radius["maxParticles"] = "1";
    radius["finishParticleSize"] = "0";

    GXParticleSystemQuad* g = load(gravity);
    ASSERT_NE(g, nullptr);
    // The emission period is 0.04 s, so 0.05 s yields one particle. The velocity changes before
    // the position: dir.y = -10 * 0.05 = -0.5, then pos.y = -0.5 * 0.05 = -0.025. With no angle in
    // the list it flies along +x, to 100 * 0.05 = 5.
    g->update(0.05f);  // one particle, moved within the same step
    ASSERT_EQ(g->getParticleCount(), 1u);
    const tGXParticle& pg = g->getParticles()[0];
    EXPECT_NEAR(pg.modeA.dir.x, 100.0f, 1e-4f);
    EXPECT_NEAR(pg.modeA.dir.y, -0.5f, 1e-4f);
    EXPECT_NEAR(pg.pos.x, 5.0f, 1e-4f);
    EXPECT_NEAR(pg.pos.y, -0.025f, 1e-4f);
    EXPECT_EQ(pg.size, 16.0f);  // end size -1 keeps the start size
    g->update(0.5f);
    EXPECT_EQ(g->getParticles()[0].size, 16.0f);
    g->unscheduleUpdate();

    GXParticleSystemQuad* r = load(radius);
    ASSERT_NE(r, nullptr);
    // One slot and a life of 1 s give a rate of 1 a second, too slow for a step of 0.1. At 100 a
    // second a particle is due, and the single slot keeps the number at one.
    r->setEmissionRate(100.0f);  // one particle in the first step
    r->update(0.1f);
    ASSERT_EQ(r->getParticleCount(), 1u);
    const tGXParticle& pr = r->getParticles()[0];
    // The turn is 90 degrees a second for 0.1 s, so 9 degrees, here in radians. The radius runs
    // from 50 to 0 over one second and stands at 45, which puts the particle near (-44.4, -7.0).
    // The size loses 16 * 0.1 = 1.6 on the same scale.
    const float angle = 90.0f * 0.01745329252f * 0.1f;
    EXPECT_NEAR(pr.modeB.radius, 45.0f, 1e-3f);
    EXPECT_NEAR(pr.pos.x, -std::cos(angle) * 45.0f, 1e-3f);
    EXPECT_NEAR(pr.pos.y, -std::sin(angle) * 45.0f, 1e-3f);
    EXPECT_NEAR(pr.size, 16.0f - 1.6f, 1e-3f);
    r->unscheduleUpdate();
}

// Quad vertices are in the emitter's own space, so a centre at 0 means the particle moved along
// with the emitter and -50 means it stayed behind a move of 50. Free particles keep their place in
// the world and stay behind in both cases. Relative ones follow the parent but not the emitter's
// own move. Grouped ones follow both.
TEST_F(ParticleTest, PositionTypesDecideWhereLiveParticlesDrawAfterAMove) {
    struct Case {
        tGXPositionType type;
        bool moveParent;
        float expectedCentreX;
    };
    const Case cases[] = {
        {kGXPositionTypeFree, true, -50.0f},      {kGXPositionTypeRelative, true, 0.0f},
        {kGXPositionTypeGrouped, true, 0.0f},     {kGXPositionTypeFree, false, -50.0f},
        {kGXPositionTypeRelative, false, -50.0f}, {kGXPositionTypeGrouped, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << (c.moveParent ? " parent moved" : " emitter moved"));
        GXNode* parent = GXNode::create();
        GXParticleSystemQuad* system = load(emitter());
        ASSERT_NE(system, nullptr);
        system->setPositionType(c.type);
        parent->addChild(system);
        system->setPosition(100, 100);
        // The particle must exist before the move. It has no speed, so any offset found later
        // comes from the move alone.
        system->update(0.05f);
        ASSERT_EQ(system->getParticleCount(), 1u);
        if (c.moveParent) {
            parent->setPosition(50, 0);
        } else {
            system->setPosition(150, 100);
        }
        // Quads are rewritten only in update(); a step of 0 applies the new position without
        // ageing the particle or emitting another.
        system->update(0.0f);
        const GXQuad& q = system->getQuads()[0];
        EXPECT_NEAR((q.bl.vertices.x + q.br.vertices.x) / 2, c.expectedCentreX, 1e-3f);
        EXPECT_NEAR((q.bl.vertices.y + q.tl.vertices.y) / 2, 0.0f, 1e-3f);
        system->unscheduleUpdate();
    }
}

// The rate is slots divided by life and the deltas are differences divided by life, so a life of 0
// would yield infinities or NaN. Both are expected to be 0 instead.
TEST_F(ParticleTest, ZeroLifeGivesNoEndlessRateNoInfiniteDeltasAndNoNaNColourBytes) {
    Keys keys = emitter();
    keys["particleLifespan"] = "0";
    GXParticleSystemQuad* fromList = load(keys);
    ASSERT_NE(fromList, nullptr);
    EXPECT_EQ(fromList->getEmissionRate(), 0.0f);
    fromList->unscheduleUpdate();

    GXParticleSystemQuad* system = GXParticleSystemQuad::createWithTotalParticles(4);
    ASSERT_NE(system, nullptr);
    system->setStartColor({0, 0, 0, 1});
    system->setEndColor({1, 1, 1, 0});
    system->setStartSize(4);
    system->setEndSize(8);
    system->setEndSpin(90);
    tGXParticle p{};
    // Start and end values differ for colour, size and spin, so a zero delta cannot come from
    // equal ends. The new system's life is 0 without being set.
    system->initParticle(&p);
    EXPECT_EQ(p.timeToLive, 0.0f);
    for (float d : {p.deltaColor.r, p.deltaColor.g, p.deltaColor.b, p.deltaColor.a, p.deltaSize, p.deltaRotation}) {
        EXPECT_EQ(d, 0.0f);
    }

    // Colours outside 0..1, NaN included, become bytes in range.
    p.color = {std::nanf(""), 2.0f, -1.0f, 0.5f};
    p.size = 2;
    // No particle has been updated yet, so the current index is 0 and the quad lands in slot 0.
    // Half of size 2 reaches 1 to each side of (10, 20), giving 9 on the left and 21 at the top.
    // The alpha 0.5 * 255 = 127.5 is cut to 127, not rounded.
    system->updateQuadWithParticle(&p, GXPoint(10, 20));
    const gxColor4B c = system->getQuads()[0].tl.colors;
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 127);
    EXPECT_EQ(system->getQuads()[0].bl.vertices.x, 9.0f);
    EXPECT_EQ(system->getQuads()[0].tr.vertices.y, 21.0f);

    // A turned quad: a quarter turn clockwise moves the bottom-left corner to the top left.
    p.rotation = 90;
    // The bottom-left offset (-1, -1) turns into (-1, 1), which added to (10, 20) gives (9, 21).
    // The tolerance allows for the float sine and cosine of 90 degrees.
    system->updateQuadWithParticle(&p, GXPoint(10, 20));
    EXPECT_NEAR(system->getQuads()[0].bl.vertices.x, 9.0f, 1e-5f);
    EXPECT_NEAR(system->getQuads()[0].bl.vertices.y, 21.0f, 1e-5f);
    system->unscheduleUpdate();
}

// Leaving additive mode must work out the source factor from the texture again: 1 without a
// texture, 770 with one that is not premultiplied. The test therefore goes through additive mode
// and back after setting the texture.
TEST_F(ParticleTest, BlendFunctionFollowsTheTexture) {
    GXParticleSystemQuad* system = GXParticleSystemQuad::createWithTotalParticles(4);
    ASSERT_NE(system, nullptr);
    system->setBlendAdditive(false);  // no texture
    EXPECT_EQ(system->getBlendFunc().src, 1u);
    EXPECT_EQ(system->getBlendFunc().dst, 771u);

    system->setTexture(solidTexture(4, 4));  // not premultiplied
    EXPECT_EQ(system->getBlendFunc().src, 770u);
    EXPECT_EQ(system->getBlendFunc().dst, 771u);
    EXPECT_FALSE(system->getOpacityModifyRGB());
    system->setBlendAdditive(true);
    EXPECT_TRUE(system->isBlendAdditive());
    EXPECT_EQ(system->getBlendFunc().dst, 1u);
    system->setBlendAdditive(false);
    EXPECT_FALSE(system->isBlendAdditive());
    EXPECT_EQ(system->getBlendFunc().src, 770u);
    EXPECT_EQ(system->getBlendFunc().dst, 771u);
    // Texture coordinates cover the whole texture.
    EXPECT_EQ(system->getQuads()[3].br.texCoords.u, 1.0f);
    EXPECT_EQ(system->getQuads()[3].br.texCoords.v, 1.0f);
    system->unscheduleUpdate();
}

// Growing has to enlarge the particle, quad and index storage together; the last index entries are
// checked for that. Shrinking lowers the limit only and keeps the storage, so the allocated number
// stays at 100.
TEST_F(ParticleTest, TotalGrowsAndShrinksWithoutWritingPastItsSlots) {
    GXParticleSystemQuad* system = GXParticleSystemQuad::createWithTotalParticles(2);
    ASSERT_NE(system, nullptr);
    system->setLife(10);
    system->setEmissionRate(1000);
    system->setTotalParticles(100);
    EXPECT_EQ(system->getAllocatedParticles(), 100u);
    // At 1000 a second the period is 0.001 s. The extra 0.0005 s is half a period, which keeps
    // float rounding from turning 50 particles into 49 or 51.
    system->update(0.0505f);
    EXPECT_EQ(system->getParticleCount(), 50u);
    // Each quad has six indices over four vertices. Slot 99 starts at index 594, and its fourth
    // entry is expected to name its last vertex, 399.
    EXPECT_EQ(system->getIndices()[6 * 99 + 3], 4 * 99 + 3);

    system->setTotalParticles(10);  // the 50 live particles die at the next update
    // 50 particles are still counted against a limit of 10, so the system is full and refuses
    // another.
    EXPECT_FALSE(system->addParticle());
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0u);

    system->setTotalParticles(kGXParticleMaxTotal + 1);  // refused
    EXPECT_EQ(system->getTotalParticles(), 10u);
    EXPECT_EQ(system->getAllocatedParticles(), 100u);
    system->unscheduleUpdate();
}

TEST_F(ParticleTest, BatchedSystemWritesAndDisablesItsAtlasSlots) {
    GXParticleBatchNode* batch = GXParticleBatchNode::createWithTexture(solidTexture(4, 4), 8);
    ASSERT_NE(batch, nullptr);
    GXParticleSystemQuad* system = GXParticleSystemQuad::createWithTotalParticles(4);
    ASSERT_NE(system, nullptr);
    // The system owns slots 2 to 5 of the batch's 8: its first slot is the atlas index and it has
    // four particles. In a batch it keeps no quads of its own and writes straight into the atlas.
    system->setAtlasIndex(2);
    system->setBatchNode(batch);
    EXPECT_EQ(system->getQuads(), nullptr);
    system->setPositionType(kGXPositionTypeGrouped);
    system->setPosition(30, 40);
    system->setStartSize(2);
    system->setEndSize(kGXParticleStartSizeEqualToEndSize);
    system->setLife(1);
    system->setEmissionRate(100);
    // The period is 0.01 s, so two particles come out, in slots 2 and 3. Batched vertices include
    // the emitter's position: 30 - 1 = 29 for the left edge and 40 + 1 = 41 for the top, with half
    // a size of 1.
    system->update(0.025f);  // two particles
    ASSERT_EQ(system->getParticleCount(), 2u);
    const GXQuad* quads = batch->getTextureAtlas()->getQuads();
    EXPECT_EQ(quads[2].bl.vertices.x, 29.0f);
    EXPECT_EQ(quads[3].tr.vertices.y, 41.0f);
    EXPECT_EQ(quads[1].bl.vertices.x, 0.0f);  // not this system's slot

    system->resetSystem();
    // The batch draws the atlas whether or not a slot is live, so the slots of dead particles must
    // be zeroed or their last quads would stay on screen.
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_EQ(quads[2].bl.vertices.x, 0.0f);
    EXPECT_EQ(quads[3].tr.vertices.y, 0.0f);

    system->setBatchNode(nullptr);  // own quads again, with the batch's texture
    ASSERT_NE(system->getQuads(), nullptr);
    EXPECT_EQ(system->getTexture(), batch->getTexture());
    system->unscheduleUpdate();
}

// The one slot is refilled each 0.1 s and its particle lives 0.1 s, so the system is empty at
// times while still emitting. Being empty must not be enough for removal.
TEST_F(ParticleTest, AutoRemoveLeavesTheParentOnlyOnceEmissionEndedAndTheLastParticleDied) {
    platform::ScopedManualClock clock;
    Keys keys = emitter();
    keys["maxParticles"] = "1";
    keys["particleLifespan"] = "0.1";  // one slot: between emissions the system is empty
    keys["duration"] = "1";
    GXParticleSystemQuad* system = load(keys);
    ASSERT_NE(system, nullptr);
    system->setAutoRemoveOnFinish(true);
    // Removal from the parent drops the parent's reference. This one keeps the system alive for
    // the checks after it and is given back before the last frame.
    system->retain();
    GXScene* scene = GXScene::create();
    scene->addChild(system);
    m_director->runWithScene(scene);
    m_director->mainLoop();

    bool sawEmpty = false;
    // The bound on frames makes an emitter that never stops fail the test instead of hanging it.
    // The parent is checked only while emission goes on, because the system may leave the scene in
    // the very frame that ends it.
    for (int i = 0; i < 20 && system->isActive(); ++i) {
        frame(*clock, 0.05);
        if (!system->isActive()) break;
        sawEmpty = sawEmpty || system->getParticleCount() == 0;
        EXPECT_EQ(system->getParent(), scene);
    }
    EXPECT_TRUE(sawEmpty);
    EXPECT_FALSE(system->isActive());
    for (int i = 0; i < 10 && system->getParent() != nullptr; ++i) frame(*clock, 0.05);
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    system->release();
    // Runs a frame after the last reference is gone, to show that the scheduler no longer calls
    // the system.
    frame(*clock, 0.05);
}

TEST_F(ParticleTest, SystemDrawsInOneCallWhereItEmits) {
    platform::ScopedManualClock clock;
    Keys keys = emitter();
    keys["startParticleSize"] = "32";
    keys["sourcePositionx"] = "160";
    keys["sourcePositiony"] = "240";
    GXParticleSystemQuad* system = load(keys);
    ASSERT_NE(system, nullptr);
    GXScene* scene = GXScene::create();
    scene->addChild(system);
    m_director->runWithScene(scene);
    m_director->mainLoop();

    // The counters are cleared after the first frame, so the one draw call expected below belongs
    // to the measured frame and covers both particles.
    spritetest::g_gl = spritetest::GLCalls();
    frame(*clock, 0.1);
    EXPECT_EQ(system->getParticleCount(), 2u);
    EXPECT_EQ(spritetest::g_gl.drawElements, 1);
    EXPECT_EQ(rgb(160, 240), (Rgba{255, 0, 0}));
    // Size 32 reaches 16 from the centre at (160, 240): an offset of 14 lies inside the quad and
    // 20 lies outside. Both particles sit on the same spot because the emitter gives them no
    // speed.
    EXPECT_EQ(rgb(160 + 14, 240 - 14), (Rgba{255, 0, 0}));
    EXPECT_EQ(rgb(160 + 20, 240), (Rgba{0, 0, 0}));
    EXPECT_EQ(rgb(20, 20), (Rgba{0, 0, 0}));
}

}  // namespace
