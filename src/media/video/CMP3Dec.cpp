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
std::mutex& libraryLock() { return platform::media::LameLibrary::decoderLock(); }

// Kilobits per second by version (0 MPEG-1, 1 MPEG-2 and 2.5) and bitrate index.
constexpr int kBitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                  {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
// Sample rates of MPEG-1; MPEG-2 halves them, MPEG-2.5 quarters them.
constexpr int kRates[4] = {44100, 48000, 32000, 0};

}  // namespace

bool CMP3Dec::ReadFrameHeader(const unsigned char* p, size_t nLength, FrameInfo& info) {
    if (p == nullptr || nLength < 4) return false;
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0) return false;
    const int version = (p[1] >> 3) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    const int layer = (p[1] >> 1) & 3;    // 1 layer III
    if (version == 1 || layer != 1) return false;
    const bool mpeg1 = version == 3;
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][p[2] >> 4];
    int rate = kRates[(p[2] >> 2) & 3];
    if (bitrate == 0 || rate == 0) return false;
    if (version == 2) rate /= 2;
    if (version == 0) rate /= 4;
    const int padding = (p[2] >> 1) & 1;
    info.nLength = static_cast<size_t>((mpeg1 ? 144000 : 72000) * bitrate / rate + padding);
    info.nSamples = mpeg1 ? 1152 : 576;
    info.nChannels = (p[3] >> 6) == 3 ? 1 : 2;
    return info.nLength > 4;
}

CMP3Dec::~CMP3Dec() { Close(); }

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

int CMP3Dec::decodeFrame(const unsigned char* pData, size_t nLength, unsigned char* pOut, int nOutCapacity) {
    mp3data_struct info;
    std::memset(&info, 0, sizeof(info));
    std::unique_lock<std::mutex> guard(libraryLock());
    int n = hip_decode1_headers(m_hDecoder, const_cast<unsigned char*>(pData), nLength, m_left, m_right, &info);
    if (n == 0) {
        // LAME's decoder stops after taking in new input when it has only just parsed the
        // stream's first header; a frame that is complete in what it holds comes out on
        // the next call. A frame whose bit reservoir is missing gives nothing either way.
        n = hip_decode1_headers(m_hDecoder, nullptr, 0, m_left, m_right, &info);
    }
    guard.unlock();
    if (n <= 0) return 0;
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
    return n * nChannels * 2;
}

int CMP3Dec::decodeUnit(const unsigned char* pData, size_t nTotal, unsigned char* pOut, int nOutCapacity, int* pDecoded,
                        int* pFrames) {
    size_t at = 0;
    int nWritten = 0;
    *pDecoded = 0;
    *pFrames = 0;
    while (at < nTotal) {
        FrameInfo frame;
        if (!ReadFrameHeader(pData + at, nTotal - at, frame)) {
            ++at;  // not a frame boundary: look for the next one
            continue;
        }
        if (frame.nLength > nTotal - at) break;  // a cut frame is not handed on
        ++*pFrames;
        const int nBytes = frame.nSamples * frame.nChannels * 2;
        const int nRoom = nOutCapacity - nWritten;
        if (nRoom >= nBytes) {
            const int n = decodeFrame(pData + at, frame.nLength, pOut + nWritten, nRoom);
            if (n > 0) {
                ++*pDecoded;
                nWritten += n;
            } else {
                // Played as silence of the frame's length.
                std::memset(pOut + nWritten, 0, static_cast<size_t>(nBytes));
                nWritten += nBytes;
            }
        } else {
            // No room left: the frame still feeds the decoder's bit reservoir.
            unsigned char scratch[kFrameBytes];
            decodeFrame(pData + at, frame.nLength, scratch, kFrameBytes);
        }
        at += frame.nLength;
    }
    return nWritten;
}

int CMP3Dec::Decode(const unsigned char* pData, int nLength, unsigned char* pOut, int nOutCapacity) {
    if (!m_bOpened || pData == nullptr || nLength <= 0 || pOut == nullptr) return 0;
    // Room for the largest frame is required, as the original decoder did.
    if (nOutCapacity < kFrameBytes) return 0;
    m_lastUnits[0].swap(m_lastUnits[1]);
    m_lastUnits[1].assign(pData, pData + nLength);
    int nDecoded = 0, nFrames = 0;
    const int nWritten = decodeUnit(pData, static_cast<size_t>(nLength), pOut, nOutCapacity, &nDecoded, &nFrames);
    if (nDecoded == 0) {
        AVTrace(nFrames == 0 ? "decode MP3 need more data\r\n" : "decodeMP3 failed\r\n");
        return 0;
    }
    if (nDecoded < nFrames) AVTrace("decodeMP3 %d of %d frames\r\n", nDecoded, nFrames);
    return nWritten;
}

bool CMP3Dec::Restart(unsigned int nSampleRate, int nChannels) {
    std::vector<unsigned char> units[2];
    units[0].swap(m_lastUnits[0]);
    units[1].swap(m_lastUnits[1]);
    if (!Open(nSampleRate, nChannels)) return false;
    std::vector<unsigned char> scratch(4 * kFrameBytes);
    for (const auto& unit : units) {
        int nDecoded = 0, nFrames = 0;
        if (!unit.empty())
            decodeUnit(unit.data(), unit.size(), scratch.data(), static_cast<int>(scratch.size()), &nDecoded, &nFrames);
    }
    return true;
}

void CMP3Dec::Release() { delete this; }

void CMP3Dec::Close() {
    if (m_bOpened) {
        std::lock_guard<std::mutex> guard(libraryLock());
        hip_decode_exit(m_hDecoder);
        m_hDecoder = nullptr;
        m_bOpened = false;
    }
}
