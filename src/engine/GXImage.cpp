/*
 * Decodes pictures held in memory into rows of four-byte RGBA pixels without padding. A file load
 * reads the bytes and joins the memory load, which sends WebP and raw data to their own readers by
 * the given format and lets the leading bytes choose the decoder for the rest. The decoders check
 * the size before they allocate and hand back a new[] buffer on success only; adopt then makes it
 * the image's own and frees the former one. Colours are premultiplied here for PNG, GIF and BMP
 * with alpha, while libtiff does it for TIFF.
 */
#include "engine/GXImage.h"

#include "engine/platform/GXFileUtils.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

namespace gx {

namespace {

// Both sides are checked before they are multiplied, so an oversized side is refused without its
// product being looked at. A zero side is refused too, which lets the decoders divide by a row's
// length.
bool sizeAcceptable(unsigned long width, unsigned long height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<size_t>(width) * static_cast<size_t>(height) <= kMaxImagePixels;
}

// The bytes are uninitialised and the result is null when memory runs out. The size isn't checked
// here, so callers pass it through sizeAcceptable first; the buffer must be released with
// delete[].
unsigned char* allocPixels(unsigned long width, unsigned long height) {
    return new (std::nothrow) unsigned char[static_cast<size_t>(width) * static_cast<size_t>(height) * 4];
}

// Scales the colours by alpha, rounded to the nearest step; count is in pixels, not bytes. A
// colour of 200 under alpha 128 becomes (25600 + 127) / 255 = 100, and alpha 0 clears the colour.
// Running it twice over the same pixels would darken them again.
void premultiply(unsigned char* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned a = pixels[3];
        if (a == 255) continue;
        pixels[0] = static_cast<unsigned char>((pixels[0] * a + 127) / 255);
        pixels[1] = static_cast<unsigned char>((pixels[1] * a + 127) / 255);
        pixels[2] = static_cast<unsigned char>((pixels[2] * a + 127) / 255);
    }
}

// ---- PNG ----

struct PngSource {
    const unsigned char* data;
    size_t size;
    // Stays at or below size, since pngRead checks a length against the remainder before it moves
    // on; the subtraction there relies on this.
    size_t offset;
};

// libpng calls this for its input and expects exactly length bytes. When fewer remain, png_error
// doesn't return but jumps to the cleanup branch in decodePng.
void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->offset) png_error(png, "truncated");
    std::memcpy(out, src->data + src->offset, length);
    src->offset += length;
}

void pngWarning(png_structp, png_const_charp) {}

// A successful decodePng sets pixels, which the caller then owns. After a failure pixels is still
// null, though alpha may already have been written.
struct PngResult {
    unsigned char* pixels = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;
};

// Kept free of C++ objects with destructors: libpng leaves through longjmp on errors.
bool decodePng(const unsigned char* data, size_t size, PngResult* out) {
    // With no error function given, libpng's default one ends in the longjmp that the setjmp below
    // catches; warnings are dropped.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // Both pointers change after setjmp, and without volatile their values would be indeterminate
    // once longjmp comes back here. Starting at null makes the cleanup valid at whatever point the
    // error struck.
    png_bytep* volatile rows = nullptr;
    unsigned char* volatile pixels = nullptr;
    // Reached directly when info is null, in which case setjmp isn't called, and a second time
    // through longjmp on an error in the calls below.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        delete[] rows;
        delete[] pixels;
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    PngSource source{data, size, 0};
    png_set_read_fn(png, &source, pngRead);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!sizeAcceptable(width, height)) png_error(png, "size");
    const int colorType = png_get_color_type(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    out->alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;
    // The steps from here to the filler bring the colour types to four 8-bit samples a pixel. A
    // 4-bit grey picture without tRNS is widened to 8 bits, then to three equal colours, then gets
    // 255 as its fourth byte.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!out->alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Makes the transformations above take effect in info, so the row length tested next is that
    // of the converted rows.
    png_read_update_info(png, info);
    // The buffer has room for exactly four bytes a pixel, so another row length would make the
    // read write past a row's end.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "layout");
    pixels = allocPixels(width, height);
    rows = new (std::nothrow) png_bytep[height];
    if (pixels == nullptr || rows == nullptr) png_error(png, "memory");
    // The rows point into one block, so row y starts at byte y * width * 4 and the picture can be
    // passed on as a single buffer.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + static_cast<size_t>(y) * width * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    // Freed only after the last libpng call that can jump; a jump after this point would free the
    // row table a second time.
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    out->pixels = pixels;
    out->width = width;
    out->height = height;
    return true;
}

