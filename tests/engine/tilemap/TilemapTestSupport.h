/*
 * Builds TMX text from the inside out. Tile numbers go through dataElement, which packs them into
 * little-endian bytes, compresses them if asked and writes them in base64; layerElement wraps that
 * text, and mapDocument takes the layers and tilesetElement's output as its body. tilesetPng
 * supplies a matching image, while testFolder and writeText put results on disk. The string
 * functions keep no state and insert names, paths and nested elements verbatim, so escaping is up
 * to the caller.
 */
#pragma once
// Shared by the tile-map tests: TMX documents, layer data in every encoding and tileset
// images, all written here into the test's own folder; the scene-graph fixture (fresh
// director, 320×480 surface, 2D projection so scene coordinates are pixels).

#include "../scene/SceneTestSupport.h"
#include "../texture/ImageFixtures.h"

#include "engine/layers_scenes/GXScene.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tilemaptest {

using Gids = std::vector<uint32_t>;
using fixtures::Bytes;

enum class Encoding { Base64, Zlib, Gzip };

inline std::string base64(const Bytes& in) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size() is unsigned: size() - 2 would wrap for inputs of zero
    // or one byte.
    for (; i + 2 < in.size(); i += 3) {
        // v stays below 2^24, so its top digit needs no mask. The bytes 1, 0, 0 give v = 0x10000
        // and the digits 0, 16, 0, 0, which is "AQAA".
        const uint32_t v = in[i] << 16 | in[i + 1] << 8 | in[i + 2];
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63]};
    }
    // One byte left over fills two digits and two pads; two bytes fill three digits and one pad.
    // An input divisible by three skips both branches.
    if (i + 1 == in.size()) {
        const uint32_t v = in[i] << 16;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const uint32_t v = in[i] << 16 | in[i + 1] << 8;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    }
    return out;
}

inline Bytes littleEndian(const Gids& gids) {
    Bytes out;
    for (uint32_t g : gids) {
        // Shifting instead of copying memory fixes the byte order on any host. 0x80000001 becomes
        // 01 00 00 80, so high bits of a GID survive.
        for (int s = 0; s < 32; s += 8) out.push_back(static_cast<unsigned char>(g >> s));
    }
    return out;
}

// windowBits 15: zlib header; 31: gzip header.
inline Bytes deflated(const Bytes& in, int windowBits) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, and a buffer of at least that size lets the
    // single Z_FINISH call below write everything. total_out then trims the excess.
    Bytes out(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A "data" element holding the GIDs.
inline std::string dataElement(const Gids& gids, Encoding encoding = Encoding::Base64) {
    // The windowBits passed below must agree with the compression attribute written beside it.
    // Line breaks and indentation surround the digits, so a parser has to skip white space.
    const Bytes raw = littleEndian(gids);
    switch (encoding) {
        case Encoding::Zlib:
            return "<data encoding=\"base64\" compression=\"zlib\">\n   " + base64(deflated(raw, 15)) + "\n  </data>";
        case Encoding::Gzip:
            return "<data encoding=\"base64\" compression=\"gzip\">\n   " + base64(deflated(raw, 31)) + "\n  </data>";
        case Encoding::Base64: break;
    }
    return "<data encoding=\"base64\">\n   " + base64(raw) + "\n  </data>";
}

// Width and height are not checked against the number of GIDs in the data. Anything in extra
// follows the height attribute directly, so it must start with a space.
inline std::string layerElement(const std::string& name, int w, int h, const std::string& data,
                                const std::string& extra = "") {
    return " <layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"" +
           extra + ">\n  " + data + "\n </layer>\n";
}

inline std::string mapDocument(const std::string& orientation, int w, int h, int tw, int th, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation +
           "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" tilewidth=\"" +
           std::to_string(tw) + "\" tileheight=\"" + std::to_string(th) + "\">\n" + body + "</map>\n";
}

inline std::string tilesetElement(int firstGid, int tw, int th, const std::string& image, int spacing = 0,
                                  int margin = 0) {
    return " <tileset name=\"ts" + std::to_string(firstGid) + "\" firstgid=\"" + std::to_string(firstGid) +
           "\" tilewidth=\"" + std::to_string(tw) + "\" tileheight=\"" + std::to_string(th) + "\" spacing=\"" +
           std::to_string(spacing) + "\" margin=\"" + std::to_string(margin) + "\">\n  <image source=\"" + image +
           "\"/>\n </tileset>\n";
}

// The tileset image of the node tests: 64×64, four 32×32 tiles. Tile 1 (top left) shows red,
// green, blue and white quadrants; tiles 2, 3 and 4 are solid yellow, magenta and cyan.
inline fixtures::Bytes tilesetPng() {
    Bytes pixels;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            unsigned char r = 0, g = 0, b = 0;
            if (x < 32 && y < 32) {
                // Row times two plus column: x = 20, y = 5 gives 1, green; x = 5, y = 20 gives 2,
                // blue.
                const int q = (y < 16 ? 0 : 2) + (x < 16 ? 0 : 1);
                const unsigned char colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
                r = colours[q][0], g = colours[q][1], b = colours[q][2];
            } else if (y < 32) {
                r = 255, g = 255;
            } else if (x < 32) {
                r = 255, b = 255;
            } else {
                g = 255, b = 255;
            }
            pixels.insert(pixels.end(), {r, g, b, 255});
        }
    }
    return fixtures::encodePng(64, 64, PNG_COLOR_TYPE_RGBA, pixels);
}

// Files of one test live in their own folder under CORVINA_HOME.
inline std::filesystem::path testFolder() {
    // Needs CORVINA_HOME set and a running test, since current_test_info() is null outside one.
    // Parameterised tests have slashes in their names, which simply become deeper folders.
    const std::filesystem::path dir = std::filesystem::path(std::getenv("CORVINA_HOME")) / "tilemap" /
                                      ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() /
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string writeText(const std::filesystem::path& path, const std::string& text) {
    fixtures::writeFile(path, Bytes(text.begin(), text.end()));
    return path.string();
}

}  // namespace tilemaptest
