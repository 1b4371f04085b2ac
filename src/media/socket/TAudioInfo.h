#pragma once
// Description of one room's audio stream, handed by address to the module and every
// user's output. (The video stream's record is _TVIDEOINFO in media/video/TVideoInfo.h.)

#include <cstdint>

struct _TAUDIOINFO {
    int32_t nReserved = 200;      // not read
    int32_t nCodecType = 0;       // see GetPcmFrameBytes
    bool bReserved = true;        // not read
    uint32_t nSampleRate = 0;     // samples per second
    bool bAudioFlag = false;      // the room's "ab" value tested for non-zero; carried only
    int32_t nChannels = 0;        // PCM channels (the output forces 1 for codec types 1 and 5)
    int32_t nAudioRate = 0;       // the room's "ar" value; carried only
    int32_t nBitsPerSample = 16;  // bits per PCM sample
};

// Size in bytes of one decoded PCM frame, the unit in which audio moves from the decoder to
// the player: 4608 for MP3 (0), 4096 for AAC (1, 5, 6), 20 ms of 16-bit stereo for type 2
// (which has no decoder), 0 for every other type.
inline uint32_t GetPcmFrameBytes(const _TAUDIOINFO& info) {
    switch (info.nCodecType) {
        case 0: return 4608;
        case 1:
        case 5:
        case 6: return 4096;
        case 2: return info.nSampleRate * 4u / 50u;
        default: return 0;
    }
}
