#pragma once

#include "media/video/IAudioDecoder.h"

#include <lame/lame.h>

// MP3 decoder over LAME's decoder. Each instance has its own decoding state, so streams
// of several users decode side by side on their play threads. A unit yields PCM only when
// it completes two MP3 frames; their samples come back together, interleaved.
class CMP3Dec : public IAudioDecoder {
public:
    // Bytes of PCM the decoder needs room for per frame (1152 samples, two channels).
    static constexpr int kFrameBytes = 4608;

    CMP3Dec() = default;
    ~CMP3Dec() override;
    CMP3Dec(const CMP3Dec&) = delete;
    CMP3Dec& operator=(const CMP3Dec&) = delete;

    bool Open(unsigned int nSampleRate, int nChannels) override;
    void Reserved(int, int, int, int) override {}
    int Decode(const unsigned char* pData, int nLength, unsigned char* pOut, int nOutCapacity) override;
    void Release() override;
    void Close() override;
    int GetFrameSize() override { return kFrameBytes; }

private:
    // Decodes at most one frame from what was fed so far plus pData (may be none).
    // Returns 0 with *pCount bytes written, 1 when more data is needed, -1 on an error.
    int decodeFrame(const unsigned char* pData, int nLength, unsigned char* pOut, int nOutCapacity, int* pCount);

    hip_t m_hDecoder = nullptr;
    unsigned int m_nSampleRate = 0;
    int m_nChannels = 0;
    bool m_bOpened = false;
    short m_left[1152 * 2] = {};
    short m_right[1152 * 2] = {};
};
