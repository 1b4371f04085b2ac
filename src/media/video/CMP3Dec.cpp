#include "media/video/CMP3Dec.h"

#include "media/util/AVUtil.h"
#include "platform/media/LameLibrary.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

namespace {

// Keeps LAME's decoder from printing on stderr.
void silentReport(const char*, va_list) {}

// LAME's decoder keeps process-wide tables that every hip_decode_init rebuilds in place,
// so starting one decoder would disturb any other decoding in the process (other users'
// play threads, voice-post playback). All calls into the library take the process-wide
// decoder lock; a unit's decoding is a few microseconds.
std::mutex& libraryLock() {
    return platform::media::LameLibrary::decoderLock();
}

} // namespace

CMP3Dec::~CMP3Dec() {
    Close();
}

bool CMP3Dec::Open(unsigned int nSampleRate, int nChannels) {
    Close();
    m_nSampleRate = nSampleRate;
    m_nChannels = nChannels;
    std::lock_guard<std::mutex> guard(libraryLock());
    m_hDecoder = hip_decode_init();
    if (m_hDecoder != nullptr) {
        hip_set_errorf(m_hDecoder, silentReport);
        hip_set_debugf(m_hDecoder, silentReport);
        hip_set_msgf(m_hDecoder, silentReport);
    }
    m_bOpened = m_hDecoder != nullptr;
    return m_bOpened;
}

int CMP3Dec::decodeFrame(const unsigned char* pData, int nLength, unsigned char* pOut, int nOutCapacity,
                         int* pCount) {
    *pCount = 0;
    // Room for the largest frame is required, as the original decoder did.
    if (nOutCapacity < kFrameBytes) return -1;
    mp3data_struct info;
    std::memset(&info, 0, sizeof(info));
    std::unique_lock<std::mutex> guard(libraryLock());
    const bool bInput = pData != nullptr && nLength > 0;
    int n = hip_decode1_headers(m_hDecoder, const_cast<unsigned char*>(pData),
                                bInput ? static_cast<size_t>(nLength) : 0, m_left, m_right, &info);
    if (n == 0 && bInput) {
        // LAME's decoder stops after taking in new input when it has only just parsed the
        // stream's first header; a frame that is complete in what it holds comes out on
        // the next call.
        n = hip_decode1_headers(m_hDecoder, nullptr, 0, m_left, m_right, &info);
    }
    guard.unlock();
    if (n < 0) return -1;
    if (n == 0) return 1;
    const int nChannels = info.stereo == 2 ? 2 : 1;
    if (n > 1152 || n * nChannels * 2 > nOutCapacity) return -1;
    auto* pSamples = reinterpret_cast<short*>(pOut);
    if (nChannels == 1) {
        std::memcpy(pSamples, m_left, static_cast<size_t>(n) * sizeof(short));
    } else {
        for (int i = 0; i < n; ++i) {
            pSamples[2 * i] = m_left[i];
            pSamples[2 * i + 1] = m_right[i];
        }
    }
    *pCount = n * nChannels * 2;
    return 0;
}

int CMP3Dec::Decode(const unsigned char* pData, int nLength, unsigned char* pOut, int nOutCapacity) {
    if (!m_bOpened || pOut == nullptr) return 0;
    int nFirst = 0;
    int r = decodeFrame(pData, nLength, pOut, nOutCapacity, &nFirst);
    if (!(r == 0 && nFirst > 0)) {
        AVTrace(r == -1 ? "decodeMP3 failed\r\n" : "decode MP3 need more data\r\n");
        return 0;
    }
    int nSecond = 0;
    r = decodeFrame(nullptr, 0, pOut + nFirst, nOutCapacity - nFirst, &nSecond);
    if (r == 0 && nSecond > 0) return nFirst + nSecond;
    AVTrace(r == -1 ? "decodeMP3 1 failed\r\n" : "decode MP3 1 need more data\r\n");
    return 0;
}

void CMP3Dec::Release() {
    delete this;
}

void CMP3Dec::Close() {
    if (m_bOpened) {
        std::lock_guard<std::mutex> guard(libraryLock());
        hip_decode_exit(m_hDecoder);
        m_hDecoder = nullptr;
        m_bOpened = false;
    }
}