// ---- JPEG ----

struct JpegError {
    // Must stay the first member: cinfo->err points at it, and jpegErrorExit casts that pointer
    // back to the whole JpegError to reach jump.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// CMYK samples to opaque RGBA in place. Adobe's files (the usual writers of CMYK JPEG) store
// the inks inverted, 255 meaning no ink.
void cmykToRgba(unsigned char* pixels, size_t count, bool inverted) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        // All four samples are copied before any is overwritten, as the colours need the black
        // one. From here 255 means no ink: plain samples 55 and 127 become 200 and 128, and the
        // colour is (200 * 128 + 127) / 255 = 100.
        unsigned ink[4];
        for (int k = 0; k < 4; ++k) ink[k] = inverted ? pixels[k] : 255u - pixels[k];
        for (int k = 0; k < 3; ++k) pixels[k] = static_cast<unsigned char>((ink[k] * ink[3] + 127) / 255);
        pixels[3] = 255;
    }
}

// libjpeg requires that this handler doesn't return, and its default one ends the process; the
// jump turns a broken picture into a false from decodeJpeg.
void jpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void jpegOutputMessage(j_common_ptr) {}

// Writes the three outputs only on success, when the caller takes over the pixels and must free
// them with delete[].
bool decodeJpeg(const unsigned char* data, size_t size, unsigned char** outPixels, unsigned* outW, unsigned* outH) {
    jpeg_decompress_struct cinfo;
    JpegError error;
    // Fills in the whole handler table, so the two replacements have to come after it.
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegErrorExit;
    error.mgr.output_message = jpegOutputMessage;
    // Volatile because it's assigned after setjmp and read after a longjmp; null until the buffer
    // exists, which delete[] accepts.
    unsigned char* volatile pixels = nullptr;
    if (setjmp(error.jump)) {
        delete[] pixels;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Reads straight from the caller's bytes without copying them, so data has to outlive the
    // decoding.
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Refused from the header: starting a progressive picture reads all of it into memory.
    if (!sizeAcceptable(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Four-colour pictures come out as CMYK (libjpeg turns YCCK into CMYK) and are made RGB
    // below; everything else comes out as RGBA, opaque: the fourth byte is 255.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Both colour spaces give four samples a pixel, which is what lets the rows be written
    // directly into an RGBA buffer. The size and component count are checked again once
    // decompression has started.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const unsigned width = cinfo.output_width;
    const unsigned height = cinfo.output_height;
    if (!sizeAcceptable(width, height) || cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    pixels = allocPixels(width, height);
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < height) {
        JSAMPROW row = pixels + static_cast<size_t>(cinfo.output_scanline) * width * 4;
        // After an early stop the missing rows make jpeg_finish_decompress raise an error, which
        // goes to the setjmp branch and frees the pixels.
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    }
    // Has to run before the pixels are handed over, as until then a four-colour picture still
    // holds ink amounts. The Adobe marker decides which way round they are read.
    if (cmyk) cmykToRgba(pixels, static_cast<size_t>(width) * height, cinfo.saw_Adobe_marker != 0);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *outPixels = pixels;
    *outW = width;
    *outH = height;
    return true;
}

// ---- TIFF ----

struct TiffSource {
    const unsigned char* data;
    toff_t size;
    // May lie beyond size, because tiffSeek sets it without comparing the two; tiffRead deals with
    // that case.
    toff_t offset;
};

// Gives a short count near the end of the data and 0 at or past it. Testing the offset first keeps
// size - offset from wrapping.
tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<TiffSource*>(h);
    if (n <= 0 || s->offset >= s->size) return 0;
    const toff_t left = s->size - s->offset;
    const toff_t count = static_cast<toff_t>(n) < left ? static_cast<toff_t>(n) : left;
    std::memcpy(buf, s->data + s->offset, count);
    s->offset += count;
    return static_cast<tmsize_t>(count);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
// Offsets are unsigned, so a sum that would wrap is refused with -1 and the position stays where
// it was.
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<TiffSource*>(h);
    toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->offset : s->size;
    if (off > UINT64_MAX - base) return static_cast<toff_t>(-1);
    s->offset = base + off;
    return s->offset;
}
// The bytes belong to the caller, so there is nothing to release.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
// Returning 0 tells libtiff that the data can't be mapped, and the "m" in the open mode turns
// mapping off as well; the content therefore comes through tiffRead.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

bool decodeTiff(const unsigned char* data, size_t size, unsigned char** outPixels, unsigned* outW, unsigned* outH,
                bool* alpha) {
    // libtiff's handlers are global to the process, so they are silenced once, on the first call,
    // by the initialiser of a function static.
    static const bool quiet = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;
    TiffSource source{data, static_cast<toff_t>(size), 0};
    TIFF* tif =
        TIFFClientOpen("memory", "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap);
    if (tif == nullptr) return false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    // A missing tag leaves the 0 set above, and sizeAcceptable then refuses the picture.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    // Gives a count of 0 when the tag is absent. Any extra sample at all makes the picture count
    // as one with alpha.
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    bool ok = false;
    char message[1024];
    if (sizeAcceptable(width, height) && TIFFRGBAImageOK(tif, message)) {
        // libtiff packs red into the lowest byte of each 32-bit value, which on a little-endian
        // machine is the R, G, B, A order of the other decoders. The top-left orientation puts the
        // top row first.
        unsigned char* pixels = allocPixels(width, height);
        // The reader premultiplies unassociated alpha, so the pixels come out premultiplied.
        if (pixels != nullptr && TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(pixels),
                                                           ORIENTATION_TOPLEFT, 0)) {
            *outPixels = pixels;
            *outW = width;
            *outH = height;
            *alpha = extraCount > 0;
            ok = true;
        } else {
            delete[] pixels;
        }
    }
    // Reached with and without a picture; the pixels are in a buffer of their own and outlive the
    // handle.
    TIFFClose(tif);
    return ok;
}

// ---- GIF ----

struct GifSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

// Gives fewer bytes than asked for at the end of the data, which giflib takes as a read error. The
// offset never passes size, so the subtraction can't wrap.
int gifRead(GifFileType* gif, GifByteType* out, int length) {
    auto* src = static_cast<GifSource*>(gif->UserData);
    if (length <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(length), src->size - src->offset);
    std::memcpy(out, src->data + src->offset, n);
    src->offset += n;
    return static_cast<int>(n);
}

// Closes the file on whichever return decodeGif takes; a null handle from a failed open is
// skipped.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int error = 0;
        if (gif != nullptr) DGifCloseFile(gif, &error);
    }
};

