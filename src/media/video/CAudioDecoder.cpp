/*
 * Picks a decoder for a codec type from a table of factories and forwards calls to it. Until Open
 * succeeds, Decode and GetFrameSize return 0. A unit that fails restarts the decoder with the
 * parameters kept from Open, and the result of that restart decides whether later units are
 * decoded.
 */
#include "media/video/CAudioDecoder.h"

#include "media/util/AVUtil.h"
#include "media/video/AudioDecoder.h"
#include "media/video/CMP3Dec.h"

#include <new>

namespace {

IAudioDecoder* createMP3() { return new (std::nothrow) CMP3Dec(); }
IAudioDecoder* createAACRaw() { return new (std::nothrow) AudioDecoder(0); }
IAudioDecoder* createAACLoas() { return new (std::nothrow) AudioDecoder(1); }

using DecoderFactory = IAudioDecoder* (*)();
constexpr DecoderFactory kDecoderTable[8] = {createMP3, createAACRaw, nullptr,       nullptr,
                                             nullptr,   createAACRaw, createAACLoas, nullptr};

}  // namespace

CAudioDecoder::CAudioDecoder(int nCodecType) : m_nCodecType(nCodecType) {
    // Types outside 0..7 and empty slots, such as type 2, leave the decoder null, which makes Open
    // fail.
    if (nCodecType >= 0 && nCodecType < 8 && kDecoderTable[nCodecType] != nullptr) {
        m_pDecoder = kDecoderTable[nCodecType]();
    }
}

CAudioDecoder::~CAudioDecoder() {
    m_bOpened = false;
    // The decoders delete themselves in Release, so a delete here would free them twice.
    if (m_pDecoder != nullptr) m_pDecoder->Release();
    m_pDecoder = nullptr;
    AVTrace("CAudioDecoder Close ok %d\r\n", m_nCodecType);
}

bool CAudioDecoder::Open(unsigned int nSampleRate, int nChannels) {
    if (m_pDecoder == nullptr) return false;
    m_nSampleRate = nSampleRate;
    m_nChannels = nChannels;
    m_bOpened = m_pDecoder->Open(nSampleRate, nChannels);
    return m_bOpened;
}

int CAudioDecoder::Decode(const unsigned char* pData, int nLength, unsigned char* pOut, int nOutCapacity) {
    if (!m_bOpened) return 0;
    int n = 0;
    try {
        n = m_pDecoder->Decode(pData, nLength, pOut, nOutCapacity);
    } catch (...) {
        // An exception counts as an empty result and so leads to the same restart.
        n = 0;
    }
    if (n <= 0) {
        // The next unit meets a decoder started afresh at its first frame.
        AVTrace("audio decode failed \r\n");
        m_bOpened = m_pDecoder->Restart(m_nSampleRate, m_nChannels);
        n = 0;
    }
    return n;
}

int CAudioDecoder::GetFrameSize() {
    if (!m_bOpened) return 0;
    return m_pDecoder->GetFrameSize();
}
