/*
 * Builds small image files in memory, so that tests can feed decoders known pixels without stored
 * samples. PNG, JPEG, GIF, TIFF and WebP go through encoder libraries, while BMP and PVR headers
 * are written field by field with put32() into a buffer sized beforehand. The results are plain
 * byte vectors, which writeFile() can put on disk and gzipped() or gxz() can wrap in a compressed
 * container. The encoders do not check library results, so callers must pass consistent sizes and
 * pixel counts.
 */
#pragma once
// Image and PVR fixtures made by the test code with the libraries' own encoders.

#include "support/JpegBytes.h"

#include <cstddef>
#include <cstdio>

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

using Bytes = std::vector<unsigned char>;

// Creates the parent directories first, as opening a stream does not. The stream is a temporary,
// so the file is flushed and closed when the statement ends.
inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stores v lowest byte first, whatever the host's byte order: 108 becomes 6C 00 00 00. It
// overwrites and does not grow b, so at + 4 must not pass the end.
inline void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// colorType: PNG_COLOR_TYPE_RGBA (4 bytes a pixel), PNG_COLOR_TYPE_RGB (3), or
// PNG_COLOR_TYPE_PALETTE (1 index a pixel, palette and tRNS given).
inline Bytes encodePng(int width, int height, int colorType, const Bytes& pixels,
                       const std::vector<png_color>& palette = {}, const Bytes& trns = {}) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Sends libpng's output to a callback that appends to out, so no file is needed. out has to
    // outlive the write calls, since png holds its address.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info(), which writes those chunks
    // ahead of the pixel data.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    }
    png_write_info(png, info);
    // Bytes per pixel, which also give the row start: row 2 of a 5 pixel wide RGB image begins at
    // 2 * 5 * 3 = 30. pixels must hold width * height * channels bytes.
    const int channels = colorType == PNG_COLOR_TYPE_RGBA ? 4 : colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * width * channels));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// 16×16 RGBA in quadrants: red, green, blue opaque and (200, 100, 50) at alpha 128.
inline Bytes quadrantPng() {
    Bytes px(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &px[(static_cast<size_t>(y) * 16 + x) * 4];
            // Numbers the quadrants row by row from the top left: x = 12, y = 3 gives 0 + 1 = 1,
            // green, and x = 12, y = 12 gives 3, the translucent one.
            const int q = (y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0);
            const unsigned char colors[4][4] = {
                {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {200, 100, 50, 128}};
            std::memcpy(p, colors[q], 4);
        }
    }
    return encodePng(16, 16, PNG_COLOR_TYPE_RGBA, px);
}

using testsupport::encodeJpegOfRow;

inline Bytes encodeJpeg(int width, int height) {
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3, 0);
    // Sets the first of the three samples and leaves the others 0, which makes a row of (220, 0,
    // 0).
    for (int x = 0; x < width; ++x) row[static_cast<size_t>(x) * 3] = 220;
    return encodeJpegOfRow(width, height, 3, JCS_RGB, 95, std::move(row));
}

// Four-colour JPEG of one colour given as the four stored samples. With the Adobe marker
// (libjpeg writes it for CMYK and YCCK) readers take the samples as inverted inks.
inline Bytes encodeCmykJpeg(int width, int height, const std::array<unsigned char, 4>& samples, bool ycck,
                            bool adobeMarker) {
    std::vector<unsigned char> row;
    for (int x = 0; x < width; ++x) row.insert(row.end(), samples.begin(), samples.end());
    return encodeJpegOfRow(width, height, 4, JCS_CMYK, 100, std::move(row), [&](jpeg_compress_struct& cinfo) {
        // The order matters: jpeg_set_colorspace() sets the Adobe marker flag itself for these two
        // colour spaces, so the caller's choice has to be written after it.
        jpeg_set_colorspace(&cinfo, ycck ? JCS_YCCK : JCS_CMYK);
        cinfo.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    });
}

// One image of a GIF, placed at (left, top) on the screen. indices needs width * height entries
// and stays in display order even when interlaced is set; encodeGif() does the reordering.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Bytes indices;         // rows top to bottom
    int transparent = -1;  // colour index, or -1
    bool interlaced = false;
};

// A GIF89a with a global colour table (a power of two of entries) and the given frames.
inline Bytes encodeGif(int screenWidth, int screenHeight, const std::vector<GifColorType>& colors,
                       const std::vector<GifFrame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            auto* o = static_cast<Bytes*>(g->UserData);
            o->insert(o->end(), data, data + n);
            return n;
        },
        &error);
    // Comes before the screen descriptor, because that call writes the file header with the
    // version in it.
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
    for (const GifFrame& frame : frames) {
        // The graphics control block applies to the image that follows it, so it goes out before
        // the image descriptor. Without a transparent index no block is written.
        if (frame.transparent >= 0) {
            GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, frame.transparent};
            GifByteType extension[4];
            const size_t n = EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), extension);
        }
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, nullptr);
        std::vector<int> order;
        // The flag in the descriptor merely announces interlacing; EGifPutLine() stores rows as
        // they arrive, so they must be sent in pass order. For height 8 that is 0, then 4, then 2
        // and 6, then 1, 3, 5 and 7.
        if (frame.interlaced) {
            for (int pass = 0; pass < 4; ++pass) {
                const int starts[4] = {0, 4, 2, 1};
                const int steps[4] = {8, 8, 4, 2};
                for (int y = starts[pass]; y < frame.height; y += steps[pass]) order.push_back(y);
            }
        } else {
            for (int y = 0; y < frame.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            EGifPutLine(gif, const_cast<GifPixelType*>(frame.indices.data() + static_cast<size_t>(y) * frame.width),
                        frame.width);
        }
    }
    // Closing writes the end of the GIF into out, so it has to happen before out is returned.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

