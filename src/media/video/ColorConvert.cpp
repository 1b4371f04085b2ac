#include "media/video/ColorConvert.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Pixels handled per pass of the inner loops; the per-pixel chroma terms of one pass live
// on the stack, so a conversion allocates nothing.
constexpr int kChunk = 256;

// Chroma of a picture without a chroma plane (one pixel wide or high): grey.
constexpr std::array<uint8_t, kChunk / 2> kNeutral = [] {
    std::array<uint8_t, kChunk / 2> a{};
    a.fill(128);
    return a;
}();

inline uint8_t clampToByte(int16_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One output row of nCount pixels from its luma row and the per-pixel chroma terms.
// All sums are taken in 16 bits and wrap there, as 16-bit vector lanes do. The colours are
// computed into three planes first and interleaved afterwards: both loops vectorise.
inline void convertRow(const uint8_t* __restrict pY, const int16_t* __restrict pRV, const int16_t* __restrict pGUV,
                       const int16_t* __restrict pBU, int nCount, uint8_t* __restrict pOut) {
    alignas(32) uint8_t aR[kChunk];
    alignas(32) uint8_t aG[kChunk];
    alignas(32) uint8_t aB[kChunk];
    for (int x = 0; x < nCount; ++x) {
        int16_t y = static_cast<int16_t>(pY[x] - 16);
        y = static_cast<int16_t>((y < 0 ? 0 : y) * 74);
        aR[x] = clampToByte(static_cast<int16_t>(static_cast<int16_t>(y + pRV[x]) >> 6));
        aG[x] = clampToByte(static_cast<int16_t>(static_cast<int16_t>(y + pGUV[x]) >> 6));
        aB[x] = clampToByte(static_cast<int16_t>(static_cast<int16_t>(y + pBU[x]) >> 6));
    }
    for (int x = 0; x < nCount; ++x) {
        pOut[3 * x] = aR[x];
        pOut[3 * x + 1] = aG[x];
        pOut[3 * x + 2] = aB[x];
    }
}

// Chroma terms for nPairs chroma samples, each spread over its two pixels.
inline void chromaTerms(const uint8_t* __restrict pU, const uint8_t* __restrict pV, int nPairs, int16_t* __restrict pRV,
                        int16_t* __restrict pGUV, int16_t* __restrict pBU) {
    for (int i = 0; i < nPairs; ++i) {
        const int16_t u = static_cast<int16_t>(pU[i] - 128);
        const int16_t v = static_cast<int16_t>(pV[i] - 128);
        const int16_t rv = static_cast<int16_t>(102 * v);
        const int16_t guv = static_cast<int16_t>(-52 * v - 25 * u);
        const int16_t bu = static_cast<int16_t>(129 * u);
        pRV[2 * i] = rv;
        pRV[2 * i + 1] = rv;
        pGUV[2 * i] = guv;
        pGUV[2 * i + 1] = guv;
        pBU[2 * i] = bu;
        pBU[2 * i + 1] = bu;
    }
}

}  // namespace

// Thirty-two pixels at a time with AVX2, then sixteen with SSSE3: the same 16-bit
// arithmetic in vector lanes (products and sums wrap as the scalar code's do; the pack
// clamps to 0..255), then byte shuffles interleave R, G and B. The scalar loops take the
// last columns and machines without these instructions, and produce the same bytes.
#if defined(__x86_64__) || defined(__i386__)
#define CORVINA_SSSE3 1
#include <immintrin.h>
#endif

namespace {

#ifdef CORVINA_SSSE3

#define CORVINA_TARGET_SSSE3 __attribute__((target("ssse3")))

// Byte shuffles that interleave three colours of sixteen pixels into 48 bytes: for byte k
// of 16-byte lane j (byte n = 16 j + k of the output, pixel n / 3, colour n % 3), the mask
// of colour c takes input byte n / 3 when n % 3 is c and writes 0 otherwise (-128).
using LaneMask = std::array<int8_t, 16>;
constexpr auto kLaneMasks = [] {
    std::array<std::array<LaneMask, 3>, 3> masks{};
    for (int j = 0; j < 3; ++j) {
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 16; ++k) {
                const int n = 16 * j + k;
                masks[j][c][k] = n % 3 == c ? static_cast<int8_t>(n / 3) : static_cast<int8_t>(-128);
            }
        }
    }
    return masks;
}();

// Chroma terms of eight chroma samples, each lane duplicated for its two pixels: terms[0]
// covers pixels 0..7 of the sixteen, terms[1] pixels 8..15.
struct ChromaTerms16 {
    __m128i rv[2], guv[2], bu[2];
};

