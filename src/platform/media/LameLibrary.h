#pragma once
// LAME's decoder keeps process-wide tables that every hip_decode_init() rebuilds in place,
// so all use of the library's decoder in the process must be serialised on this one lock.

#include <mutex>

namespace platform::media {

class LameLibrary {
public:
    static std::mutex& decoderLock();
};

}  // namespace platform::media
