/*
 * Turns one user's encoded units into PCM frames with eight loudness levels. Init only stores the
 * stream's parameters; the first Decode builds the decoder and sizes the work buffer from its
 * frame size. Each unit is decoded into that buffer, checked for length, measured and then copied
 * out.
 */
#include "media/video/CAudioOut.h"

#include "media/util/AVUtil.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

bool CAudioOut::Init(int nCodecType, uint32_t nSampleRate, int nChannels, int nBitsPerSample, int32_t nUserID) {
    AVTrace("out Init %d %d %d %d\r\n", nCodecType, static_cast<int>(nSampleRate), nChannels, nBitsPerSample);
    m_pDecoder.reset();
    m_workBuffer.clear();
    m_workBuffer.shrink_to_fit();
    m_nFrameSize = 0;
    m_nCodecType = nCodecType;
    m_nSampleRate = nSampleRate;
    m_nChannels = nChannels;
    m_nBitsPerSample = nBitsPerSample;
    m_nUserID = nUserID;
    m_nDecoderState = 0;
    return true;
}

int CAudioOut::Decode(const unsigned char* pData, int nLength, uint32_t* pLevelsLow, uint32_t* pLevelsHigh,
                      unsigned char* pPCMOut) {
    // Stopping is final: Init does not clear this flag.
    if (m_bStopped) return -1;
    // The opening is tried once per Init: a failure is kept as -1, and later calls return at the
    // state check below.
    if (m_nDecoderState == 0) {
        m_pDecoder.reset();
        m_workBuffer.clear();
        m_pDecoder.reset(new (std::nothrow) CAudioDecoder(m_nCodecType));
        if (m_pDecoder == nullptr || !m_pDecoder->Open(m_nSampleRate, m_nChannels)) {
            m_nDecoderState = -1;
        } else {
            m_nFrameSize = m_pDecoder->GetFrameSize();
            m_workBuffer.assign(static_cast<size_t>(2 * m_nFrameSize), 0);
            m_nDecoderState = 1;
        }
    }
    if (m_nDecoderState != 1 || nLength <= 0 || pData == nullptr) return -1;

    const int n = m_pDecoder->Decode(pData, nLength, m_workBuffer.data(), 2 * m_nFrameSize);
    if (n <= 0) {
        AVTrace("Audio Decode error %d\r\n", n);
        return -1;
    }
    // A unit with one mono MP3 frame gives 2304 bytes against a frame size of 4608 and is refused;
    // two such frames fill it.
    if (n != m_nFrameSize) {
        AVTrace("Audio Decode error length = %d\r\n", n);
        return -1;
    }
    uint8_t aLevels[8];
    MeasureLevels(m_workBuffer.data(), n, aLevels);
    AVTrace("audioout decode ok\r\n");
    if (pLevelsLow != nullptr) {
        *pLevelsLow = aLevels[0] | (aLevels[1] << 8) | (aLevels[2] << 16) | (static_cast<uint32_t>(aLevels[3]) << 24);
    }
    if (pLevelsHigh != nullptr) {
        *pLevelsHigh = aLevels[4] | (aLevels[5] << 8) | (aLevels[6] << 16) | (static_cast<uint32_t>(aLevels[7]) << 24);
    }
    if (pPCMOut != nullptr) std::memcpy(pPCMOut, m_workBuffer.data(), static_cast<size_t>(n));
    return 0;
}

void CAudioOut::MeasureLevels(const unsigned char* pPCM, int nBytes, uint8_t aLevels[8]) {
    const int nSegment = nBytes / 8;
    for (int k = 0; k < 8; ++k) {
        const unsigned char* pSegment = pPCM + static_cast<size_t>(k) * nSegment;
        int nPeak = 0;
        // Four bytes are two samples, so with stereo input only the left channel is measured. In a
        // 4608-byte frame a segment has 576 bytes and the offsets run from 0 to 568.
        for (int nOffset = 0; nOffset < nSegment - 4; nOffset += 4) {
            int16_t s;
            std::memcpy(&s, pSegment + nOffset, sizeof(s));
            nPeak = std::max(nPeak, std::abs(static_cast<int>(s)));
        }
        // Levels can pass 100 but still fit a byte: the largest peak, 32768, gives 160.
        aLevels[k] = static_cast<uint8_t>(nPeak * 100 / 20479);
    }
}

void CAudioOut::Release() { delete this; }

int32_t CAudioOut::GetFrameSize() {
    // Before the decoder has opened, the size follows from the codec type. Type 2 gets a fiftieth
    // of a second at four bytes per sample: 640 bytes at 8000 Hz.
    if (m_nFrameSize != 0) return m_nFrameSize;
    switch (m_nCodecType) {
        case 0: return 4608;
        case 1:
        case 5:
        case 6: return 4096;
        case 2: return static_cast<int32_t>(m_nSampleRate * 4u / 50u);
        default: return 0;
    }
}

IAudioOut* CreateAudioOut() { return new (std::nothrow) CAudioOut(); }
