#pragma once

#include "media/video/IAudioDecoder.h"

// Holds the audio decoder of a codec type: 0 MP3; 1 and 5 AAC in raw frames; 6 AAC in
// LOAS frames; every other type has none. A unit that yields nothing restarts the decoder
// (IAudioDecoder::Restart); units that partly decode are played, so a restart after a loss
// costs at most the frames that cannot be decoded without what was lost.
class CAudioDecoder {
public:
    explicit CAudioDecoder(int nCodecType);
    virtual ~CAudioDecoder();
    CAudioDecoder(const CAudioDecoder&) = delete;
    CAudioDecoder& operator=(const CAudioDecoder&) = delete;

    bool Open(unsigned int nSampleRate, int nChannels);
    int Decode(const unsigned char* pData, int nLength, unsigned char* pOut, int nOutCapacity);
    int GetFrameSize();

private:
    IAudioDecoder* m_pDecoder = nullptr;
    int m_nCodecType = 0;
    unsigned int m_nSampleRate = 0;
    int m_nChannels = 0;
    bool m_bOpened = false;
};
