/*
 * Passes H.264 units to the H264Decoder functions through one handle that holds the decoding
 * state. Init must succeed before Decode can.
 */
#include "media/video/CX264Decode.h"

#include <new>

namespace {
constexpr int kFrameHeaderBytes = 12;
constexpr int kTrailerBytes = 2;
}  // namespace

CX264Decode::~CX264Decode() { H264Decoder_Close(m_hDecoder); }

bool CX264Decode::Init(int /*nWidth*/, int /*nHeight*/) {
    H264Decoder_Close(m_hDecoder);
    m_hDecoder = H264Decoder_Open();
    return m_hDecoder != nullptr;
}

void* CX264Decode::GetHandle() { return m_hDecoder; }

int CX264Decode::Decode(const unsigned char* pInBuffer, int nInBufferLength, unsigned char* pOutBuffer,
                        int nOutBufferLength, int* pWidth, int* pHeight) {
    // Cleared first, so an early return reports no picture size.
    if (pWidth != nullptr) *pWidth = 0;
    if (pHeight != nullptr) *pHeight = 0;
    if (m_hDecoder == nullptr) return -1;
    // A 14-byte unit passes with an empty payload; a 100-byte unit hands on 86 bytes.
    if (pInBuffer == nullptr || nInBufferLength < kFrameHeaderBytes + kTrailerBytes) return -1;
    return H264Decoder_Decode(m_hDecoder, pInBuffer + kFrameHeaderBytes,
                              nInBufferLength - kFrameHeaderBytes - kTrailerBytes, pOutBuffer, nOutBufferLength, pWidth,
                              pHeight);
}

void CX264Decode::Release() {
    H264Decoder_Close(m_hDecoder);
    // The destructor closes m_hDecoder as well, so without this the same handle would be closed
    // twice.
    m_hDecoder = nullptr;
    delete this;
}

IVideoDecoder0* CreateX264Decode() { return new (std::nothrow) CX264Decode(); }