// Reads the records up to the first frame's descriptor, taking the transparent colour from a
// graphics control extension before it; false when the file ends or breaks first.
bool gifSeekFirstFrame(GifFileType* gif, int* transparent) {
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return false;
        if (record == TERMINATE_RECORD_TYPE) return false;  // no frame at all
        // The first record that isn't an extension settles the result: an image descriptor is
        // read, which fills gif->Image, and anything else fails.
        if (record != EXTENSION_RECORD_TYPE) {
            return record == IMAGE_DESC_RECORD_TYPE && DGifGetImageDesc(gif) != GIF_ERROR;
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
        // The first byte of a block is its length and the content follows, hence block[0] and
        // block + 1. Of several such extensions the last valid one decides the colour.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
            GraphicsControlBlock control;
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) *transparent = control.TransparentColor;
        }
        // The remaining sub-blocks must be read up to the null that ends them, or the next record
        // type would be taken from the middle of the extension.
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
        }
    }
}

// The frame's rows into RGBA pixels of a picture `width` wide, at the frame's place.
bool gifReadFrameRows(GifFileType* gif, const ColorMapObject* colors, int transparent, unsigned char* pixels,
                      unsigned long width, GifPixelType* line) {
    const GifImageDesc& frame = gif->Image;
    // Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2, then
    // every 2nd from 1.
    static const int kStart[4] = {0, 4, 2, 1};
    // For a height of 10 the passes visit rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and
    // 9, so each row is filled once.
    static const int kStep[4] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kStart[pass] : 0;
        const int step = frame.Interlace ? kStep[pass] : 1;
        for (int y = start; y < frame.Height; y += step) {
            if (DGifGetLine(gif, line, frame.Width) == GIF_ERROR) return false;
            // Rows are spaced by the picture's width, not the frame's: at left 3, top 2 in a
            // picture 10 wide, row 0 starts at pixel 23, byte 92.
            unsigned char* out = pixels + ((static_cast<size_t>(frame.Top) + y) * width + frame.Left) * 4;
            for (int x = 0; x < frame.Width; ++x, out += 4) {
                const int index = line[x];
                // NO_TRANSPARENT_COLOR is -1 and so matches no index when the file names no
                // transparent colour.
                if (index == transparent) continue;  // stays (0, 0, 0, 0)
                if (index < colors->ColorCount) {
                    out[0] = colors->Colors[index].Red;
                    out[1] = colors->Colors[index].Green;
                    out[2] = colors->Colors[index].Blue;
                }
                out[3] = 255;  // an index past the colour table is black
            }
        }
    }
    return true;
}