enum class BmpKind { Rgb24, Rgb32, Masked32, Palette8 };

// A Windows bitmap written field by field. `pixels` are RGBA, top row first (for Palette8:
// one index a pixel and `palette` RGB entries). Rgb32 puts the alpha in the fourth byte;
// Masked32 writes a 108-byte header with channel masks, alpha included. Rows are stored
// bottom-up unless `topDown`.
inline Bytes encodeBmp(BmpKind kind, int width, int height, const Bytes& pixels, bool topDown = false,
                       const std::vector<std::array<unsigned char, 3>>& palette = {}) {
    const int bits = kind == BmpKind::Rgb24 ? 24 : kind == BmpKind::Palette8 ? 8 : 32;
    const uint32_t infoSize = kind == BmpKind::Masked32 ? 108 : 40;
    // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits give (72 + 31) / 32 * 4 =
    // 12, so 9 bytes of colour and 3 of padding. The padding stays 0 from the buffer's initial
    // fill.
    const size_t stride = (static_cast<size_t>(bits) * width + 31) / 32 * 4;
    const size_t paletteBytes = kind == BmpKind::Palette8 ? palette.size() * 4 : 0;
    // Pixels follow the 14-byte file header, the info header and the palette at 4 bytes an entry:
    // with two palette entries that is 14 + 40 + 8 = 62.
    const size_t offset = 14 + infoSize + paletteBytes;
    Bytes b(offset + stride * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, static_cast<uint32_t>(offset));
    put32(b, 14, infoSize);
    put32(b, 18, static_cast<uint32_t>(width));
    // A negative height marks rows stored top-down. The cast keeps its two's complement form, so
    // -4 is written as FC FF FF FF.
    put32(b, 22, static_cast<uint32_t>(topDown ? -height : height));
    // The plane and bit counts are 16-bit fields; their values fit the low byte, and the high byte
    // is already 0.
    b[26] = 1;
    b[28] = static_cast<unsigned char>(bits);
    // Value 3 tells readers to take the channels from the masks written below; 0 means plain
    // uncompressed pixels.
    put32(b, 30, kind == BmpKind::Masked32 ? 3 : 0);
    put32(b, 34, static_cast<uint32_t>(stride * height));
    put32(b, 46, static_cast<uint32_t>(palette.size()));
    if (kind == BmpKind::Masked32) {
        // Red, green, blue and alpha masks; the pixel is read as a little-endian word.
        put32(b, 54, 0x000000FFu);
        put32(b, 58, 0x0000FF00u);
        put32(b, 62, 0x00FF0000u);
        put32(b, 66, 0xFF000000u);
        put32(b, 70, 0x73524742u);  // "sRGB"
    }
    // Entries are stored blue, green, red and a zero byte. Room for them is reserved for Palette8
    // alone, so palette must be empty for the other kinds.
    for (size_t i = 0; i < palette.size(); ++i) {
        b[14 + infoSize + i * 4] = palette[i][2];
        b[14 + infoSize + i * 4 + 1] = palette[i][1];
        b[14 + infoSize + i * 4 + 2] = palette[i][0];
    }
    for (int y = 0; y < height; ++y) {
        // Picks the stored row for picture row y. Bottom-up with height 4, the top row y = 0 lands
        // in stored row 3, the last in the file.
        unsigned char* row = b.data() + offset + static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (kind == BmpKind::Palette8) {
                row[x] = pixels[i];
                continue;
            }
            const unsigned char* p = &pixels[i * 4];
            if (kind == BmpKind::Masked32) {
                std::memcpy(row + x * 4, p, 4);  // R, G, B, A under the masks above
            } else {
                // Without masks the byte order is blue, green, red, the reverse of the RGBA input.
                // The step is 3 or 4 bytes, depending on bits.
                unsigned char* q = row + x * (bits / 8);
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                if (bits == 32) q[3] = p[3];
            }
        }
    }
    return b;
}

