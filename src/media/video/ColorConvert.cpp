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

inline uint8_t clampToByte(int16_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One output row of nCount pixels from its luma row and the per-pixel chroma terms.
// All sums are taken in 16 bits and wrap there, as 16-bit vector lanes do. The colours are
// computed into three planes first and interleaved afterwards: both loops vectorise.
inline void convertRow(const uint8_t* __restrict pY, const int16_t* __restrict pRV,
                       const int16_t* __restrict pGUV, const int16_t* __restrict pBU, int nCount,
                       uint8_t* __restrict pOut) {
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
inline void chromaTerms(const uint8_t* __restrict pU, const uint8_t* __restrict pV, int nPairs,
                        int16_t* __restrict pRV, int16_t* __restrict pGUV, int16_t* __restrict pBU) {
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

} // namespace

// Plain loops that the compiler vectorises; one copy per instruction set, chosen at load
// time. ThreadSanitizer's runtime is not up yet when such choices are made, so its builds
// keep the one baseline copy; so do clang's (the fuzz build), whose clones are not reached
// through the header's plain declarations.
#if defined(__SANITIZE_THREAD__) || defined(__clang__)
#define CORVINA_VECTOR_CLONES
#else
#define CORVINA_VECTOR_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#endif

namespace {

// The conversion, storing picture row r at output row r, or at row height - 1 - r when
// bBottomUp is set.
__attribute__((always_inline)) inline void convertPicture(const unsigned char* pYUV, int nWidth, int nHeight,
                                                          unsigned char* pRGB, bool bBottomUp) {
    if (pYUV == nullptr || pRGB == nullptr || nWidth <= 0 || nHeight <= 0) return;
    const size_t nStride = static_cast<size_t>(nWidth) * 3;
    const auto rowOut = [&](int nRow) {
        return pRGB + static_cast<size_t>(bBottomUp ? nHeight - 1 - nRow : nRow) * nStride;
    };
    const int nChromaWidth = nWidth / 2;
    const int nChromaHeight = nHeight / 2;
    const uint8_t* pUPlane = pYUV + YUV420PUOffset(nWidth, nHeight);
    const uint8_t* pVPlane = pYUV + YUV420PVOffset(nWidth, nHeight);

    alignas(32) int16_t aRV[kChunk];
    alignas(32) int16_t aGUV[kChunk];
    alignas(32) int16_t aBU[kChunk];

    for (int nRow = 0; nRow < nHeight; nRow += 2) {
        const bool bPair = nRow + 1 < nHeight;
        // An odd last row or a picture one pixel high has no chroma row of its own: it
        // borrows the last one, or neutral grey when the plane is empty.
        const int nChromaRow = std::min(nRow / 2, nChromaHeight - 1);
        for (int x0 = 0; x0 < nWidth; x0 += kChunk) {
            const int nCount = std::min(kChunk, nWidth - x0);
            const int nPairs = nCount / 2;
            const uint8_t* pURow = kNeutral.data();
            const uint8_t* pVRow = kNeutral.data();
            int nLastChroma = 0;  // chroma column of an odd last pixel, relative to the row
            if (nChromaRow >= 0 && nChromaWidth > 0) {
                pURow = pUPlane + static_cast<size_t>(nChromaRow) * nChromaWidth;
                pVRow = pVPlane + static_cast<size_t>(nChromaRow) * nChromaWidth;
                nLastChroma = nChromaWidth - 1;
            }
            const bool bNeutral = pURow == kNeutral.data();
            chromaTerms(bNeutral ? pURow : pURow + x0 / 2, bNeutral ? pVRow : pVRow + x0 / 2, nPairs, aRV, aGUV, aBU);
            if (nCount & 1) {
                // The odd last column of the picture reuses the last chroma column (nCount is
                // then below kChunk, so the pair written here stays inside the arrays).
                chromaTerms(pURow + nLastChroma, pVRow + nLastChroma, 1, aRV + nCount - 1, aGUV + nCount - 1,
                            aBU + nCount - 1);
            }
            const size_t nOffset = static_cast<size_t>(nRow) * nWidth + x0;
            convertRow(pYUV + nOffset, aRV, aGUV, aBU, nCount, rowOut(nRow) + static_cast<size_t>(x0) * 3);
            if (bPair) {
                convertRow(pYUV + nOffset + nWidth, aRV, aGUV, aBU, nCount,
                           rowOut(nRow + 1) + static_cast<size_t>(x0) * 3);
            }
        }
    }
}

} // namespace

CORVINA_VECTOR_CLONES
void YUV420PToRGB24(const unsigned char* pYUV, int nWidth, int nHeight, unsigned char* pRGB) {
    convertPicture(pYUV, nWidth, nHeight, pRGB, false);
}

CORVINA_VECTOR_CLONES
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