CORVINA_TARGET_SSSE3 inline ChromaTerms16 chromaTerms16(const uint8_t* pU, const uint8_t* pV) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i u =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pU)), zero), bias);
    const __m128i v =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pV)), zero), bias);
    const __m128i rv = _mm_mullo_epi16(v, _mm_set1_epi16(102));
    const __m128i guv = _mm_sub_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(-52)), _mm_mullo_epi16(u, _mm_set1_epi16(25)));
    const __m128i bu = _mm_mullo_epi16(u, _mm_set1_epi16(129));
    ChromaTerms16 t;
    t.rv[0] = _mm_unpacklo_epi16(rv, rv);
    t.rv[1] = _mm_unpackhi_epi16(rv, rv);
    t.guv[0] = _mm_unpacklo_epi16(guv, guv);
    t.guv[1] = _mm_unpackhi_epi16(guv, guv);
    t.bu[0] = _mm_unpacklo_epi16(bu, bu);
    t.bu[1] = _mm_unpackhi_epi16(bu, bu);
    return t;
}

// One colour of sixteen pixels: (y + term) >> 6 per lane, clamped into bytes.
CORVINA_TARGET_SSSE3 inline __m128i colour16(__m128i yLo, __m128i yHi, const __m128i term[2]) {
    return _mm_packus_epi16(_mm_srai_epi16(_mm_add_epi16(yLo, term[0]), 6),
                            _mm_srai_epi16(_mm_add_epi16(yHi, term[1]), 6));
}

// Interleaves sixteen R, G and B bytes into 48 bytes R, G, B, R, G, B, ...
CORVINA_TARGET_SSSE3 inline void storeRGB16(__m128i r, __m128i g, __m128i b, uint8_t* pOut) {
    const auto mask = [](int j, int c) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneMasks[j][c].data()));
    };
    for (int j = 0; j < 3; ++j) {
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(r, mask(j, 0)), _mm_shuffle_epi8(g, mask(j, 1))),
                                         _mm_shuffle_epi8(b, mask(j, 2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 16 * j), out);
    }
}

// Sixteen pixels of one row from their luma and the chroma terms they share.
CORVINA_TARGET_SSSE3 inline void convertRow16(const uint8_t* pY, const ChromaTerms16& t, uint8_t* pOut) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k74 = _mm_set1_epi16(74);
    // Y - 16 clamped at 0, in bytes, then widened and scaled.
    const __m128i y = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pY)), _mm_set1_epi8(16));
    const __m128i yLo = _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), k74);
    const __m128i yHi = _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), k74);
    storeRGB16(colour16(yLo, yHi, t.rv), colour16(yLo, yHi, t.guv), colour16(yLo, yHi, t.bu), pOut);
}

// The first `return value` columns of a pair of rows (the second row may be absent), in
// steps of sixteen.
CORVINA_TARGET_SSSE3 int convertRowPairSSSE3(const uint8_t* pY0, const uint8_t* pY1, const uint8_t* pU,
                                             const uint8_t* pV, int nWidth, uint8_t* pOut0, uint8_t* pOut1) {
    int x = 0;
    for (; x + 16 <= nWidth; x += 16) {
        const ChromaTerms16 t = chromaTerms16(pU + x / 2, pV + x / 2);
        convertRow16(pY0 + x, t, pOut0 + 3 * x);
        if (pY1 != nullptr) convertRow16(pY1 + x, t, pOut1 + 3 * x);
    }
    return x;
}

#define CORVINA_TARGET_AVX2 __attribute__((target("avx2")))

// The same for thirty-two pixels in 256-bit registers. The byte-to-word unpacks work inside
// each 128-bit half, so the low words hold pixels 0..7 and 16..23 and the high words 8..15
// and 24..31; the chroma terms are laid out alike, and the pack puts the pixels back in
// order.
struct ChromaTerms32 {
    __m256i rv[2], guv[2], bu[2];
};

CORVINA_TARGET_AVX2 inline ChromaTerms32 chromaTerms32(const uint8_t* pU, const uint8_t* pV) {
    const __m256i bias = _mm256_set1_epi16(128);
    const __m256i u =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pU))), bias);
    const __m256i v =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pV))), bias);
    const __m256i rv = _mm256_mullo_epi16(v, _mm256_set1_epi16(102));
    const __m256i guv =
        _mm256_sub_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(-52)), _mm256_mullo_epi16(u, _mm256_set1_epi16(25)));
    const __m256i bu = _mm256_mullo_epi16(u, _mm256_set1_epi16(129));
    ChromaTerms32 t;
    t.rv[0] = _mm256_unpacklo_epi16(rv, rv);
    t.rv[1] = _mm256_unpackhi_epi16(rv, rv);
    t.guv[0] = _mm256_unpacklo_epi16(guv, guv);
    t.guv[1] = _mm256_unpackhi_epi16(guv, guv);
    t.bu[0] = _mm256_unpacklo_epi16(bu, bu);
    t.bu[1] = _mm256_unpackhi_epi16(bu, bu);
    return t;
}

