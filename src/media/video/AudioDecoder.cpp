/*
 * Adapts the AACDecoder functions to IAudioDecoder: one context, made by Open and dropped by
 * Close, carries the decoding state from unit to unit.
 */
#include "media/video/AudioDecoder.h"

AudioDecoder::~AudioDecoder() { Close(); }

bool AudioDecoder::Open(unsigned int nSampleRate, int nChannels) {
    Close();
    m_pContext = AACDecoder_Open(nSampleRate, nChannels, m_nFraming);
    m_bOpened = m_pContext != nullptr;
    return m_bOpened;
}

int AudioDecoder::Decode(const unsigned char* pData, int nLength, unsigned char* pOut, int nOutCapacity) {
    return AACDecoder_Decode(m_pContext, pData, nLength, pOut, nOutCapacity);
}

bool AudioDecoder::Restart(unsigned int nSampleRate, int nChannels) {
    // Without a context there is no state to reset, so the restart becomes a full open.
    if (m_pContext == nullptr) return Open(nSampleRate, nChannels);
    AACDecoder_Reset(m_pContext);
    m_bOpened = true;
    return true;
}

void AudioDecoder::Release() { delete this; }

void AudioDecoder::Close() {
    m_bOpened = false;
    AACDecoder_Close(m_pContext);
    m_pContext = nullptr;
}

int AudioDecoder::GetFrameSize() { return AACDecoder_GetFrameSize(m_pContext); }
