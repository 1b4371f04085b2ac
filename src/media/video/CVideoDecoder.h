#pragma once

#include "media/video/IVideoDecoder0.h"

// Holds the video decoder chosen by codec type (0, 1 and 2: H.264).
class CVideoDecoder {
public:
    CVideoDecoder() = default;
    virtual ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    bool Create(int nCodecType);
    void Close();

    virtual bool Init(int nWidth, int nHeight);
    // 0 on success, -1 on error or without a decoder.
    virtual int Decode(const unsigned char* pInBuffer, int nInBufferLength, unsigned char* pOutBuffer,
                       int nOutBufferLength, int* pWidth, int* pHeight);
    virtual IVideoDecoder0* GetDecoder();

private:
    IVideoDecoder0* m_pDecoder = nullptr;
    int m_nCodecType = 0;
};