// The first frame on the logical screen: pixels the frame leaves uncovered and those of its
// transparent colour are clear.
bool decodeGif(const unsigned char* data, size_t size, unsigned char** outPixels, unsigned* outW, unsigned* outH,
               bool* alpha) {
    GifSource source{data, size, 0};
    int error = 0;
    GifCloser file{DGifOpen(&source, gifRead, &error)};
    GifFileType* gif = file.gif;
    if (gif == nullptr) return false;
    int transparent = NO_TRANSPARENT_COLOR;
    if (!gifSeekFirstFrame(gif, &transparent)) return false;
    const GifImageDesc& frame = gif->Image;
    // The frame's own colour table takes precedence over the one shared by the whole file; with
    // neither the picture is refused.
    const ColorMapObject* colors = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (colors == nullptr || colors->Colors == nullptr || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 ||
        frame.Top < 0) {
        return false;
    }
    // The picture grows when the frame sticks out of the logical screen: a screen 100 wide with a
    // frame 20 wide at left 90 gives 110. This keeps the rows written by gifReadFrameRows inside
    // the buffer.
    const unsigned long width = std::max<unsigned long>(static_cast<unsigned long>(gif->SWidth),
                                                        static_cast<unsigned long>(frame.Left) + frame.Width);
    const unsigned long height = std::max<unsigned long>(static_cast<unsigned long>(gif->SHeight),
                                                         static_cast<unsigned long>(frame.Top) + frame.Height);
    if (!sizeAcceptable(width, height)) return false;
    std::unique_ptr<unsigned char[]> pixels(allocPixels(width, height));
    std::unique_ptr<GifPixelType[]> line(new (std::nothrow) GifPixelType[static_cast<size_t>(frame.Width)]);
    if (pixels == nullptr || line == nullptr) return false;
    // Needed because skipped pixels are never written and would otherwise show whatever the memory
    // held.
    std::memset(pixels.get(), 0, static_cast<size_t>(width) * height * 4);
    if (!gifReadFrameRows(gif, colors, transparent, pixels.get(), width, line.get())) return false;
    *outPixels = pixels.release();
    *outW = static_cast<unsigned>(width);
    *outH = static_cast<unsigned>(height);
    // A transparent colour, or a frame smaller than the screen, makes a picture with alpha.
    *alpha = transparent != NO_TRANSPARENT_COLOR || width != static_cast<unsigned long>(frame.Width) ||
             height != static_cast<unsigned long>(frame.Height);
    return true;
}

// ---- BMP ----

