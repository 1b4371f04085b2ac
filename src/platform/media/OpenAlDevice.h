#pragma once
// The program's one OpenAL output device and context, opened on first use and kept for
// the life of the process. Without a sound device it stays unavailable and says so once
// in the log.

#include <mutex>

namespace platform::media {

class OpenAlDevice {
public:
    static OpenAlDevice& shared();

    // Opens the device on the first call; true when a context is current and usable.
    bool available();

private:
    OpenAlDevice() = default;
    std::mutex m_mutex;
    bool m_tried = false;
    bool m_available = false;
};

}  // namespace platform::media
