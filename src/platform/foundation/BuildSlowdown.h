#pragma once
// How many times slower this build runs the program than a plain one. ThreadSanitizer's
// instrumentation stretches every step about fourfold: the bounds the program sets on its own
// steps (the demo's), and the tests' bounds on the program's times, stretch by this, and hold
// at full strength in every other build.

namespace platform {

#if defined(__SANITIZE_THREAD__)
inline constexpr int kBuildSlowdown = 4;
#else
inline constexpr int kBuildSlowdown = 1;
#endif

}  // namespace platform
