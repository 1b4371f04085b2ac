#pragma once

#include "media/video/IAudioDecoder.h"

#include <lame/lame.h>

#include <cstddef>
#include <vector>

// MP3 decoder over LAME's decoder. Each instance has its own decoding state, so streams
// of several users decode side by side on their play threads.
//
// A unit is cut at its frame headers and each frame is handed to the decoder on its own, so
// a decoder always starts from a frame boundary. Frames that decode give their samples
// (interleaved); a frame that gives nothing (after a loss, or the first frames of a fresh
// decoder whose bit reservoir reaches into frames it never saw) is played as silence of its
// length, so a unit whose frames partly decode plays what decoded. Only a unit in which no
// frame decodes yields nothing; the restart after it opens a fresh decoder and feeds it that
// unit's frames, so that the next unit finds the bit reservoir its frames reach back into
// (a fresh decoder fed nothing would fail the next unit's first frames again, and so on).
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
    bool Restart(unsigned int nSampleRate, int nChannels) override;

    // One MPEG audio layer III frame header: its length in bytes, samples per channel and
    // channel count; false for bytes that do not start a frame (free format included).
    struct FrameInfo {
        size_t nLength = 0;
        int nSamples = 0;
        int nChannels = 0;
    };
    static bool ReadFrameHeader(const unsigned char* pData, size_t nLength, FrameInfo& info);

private:
    // Decodes one whole frame into pOut. Returns the bytes written (0 when the frame gave
    // nothing), or -1 when the PCM would not fit.
    int decodeFrame(const unsigned char* pData, size_t nLength, unsigned char* pOut, int nOutCapacity);
    // Decodes the unit's whole frames into pOut; *pDecoded frames of *pFrames gave samples.
    int decodeUnit(const unsigned char* pData, size_t nLength, unsigned char* pOut, int nOutCapacity, int* pDecoded,
                   int* pFrames);

    hip_t m_hDecoder = nullptr;
    unsigned int m_nSampleRate = 0;
    int m_nChannels = 0;
    bool m_bOpened = false;
    short m_left[1152 * 2] = {};
    short m_right[1152 * 2] = {};
    std::vector<unsigned char> m_lastUnits[2];  // the units decoded last (oldest first), for a restart
};
