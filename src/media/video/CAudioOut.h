#pragma once

#include "media/video/CAudioDecoder.h"
#include "media/video/IAudioOut.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// One remote user's audio output. The decoder for the stream's codec type opens on the
// first unit; every unit must decode into exactly one PCM frame of the decoder's size.
class CAudioOut : public IAudioOut {
public:
    CAudioOut() = default;
    ~CAudioOut() override = default;
    CAudioOut(const CAudioOut&) = delete;
    CAudioOut& operator=(const CAudioOut&) = delete;

    int32_t GetUserID() override { return m_nUserID; }
    int Reserved0() override { return 0; }
    int Decode(const unsigned char* pData, int nLength, uint32_t* pLevelsLow, uint32_t* pLevelsHigh,
               unsigned char* pPCMOut) override;
    void Release() override;
    bool Init(int nCodecType, uint32_t nSampleRate, int nChannels, int nBitsPerSample, int32_t nUserID) override;
    void Stop() override { m_bStopped = true; }
    void Reserved1(int, int, int, int) override {}
    int32_t GetFrameSize() override;

    // Eight level values over nBytes of signed 16-bit PCM: the peak of every second
    // sample of each eighth, scaled so that 20479 gives 100.
    static void MeasureLevels(const unsigned char* pPCM, int nBytes, uint8_t aLevels[8]);

private:
    std::unique_ptr<CAudioDecoder> m_pDecoder;
    std::vector<unsigned char> m_workBuffer;
    int m_nFrameSize = 0;
    int32_t m_nUserID = 0;
    std::atomic<bool> m_bStopped{false};
    int m_nCodecType = 0;
    uint32_t m_nSampleRate = 0;
    int m_nChannels = 0;
    int m_nBitsPerSample = 0;
    int m_nDecoderState = 0;  // 0 not opened yet, 1 opened, -1 opening failed
};
