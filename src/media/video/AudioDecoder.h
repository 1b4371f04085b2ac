#pragma once

#include "media/video/AACDecoder.h"
#include "media/video/IAudioDecoder.h"

// AAC decoder in raw (0) or LOAS (1) framing, fixed at construction.
class AudioDecoder : public IAudioDecoder {
public:
    explicit AudioDecoder(int nFraming) : m_nFraming(nFraming) {}
    ~AudioDecoder() override;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    bool Open(unsigned int nSampleRate, int nChannels) override;
    void Reserved(int, int, int, int) override {}
    int Decode(const unsigned char* pData, int nLength, unsigned char* pOut, int nOutCapacity) override;
    void Release() override;
    void Close() override;
    int GetFrameSize() override;
    // Clears the decoding state but keeps the configuration (the one given for raw frames,
    // or the one the LOAS stream carried, which comes again only every few frames).
    bool Restart(unsigned int nSampleRate, int nChannels) override;

private:
    AACDecoderContext* m_pContext = nullptr;
    bool m_bOpened = false;
    int m_nFraming = 0;
};
