#pragma once

#include "media/video/H264Decoder.h"
#include "media/video/IVideoDecoder0.h"

// The H.264 decoder behind CVideoDecoder: strips a unit's 12-byte frame header and two
// trailer bytes and hands the rest to the decoding layer.
class CX264Decode : public IVideoDecoder0 {
public:
    CX264Decode() = default;
    ~CX264Decode() override;
    CX264Decode(const CX264Decode&) = delete;
    CX264Decode& operator=(const CX264Decode&) = delete;

    bool Init(int nWidth, int nHeight) override;
    void* GetHandle() override;
    int Decode(const unsigned char* pInBuffer, int nInBufferLength, unsigned char* pOutBuffer, int nOutBufferLength,
               int* pWidth, int* pHeight) override;
    void Release() override;

private:
    H264DecoderContext* m_hDecoder = nullptr;
};

IVideoDecoder0* CreateX264Decode();
