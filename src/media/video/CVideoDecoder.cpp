/*
 * Owns one video decoder, chosen by codec type from a table, and forwards calls to it. The order
 * is Create, Init, Decode; Create first releases an earlier decoder, and without a decoder both
 * Init and Decode report failure.
 */
#include "media/video/CVideoDecoder.h"

#include "media/video/CX264Decode.h"

namespace {
using DecoderFactory = IVideoDecoder0* (*)();
constexpr DecoderFactory kDecoderTable[] = {CreateX264Decode, CreateX264Decode, CreateX264Decode};
constexpr int kDecoderCount = sizeof(kDecoderTable) / sizeof(kDecoderTable[0]);
}  // namespace

CVideoDecoder::~CVideoDecoder() { Close(); }

bool CVideoDecoder::Create(int nCodecType) {
    Close();
    m_nCodecType = nCodecType;
    // Close has nulled the pointer, so a type outside the table makes Create return false.
    if (nCodecType >= 0 && nCodecType < kDecoderCount) m_pDecoder = kDecoderTable[nCodecType]();
    return m_pDecoder != nullptr;
}

void CVideoDecoder::Close() {
    if (m_pDecoder != nullptr) m_pDecoder->Release();
    m_pDecoder = nullptr;
}

bool CVideoDecoder::Init(int nWidth, int nHeight) {
    if (m_pDecoder == nullptr) return false;
    return m_pDecoder->Init(nWidth, nHeight);
}

int CVideoDecoder::Decode(const unsigned char* pInBuffer, int nInBufferLength, unsigned char* pOutBuffer,
                          int nOutBufferLength, int* pWidth, int* pHeight) {
    if (m_pDecoder == nullptr) return -1;
    try {
        return m_pDecoder->Decode(pInBuffer, nInBufferLength, pOutBuffer, nOutBufferLength, pWidth, pHeight);
    } catch (...) {
        // The caller sees an exception as an ordinary failed frame.
        return -1;
    }
}

IVideoDecoder0* CVideoDecoder::GetDecoder() { return m_pDecoder; }
