#pragma once
// The time of day read by the director's frame clock (the program's injectable clock).

namespace gx {

struct gx_timeval {
    long tv_sec;  // seconds
    int tv_usec;  // microseconds
};

class GXTime {
public:
    // Fills seconds and microseconds of the current time when tp is not null; returns 0.
    static int gettimeofdayGX(gx_timeval* tp, void* tzp);
};

}  // namespace gx