CORVINA_TARGET_AVX2 inline __m256i colour32(__m256i yLo, __m256i yHi, const __m256i term[2]) {
    return _mm256_packus_epi16(_mm256_srai_epi16(_mm256_add_epi16(yLo, term[0]), 6),
                               _mm256_srai_epi16(_mm256_add_epi16(yHi, term[1]), 6));
}

// 96 output bytes are six 16-byte lanes: lanes 0..2 take pixels 0..15, lanes 3..5 pixels
// 16..31. Each colour is spread so that every lane of an output register holds the pixels
// its bytes need, then shuffled inside the lanes with the 128-bit masks.
CORVINA_TARGET_AVX2 inline void storeRGB32(__m256i r, __m256i g, __m256i b, uint8_t* pOut) {
    // Output lanes 3..5 use the masks of lanes 0..2: their pixels start at 16.
    constexpr int kLanes[3][2] = {{0, 1}, {2, 0}, {1, 2}};
    const __m256i colours[3] = {r, g, b};
    for (int j = 0; j < 3; ++j) {
        __m256i out = _mm256_setzero_si256();
        for (int c = 0; c < 3; ++c) {
            const __m256i x = colours[c];
            // Register 0: pixels 0..15 in both lanes; 1: as loaded; 2: pixels 16..31 in both.
            const __m256i spread = j == 0   ? _mm256_permute2x128_si256(x, x, 0x00)
                                   : j == 1 ? x
                                            : _mm256_permute2x128_si256(x, x, 0x11);
            const __m256i mask = _mm256_setr_m128i(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneMasks[kLanes[j][0]][c].data())),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneMasks[kLanes[j][1]][c].data())));
            out = _mm256_or_si256(out, _mm256_shuffle_epi8(spread, mask));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pOut + 32 * j), out);
    }
}

CORVINA_TARGET_AVX2 inline void convertRow32(const uint8_t* pY, const ChromaTerms32& t, uint8_t* pOut) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k74 = _mm256_set1_epi16(74);
    const __m256i y = _mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pY)), _mm256_set1_epi8(16));
    const __m256i yLo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(y, zero), k74);
    const __m256i yHi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(y, zero), k74);
    storeRGB32(colour32(yLo, yHi, t.rv), colour32(yLo, yHi, t.guv), colour32(yLo, yHi, t.bu), pOut);
}

CORVINA_TARGET_AVX2 int convertRowPairAVX2(const uint8_t* pY0, const uint8_t* pY1, const uint8_t* pU, const uint8_t* pV,
                                           int nWidth, uint8_t* pOut0, uint8_t* pOut1) {
    int x = 0;
    for (; x + 32 <= nWidth; x += 32) {
        const ChromaTerms32 t = chromaTerms32(pU + x / 2, pV + x / 2);
        convertRow32(pY0 + x, t, pOut0 + 3 * x);
        if (pY1 != nullptr) convertRow32(pY1 + x, t, pOut1 + 3 * x);
    }
    return x;
}

bool hasAVX2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool hasSSSE3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

#endif  // CORVINA_SSSE3

// The conversion, storing picture row r at output row r, or at row height - 1 - r when
// bBottomUp is set.
// Columns from nFrom on of one row pair (the second row absent for an odd last row) in the plain
// code; a row without chroma (null planes) is converted against neutral grey.
inline void convertRowPairScalar(const uint8_t* pYRow0, const uint8_t* pYRow1, const uint8_t* pURow0,
                                 const uint8_t* pVRow0, int nChromaWidth, int nWidth, int nFrom, uint8_t* pOut0,
                                 uint8_t* pOut1) {
    const bool bHasChroma = pURow0 != nullptr;
    alignas(32) int16_t aRV[kChunk];
    alignas(32) int16_t aGUV[kChunk];
    alignas(32) int16_t aBU[kChunk];
    for (int x0 = nFrom; x0 < nWidth; x0 += kChunk) {
        const int nCount = std::min(kChunk, nWidth - x0);
        const int nPairs = nCount / 2;
        const uint8_t* pURow = bHasChroma ? pURow0 : kNeutral.data();
        const uint8_t* pVRow = bHasChroma ? pVRow0 : kNeutral.data();
        // Chroma column of an odd last pixel, relative to the row.
        const int nLastChroma = bHasChroma ? nChromaWidth - 1 : 0;
        chromaTerms(bHasChroma ? pURow + x0 / 2 : pURow, bHasChroma ? pVRow + x0 / 2 : pVRow, nPairs, aRV, aGUV, aBU);
        if (nCount & 1) {
            // The odd last column of the picture reuses the last chroma column (nCount is
            // then below kChunk, so the pair written here stays inside the arrays).
            chromaTerms(pURow + nLastChroma, pVRow + nLastChroma, 1, aRV + nCount - 1, aGUV + nCount - 1,
                        aBU + nCount - 1);
        }
        convertRow(pYRow0 + x0, aRV, aGUV, aBU, nCount, pOut0 + static_cast<size_t>(x0) * 3);
        if (pYRow1 != nullptr) {
            convertRow(pYRow1 + x0, aRV, aGUV, aBU, nCount, pOut1 + static_cast<size_t>(x0) * 3);
        }
    }
}