uint32_t le32(const unsigned char* p) {
    // Put together byte by byte, so p needs no alignment and the result doesn't depend on the
    // machine's byte order.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// One colour channel of a 32-bit pixel under a contiguous bit mask, scaled to 0..255.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // Mask 0x00FF0000 gives shift 16 and max 255. An empty mask returns first, because the search
    // for its lowest set bit would never end.
    explicit MaskChannel(uint32_t m) : mask(m) {
        if (mask == 0) return;
        while (((mask >> shift) & 1u) == 0) ++shift;
        max = mask >> shift;
    }
    // A run of set bits plus one shares no bit with itself: mask 0xF0 has max 15 and 15 & 16 is 0,
    // while 0x50 has max 5 and 5 & 6 is 4. A full 32-bit mask passes too, as max + 1 wraps to 0.
    bool usable() const { return mask != 0 && (max & (max + 1)) == 0; }  // contiguous bits
    unsigned char read(uint32_t pixel) const {
        if (max == 0) return 0;
        // Rounded to the nearest step: 512 in a 10-bit channel gives (130560 + 511) / 1023 = 128.
        // The product is 64-bit because a wide channel times 255 wouldn't fit in 32 bits.
        return static_cast<unsigned char>((static_cast<uint64_t>((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

constexpr size_t kBmpFileHeader = 14;
constexpr uint32_t kBmpRgb = 0;
constexpr uint32_t kBmpBitFields = 3;
constexpr uint32_t kBmpAlphaBitFields = 6;

// What a bitmap file's headers say about its pixels.
struct BmpLayout {
    uint32_t pixelOffset = 0;
    uint32_t infoSize = 0;
    unsigned long width = 0;
    unsigned long height = 0;
    bool topDown = false;
    uint16_t bits = 0;
    uint32_t compression = 0;
    uint32_t paletteCount = 0;
    bool masked = false;
    // The defaults describe a plain 32-bit pixel stored as blue, green, red and a fourth byte, so
    // such files go through the same channel reading as masked ones.
    uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
    size_t afterInfo = 0;  // where the colour table starts
};

// The file and info headers; false for a size or format this reader does not take.
bool readBmpHeader(const unsigned char* data, size_t size, BmpLayout* layout) {
    // Covers the fixed positions read below, the last of which ends 36 bytes into the info header.
    if (size < kBmpFileHeader + 40) return false;
    layout->pixelOffset = le32(data + 10);
    const unsigned char* info = data + kBmpFileHeader;
    layout->infoSize = le32(info);
    // Keeps the header inside the file, so afterInfo is at most size and later subtractions from
    // size can't wrap. Older headers shorter than 40 bytes are refused.
    if (layout->infoSize < 40 || layout->infoSize > size - kBmpFileHeader) return false;
    const auto rawWidth = static_cast<int32_t>(le32(info + 4));
    const auto rawHeight = static_cast<int32_t>(le32(info + 8));
    layout->bits = le16(info + 14);
    layout->compression = le32(info + 16);
    layout->paletteCount = le32(info + 32);
    if (rawWidth <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return false;
    // A negative height marks rows stored from the top: -100 means 100 rows, top row first.
    layout->topDown = rawHeight < 0;
    layout->width = static_cast<unsigned long>(rawWidth);
    layout->height = static_cast<unsigned long>(layout->topDown ? -static_cast<int64_t>(rawHeight) : rawHeight);
    if (!sizeAcceptable(layout->width, layout->height)) return false;
    const uint32_t compression = layout->compression;
    const uint16_t bits = layout->bits;
    layout->masked = compression == kBmpBitFields || compression == kBmpAlphaBitFields;
    layout->afterInfo = kBmpFileHeader + layout->infoSize;
    // Other depths, such as 1, 4 and 16 bits, and run-length compression are refused here.
    return (bits == 24 && compression == kBmpRgb) || (bits == 8 && compression == kBmpRgb) ||
           (bits == 32 && (compression == kBmpRgb || layout->masked));
}

// The channel masks of a masked 32-bit file. A 40-byte header is followed by the masks; longer
// ones hold them.
bool readBmpMasks(const unsigned char* data, size_t size, BmpLayout* layout) {
    const unsigned char* info = data + kBmpFileHeader;
    const size_t count = layout->compression == kBmpAlphaBitFields ? 4 : 3;
    // The same position serves both cases: right behind a 40-byte header, or inside a longer one.
    const unsigned char* at = info + 40;
    if (layout->infoSize == 40) {
        if (size - layout->afterInfo < count * 4) return false;
        layout->afterInfo += count * 4;
    } else if (layout->infoSize < 40 + count * 4) {
        return false;
    }
    // With only three masks given, the fourth keeps its 0, which means there is no alpha channel.
    for (size_t k = 0; k < count; ++k) layout->masks[k] = le32(at + 4 * k);
    // A header of 56 bytes or more has room for an alpha mask at offset 52, behind the three
    // colours.
    if (layout->infoSize >= 56 && layout->compression == kBmpBitFields) layout->masks[3] = le32(info + 52);
    return true;
}

// The colour table of an 8-bit file (BGRA entries); 0 entries in the header means 256.
bool readBmpPalette(const unsigned char* data, size_t size, BmpLayout* layout, unsigned char (*palette)[4]) {
    if (layout->paletteCount == 0) layout->paletteCount = 256;
    // The table in decodeBmp has 256 entries, so a larger count must not reach the copy below.
    // Dividing the remaining bytes by 4 avoids multiplying a number taken from the file.
    if (layout->paletteCount > 256 || (size - layout->afterInfo) / 4 < layout->paletteCount) return false;
    for (uint32_t i = 0; i < layout->paletteCount; ++i) std::memcpy(palette[i], data + layout->afterInfo + i * 4, 4);
    return true;
}

// One stored row into RGBA; notes in `anyAlphaByte` a plain 32-bit pixel whose fourth byte is not 0.
void convertBmpRow(const BmpLayout& layout, const MaskChannel* channels, const unsigned char (*palette)[4],
                   const unsigned char* in, unsigned char* out, bool* anyAlphaByte) {
    for (unsigned long x = 0; x < layout.width; ++x, out += 4) {
        if (layout.bits == 8) {
            const unsigned index = in[x];
            // An index past the stored table becomes opaque black.
            if (index < layout.paletteCount) {
                out[0] = palette[index][2];
                out[1] = palette[index][1];
                out[2] = palette[index][0];
            } else {
                out[0] = out[1] = out[2] = 0;
            }
            out[3] = 255;
        } else if (layout.bits == 24) {
            out[0] = in[x * 3 + 2];
            out[1] = in[x * 3 + 1];
            out[2] = in[x * 3];
            out[3] = 255;
        } else {
            const uint32_t px = le32(in + x * 4);
            for (int k = 0; k < 3; ++k) out[k] = channels[k].read(px);
            if (layout.masked) {
                out[3] = layout.masks[3] != 0 ? channels[3].read(px) : 255;
            } else {
                // Kept as stored for now; only after all rows does decodeBmp know whether these
                // bytes are alpha or padding.
                out[3] = in[x * 4 + 3];
                *anyAlphaByte = *anyAlphaByte || out[3] != 0;
            }
        }
    }
}

// Uncompressed Windows bitmaps: 24-bit, 32-bit (plain or with channel masks) and 8-bit with a
// colour table, bottom-up or top-down. A 32-bit file counts as having alpha when its header
// gives an alpha mask, or, without masks, when any fourth byte is not 0.
bool decodeBmp(const unsigned char* data, size_t size, unsigned char** outPixels, unsigned* outW, unsigned* outH,
               bool* alpha) {
    BmpLayout layout;
    if (!readBmpHeader(data, size, &layout)) return false;
    if (layout.masked && !readBmpMasks(data, size, &layout)) return false;
    const uint32_t* masks = layout.masks;
    // Built only after readBmpMasks, which may replace the default masks.
    const MaskChannel channels[4] = {MaskChannel(masks[0]), MaskChannel(masks[1]), MaskChannel(masks[2]),
                                     MaskChannel(masks[3])};
    if (layout.masked) {
        // The three colours need a non-empty, contiguous mask; an alpha mask may be absent but not
        // broken up.
        for (int k = 0; k < 3; ++k) {
            if (!channels[k].usable()) return false;
        }
        if (masks[3] != 0 && !channels[3].usable()) return false;
    }
    unsigned char palette[256][4] = {};
    if (layout.bits == 8 && !readBmpPalette(data, size, &layout, palette)) return false;

    const unsigned long width = layout.width;
    const unsigned long height = layout.height;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 120 bits, and (120 + 31)
    // / 32 * 4 gives 16 bytes for 15 used.
    const size_t stride = (static_cast<size_t>(layout.bits) * width + 31) / 32 * 4;
    // Makes sure all rows lie inside the data before one is read. The offset is tested first so
    // that the subtraction can't wrap, and dividing avoids an overflowing stride * height.
    if (layout.pixelOffset > size || (size - layout.pixelOffset) / stride < height) return false;
    std::unique_ptr<unsigned char[]> pixels(allocPixels(width, height));
    if (pixels == nullptr) return false;
    bool anyAlphaByte = false;
    for (unsigned long y = 0; y < height; ++y) {
        // Turns bottom-up files over: with 4 rows, output row 0 comes from stored row 3.
        const unsigned char* in = data + layout.pixelOffset + (layout.topDown ? y : height - 1 - y) * stride;
        convertBmpRow(layout, channels, palette, in, pixels.get() + y * width * 4, &anyAlphaByte);
    }
    bool hasAlpha = layout.bits == 32 && layout.masked && masks[3] != 0;
    if (layout.bits == 32 && !layout.masked) {
        if (anyAlphaByte) {
            hasAlpha = true;
        } else {
            // Fourth bytes that are all 0 are taken as padding. Left as they are, they would make
            // the whole picture transparent.
            for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) pixels[i * 4 + 3] = 255;
        }
    }
    *outPixels = pixels.release();
    *outW = static_cast<unsigned>(width);
    *outH = static_cast<unsigned>(height);
    *alpha = hasAlpha;
    return true;
}

}  // namespace

GXImage::~GXImage() { delete[] m_pData; }

// Takes ownership of pixels, which must come from new[]. It runs only after a decode has
// succeeded, so a failed load leaves the former picture in place. Alpha is set even for opaque
// pictures, as their pixels have a fourth byte as well; only the premultiplied flag differs. The
// constant true lets callers return the call directly.
bool GXImage::adopt(unsigned char* pixels, unsigned int width, unsigned int height, bool premultiplied) {
    delete[] m_pData;
    m_pData = pixels;
    m_nWidth = static_cast<unsigned short>(width);
    m_nHeight = static_cast<unsigned short>(height);
    m_nBitsPerComponent = 8;
    m_bHasAlpha = true;
    m_bPreMulti = premultiplied;
    return true;
}

bool GXImage::initWithImageFile(const char* path, GXImageFormat format) {
    if (path == nullptr) return false;
    GXFileUtils* utils = GXFileUtils::sharedFileUtils();
    const std::string fullPath = utils->fullPathForFilename(path);
    unsigned long size = 0;
    unsigned char* data = utils->getFileData(fullPath.c_str(), "rb", &size);
    if (data == nullptr) return false;
    // The sizes of 0 matter only for raw data, which is therefore refused when it comes from a
    // file. The decoded pixels are a separate buffer, so the file's bytes can be freed straight
    // after.
    const bool ok = size > 0 && initWithImageData(data, size, format, 0, 0, 8);
    delete[] data;
    return ok;
}

// Only the WebP and raw formats are taken at their word; for any other value the content decides,
// so a PNG declared as another such format still loads.
bool GXImage::initWithImageData(const void* data, size_t dataLen, GXImageFormat format, int width, int height,
                                int bitsPerComponent) {
    if (data == nullptr || dataLen < 1) return false;
    if (format == kFmtWebp) return initWithWebpData(data, dataLen);
    if (format == kFmtRawData) return initWithRawData(data, dataLen, width, height, bitsPerComponent);
    return initWithDecoder(static_cast<const unsigned char*>(data), dataLen);
}

bool GXImage::initWithDecoder(const unsigned char* data, size_t size) {
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        PngResult result;
        if (!decodePng(data, size, &result)) return false;
        // Has to come before adopt, which records the pixels as premultiplied. An opaque picture
        // skips the pass, since alpha 255 would change nothing.
        if (result.alpha) premultiply(result.pixels, static_cast<size_t>(result.width) * result.height);
        return adopt(result.pixels, result.width, result.height, result.alpha);
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        unsigned char* pixels = nullptr;
        unsigned width = 0;
        unsigned height = 0;
        if (!decodeJpeg(data, size, &pixels, &width, &height)) return false;
        return adopt(pixels, width, height, false);
    }
    // The two byte orders of TIFF: "II" for little-endian files, "MM" for big-endian ones.
    if (size >= 4 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0)) {
        unsigned char* pixels = nullptr;
        unsigned width = 0;
        unsigned height = 0;
        bool alpha = false;
        if (!decodeTiff(data, size, &pixels, &width, &height, &alpha)) return false;
        // No premultiply call here, because the pixels come out of decodeTiff already multiplied.
        return adopt(pixels, width, height, alpha);
    }
    const bool gif = size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
    const bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
    // Both decoders give colours not yet multiplied by alpha and share one signature, so one
    // branch serves them.
    if (gif || bmp) {
        unsigned char* pixels = nullptr;
        unsigned width = 0;
        unsigned height = 0;
        bool alpha = false;
        if (!(gif ? decodeGif(data, size, &pixels, &width, &height, &alpha)
                  : decodeBmp(data, size, &pixels, &width, &height, &alpha))) {
            return false;
        }
        if (alpha) premultiply(pixels, static_cast<size_t>(width) * height);
        return adopt(pixels, width, height, alpha);
    }
    platform::logf("GXImage: {} bytes of data in no known image format", size);
    return false;
}

// Copies width * height * 4 bytes whatever bitsPerComponent says, and ignores bytes beyond that.
// The premultiplied flag keeps its former value, as this path doesn't go through adopt.
bool GXImage::initWithRawData(const void* data, size_t dataLen, int width, int height, int bitsPerComponent) {
    if (data == nullptr || width <= 0 || height <= 0) return false;
    if (static_cast<unsigned>(width) > kMaxImageSide || static_cast<unsigned>(height) > kMaxImageSide) return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (dataLen < bytes) return false;
    auto* pixels = new (std::nothrow) unsigned char[bytes];
    if (pixels == nullptr) return false;
    std::memcpy(pixels, data, bytes);
    // The old buffer goes only after the copy is complete, so a failure above leaves the image as
    // it was.
    delete[] m_pData;
    m_pData = pixels;
    m_nWidth = static_cast<unsigned short>(width);
    m_nHeight = static_cast<unsigned short>(height);
    m_nBitsPerComponent = bitsPerComponent;
    m_bHasAlpha = true;
    return true;
}

bool GXImage::initWithWebpData(const void* data, size_t dataLen) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    // Reads only the header, so an unacceptable size is refused before memory is taken for the
    // pixels.
    if (WebPGetFeatures(static_cast<const uint8_t*>(data), dataLen, &config.input) != VP8_STATUS_OK) return false;
    const int width = config.input.width;
    const int height = config.input.height;
    if (width <= 0 || height <= 0 ||
        !sizeAcceptable(static_cast<unsigned long>(width), static_cast<unsigned long>(height))) {
        return false;
    }
    config.output.colorspace = MODE_RGBA;
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t bytes = stride * static_cast<size_t>(height);
    auto* pixels = new (std::nothrow) unsigned char[bytes];
    if (pixels == nullptr) return false;
    // The decoder writes directly into this buffer. As it is marked external, WebPFreeDecBuffer
    // leaves it alone, which is why the failure branch deletes it itself and the success path can
    // still pass it to adopt.
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = bytes;
    config.output.is_external_memory = 1;
    if (WebPDecode(static_cast<const uint8_t*>(data), dataLen, &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        delete[] pixels;
        return false;
    }
    WebPFreeDecBuffer(&config.output);
    // MODE_RGBA delivers colours not multiplied by alpha, and they are adopted that way, with the
    // premultiplied flag off.
    return adopt(pixels, static_cast<unsigned>(width), static_cast<unsigned>(height), false);
}

}  // namespace gx
