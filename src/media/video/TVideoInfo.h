#pragma once

#include <cstdint>

// Description of one room's video stream, handed by address to every user's video output.
struct _TVIDEOINFO {
    int32_t nReserved = 0;    // 0; not read
    int32_t nWidth = 0;       // frame width in pixels
    int32_t nHeight = 0;      // frame height in pixels
    int32_t nFrameRate = 0;   // frames per second (play-thread pacing)
    int32_t nBitCount = 24;   // bits per output pixel
    int32_t nVideoRate = 0;   // the room's "vr" value; carried only
    bool bVideoOpen = false;  // video-open state when the engine started; carried only
    int32_t nCodecType = 0;   // 0, 1 and 2 select the H.264 decoder
};
