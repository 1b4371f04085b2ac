#pragma once

#include <cstddef>

// Planar YUV 4:2:0 picture layout shared by the H.264 decoding layer and the colour
// conversion: luma plane (width * height bytes) at 0, U plane ((width/2) * (height/2)) at
// width * height, V plane at width * height + width * height / 4.
inline size_t YUV420PUOffset(int nWidth, int nHeight) {
    return static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
}
inline size_t YUV420PVOffset(int nWidth, int nHeight) {
    const size_t nPixels = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
    return nPixels + nPixels / 4;
}
// Bytes the conversion reads: never more than width * height * 3 / 2.
inline size_t YUV420PSize(int nWidth, int nHeight) {
    return YUV420PVOffset(nWidth, nHeight) + static_cast<size_t>(nWidth / 2) * static_cast<size_t>(nHeight / 2);
}

// Converts a planar YUV 4:2:0 picture to packed RGB24 (R, G, B per pixel, rows of
// width * 3 bytes) with fixed-point BT.601 video-range coefficients in 16-bit arithmetic.
// pRGB must hold width * height * 3 bytes. Any width and height >= 0 stay inside both buffers.
void YUV420PToRGB24(const unsigned char* pYUV, int nWidth, int nHeight, unsigned char* pRGB);

// YUV420PToRGB24 followed by FlipRGB24 in one pass: the bottom row is stored first.
void YUV420PToRGB24Flipped(const unsigned char* pYUV, int nWidth, int nHeight, unsigned char* pRGB);

// Turns a packed RGB24 picture upside down in place.
void FlipRGB24(unsigned char* pRGB, int nWidth, int nHeight);