void convertPicture(const unsigned char* pYUV, int nWidth, int nHeight, unsigned char* pRGB, bool bBottomUp) {
    if (pYUV == nullptr || pRGB == nullptr || nWidth <= 0 || nHeight <= 0) return;
    const size_t nStride = static_cast<size_t>(nWidth) * 3;
    const auto rowOut = [&](int nRow) {
        return pRGB + static_cast<size_t>(bBottomUp ? nHeight - 1 - nRow : nRow) * nStride;
    };
    const int nChromaWidth = nWidth / 2;
    const int nChromaHeight = nHeight / 2;
    const uint8_t* pUPlane = pYUV + YUV420PUOffset(nWidth, nHeight);
    const uint8_t* pVPlane = pYUV + YUV420PVOffset(nWidth, nHeight);

    for (int nRow = 0; nRow < nHeight; nRow += 2) {
        const bool bPair = nRow + 1 < nHeight;
        // An odd last row or a picture one pixel high has no chroma row of its own: it
        // borrows the last one, or neutral grey when the plane is empty.
        const int nChromaRow = std::min(nRow / 2, nChromaHeight - 1);
        const bool bHasChroma = nChromaRow >= 0 && nChromaWidth > 0;
        const uint8_t* pURowStart = bHasChroma ? pUPlane + static_cast<size_t>(nChromaRow) * nChromaWidth : nullptr;
        const uint8_t* pVRowStart = bHasChroma ? pVPlane + static_cast<size_t>(nChromaRow) * nChromaWidth : nullptr;
        const uint8_t* pYRow = pYUV + static_cast<size_t>(nRow) * nWidth;
        int nDone = 0;  // columns converted by the vector code
#ifdef CORVINA_SSSE3
        if (bHasChroma && hasAVX2()) {
            nDone = convertRowPairAVX2(pYRow, bPair ? pYRow + nWidth : nullptr, pURowStart, pVRowStart, nWidth,
                                       rowOut(nRow), bPair ? rowOut(nRow + 1) : nullptr);
        }
        if (bHasChroma && hasSSSE3()) {
            const auto out = [&](int nAt) { return rowOut(nAt) + static_cast<size_t>(nDone) * 3; };
            nDone +=
                convertRowPairSSSE3(pYRow + nDone, bPair ? pYRow + nWidth + nDone : nullptr, pURowStart + nDone / 2,
                                    pVRowStart + nDone / 2, nWidth - nDone, out(nRow), bPair ? out(nRow + 1) : nullptr);
        }
#endif
        convertRowPairScalar(pYRow, bPair ? pYRow + nWidth : nullptr, pURowStart, pVRowStart, nChromaWidth, nWidth,
                             nDone, rowOut(nRow), bPair ? rowOut(nRow + 1) : nullptr);
    }
}

}  // namespace

void YUV420PToRGB24(const unsigned char* pYUV, int nWidth, int nHeight, unsigned char* pRGB) {
    convertPicture(pYUV, nWidth, nHeight, pRGB, false);
}

void YUV420PToRGB24Flipped(const unsigned char* pYUV, int nWidth, int nHeight, unsigned char* pRGB) {
    convertPicture(pYUV, nWidth, nHeight, pRGB, true);
}

void FlipRGB24(unsigned char* pRGB, int nWidth, int nHeight) {
    if (pRGB == nullptr || nWidth <= 0 || nHeight <= 1) return;
    const size_t nStride = static_cast<size_t>(nWidth) * 3;
    for (int i = 0; i < nHeight / 2; ++i) {
        unsigned char* pTop = pRGB + static_cast<size_t>(i) * nStride;
        unsigned char* pBottom = pRGB + static_cast<size_t>(nHeight - 1 - i) * nStride;
        std::swap_ranges(pTop, pTop + nStride, pBottom);
    }
}
