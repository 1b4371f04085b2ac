#pragma once

#include <cstdint>

// One remote user's audio output: decodes each coded unit into exactly one PCM frame of
// signed 16-bit samples and measures eight level values over it.
class IAudioOut {
public:
    virtual int32_t GetUserID() = 0;
    virtual int Reserved0() = 0;
    // 0 when one PCM frame came out (copied to pPCMOut when given, GetFrameSize() bytes),
    // -1 otherwise. Levels 0..3 go to *pLevelsLow and 4..7 to *pLevelsHigh, level 0 in the
    // lowest byte; each is 0..160 (100 for a peak of 20479).
    virtual int Decode(const unsigned char* pData, int nLength, uint32_t* pLevelsLow, uint32_t* pLevelsHigh,
                       unsigned char* pPCMOut) = 0;
    // Deletes the object.
    virtual void Release() = 0;
    virtual bool Init(int nCodecType, uint32_t nSampleRate, int nChannels, int nBitsPerSample, int32_t nUserID) = 0;
    // Silences the output for good; may be called from any thread.
    virtual void Stop() = 0;
    virtual void Reserved1(int a, int b, int c, int d) = 0;
    virtual int32_t GetFrameSize() = 0;

protected:
    virtual ~IAudioOut() = default;
};

IAudioOut* CreateAudioOut();
