#pragma once
// The program's one OpenAL output device and context, opened on first use and kept until the
// program's end closes it (which joins the device's mixing thread); a later use opens it again.
// Without a sound device it stays unavailable and says so once in the log.

#include <mutex>

namespace platform::media {

class OpenAlDevice {
public:
    static OpenAlDevice& shared();

    // Opens the device on the first call; true when a context is current and usable.
    bool available();

private:
    // Closes the context and the device; the sources still named by sinks are gone with it.
    void close();

    OpenAlDevice() = default;
    std::mutex m_mutex;
    bool m_tried = false;
    bool m_available = false;
};

}  // namespace platform::media