// A 4×4 RGBA TIFF with unassociated alpha 128 and colour (200, 0, 0).
inline Bytes encodeTiff(const std::filesystem::path& scratch) {
    // Goes through a file on disk, which is read back at the end and left in place; an existing
    // file at scratch is overwritten.
    TIFF* tif = TIFFOpen(scratch.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 4);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Declares what the fourth sample means. RGB accounts for three of the four, and this tag says
    // that the extra one is alpha not multiplied into the colour.
    const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
    unsigned char row[16];
    for (int x = 0; x < 4; ++x) {
        row[x * 4] = 200;
        row[x * 4 + 1] = 0;
        row[x * 4 + 2] = 0;
        row[x * 4 + 3] = 128;
    }
    for (uint32_t y = 0; y < 4; ++y) TIFFWriteScanline(tif, row, y, 0);
    // Closing flushes the strip and writes the directory, so the file is complete before it is
    // opened for reading.
    TIFFClose(tif);
    std::ifstream in(scratch, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Makes a 4×4 picture of (0, 180, 0), with alpha 64 or fully opaque. Lossless encoding keeps these
// values exact, so a test can compare them without a tolerance.
inline Bytes encodeWebp(bool alpha) {
    Bytes px(4 * 4 * 4, 0);
    for (size_t i = 0; i < 16; ++i) {
        px[i * 4 + 1] = 180;
        px[i * 4 + 3] = alpha ? 64 : 255;
    }
    uint8_t* out = nullptr;
    Bytes rgb;
    // The encoder without alpha takes packed RGB, so the fourth byte is dropped and the stride
    // falls from 4 * 4 = 16 to 4 * 3 = 12.
    for (size_t i = 0; i < 16; ++i) rgb.insert(rgb.end(), {px[i * 4], px[i * 4 + 1], px[i * 4 + 2]});
    size_t n =
        alpha ? WebPEncodeLosslessRGBA(px.data(), 4, 4, 16, &out) : WebPEncodeLosslessRGB(rgb.data(), 4, 4, 12, &out);
    Bytes bytes(out, out + n);
    // The library allocated this buffer, so it is handed back to the library's own free function
    // once the bytes are copied.
    WebPFree(out);
    return bytes;
}

// A version 2 file: header and `dataLength` (declared) with `actual` payload bytes.
inline Bytes pvrV2(uint32_t width, uint32_t height, uint32_t type, uint32_t dataLength, size_t actual,
                   uint32_t alphaMask = 0xFF000000u) {
    // Fills everything with the payload byte and then clears the 52-byte header. dataLength goes
    // into the header unchecked against actual, so a file can declare 64 bytes and carry 10.
    Bytes b(52 + actual, 0x7F);
    std::fill(b.begin(), b.begin() + 52, 0);
    put32(b, 0, 52);
    // Height comes before width here, the opposite of the parameter order; pvrV3() does the same.
    put32(b, 4, height);
    put32(b, 8, width);
    put32(b, 16, type);
    put32(b, 20, dataLength);
    put32(b, 40, alphaMask);
    put32(b, 44, 0x21525650u);
    return b;
}

// A version 3 file with `metadata` bytes of metadata and `actual` payload bytes.
inline Bytes pvrV3(uint32_t width, uint32_t height, uint64_t format, uint32_t levels, uint32_t metadata, size_t actual,
                   uint32_t flags = 0) {
    // metadata is both declared in the header and present as that many filler bytes before the
    // payload. levels is declared only, so the caller has to choose actual to match it, or not.
    Bytes b(52 + metadata + actual, 0x3C);
    std::fill(b.begin(), b.begin() + 52, 0);
    put32(b, 0, 0x03525650u);
    put32(b, 4, flags);
    // The 64-bit format is stored as two words, low half first. For kV3RGBA8888 offset 8 gets
    // 0x61626772 and offset 12 gets 0x08080808.
    put32(b, 8, static_cast<uint32_t>(format));
    put32(b, 12, static_cast<uint32_t>(format >> 32));
    put32(b, 24, height);
    put32(b, 28, width);
    put32(b, 44, levels);
    put32(b, 48, metadata);
    return b;
}

constexpr uint64_t kV3RGBA8888 = 0x0808080861626772ull;

inline Bytes gzipped(const Bytes& in) {
    // The single deflate() call below has to finish in one go, so the buffer takes the worst case;
    // the extra 64 bytes leave room for the gzip wrapper, which is larger than zlib's.
    Bytes out(compressBound(static_cast<uLong>(in.size())) + 64);
    z_stream zs{};
    // Adding 16 to the window bits of 15 asks zlib for a gzip header and trailer instead of its
    // own.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the buffer to the bytes really produced, so no zero padding follows the gzip trailer.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// "GXZ!" version 2, compression 0, big-endian length at 12, zlib body.
inline Bytes gxz(const Bytes& in) {
    // n goes in as the capacity of body and comes back from compress() as the compressed size; the
    // insert at the end copies that many bytes and leaves the unused tail behind.
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    Bytes body(n);
    compress(body.data(), &n, in.data(), static_cast<uLong>(in.size()));
    Bytes out = {'G', 'X', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    // The length is that of the uncompressed input, which tells a reader how much to allocate. An
    // input of 300 bytes is written as 0, 0, 1, 44.
    const auto len = static_cast<uint32_t>(in.size());
    out.push_back(static_cast<unsigned char>(len >> 24));
    out.push_back(static_cast<unsigned char>(len >> 16));
    out.push_back(static_cast<unsigned char>(len >> 8));
    out.push_back(static_cast<unsigned char>(len));
    out.insert(out.end(), body.begin(), body.begin() + static_cast<long>(n));
    return out;
}

}  // namespace fixtures
