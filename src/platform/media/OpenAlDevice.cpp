/*
 * Sets up the process-wide OpenAL output on demand and tears it down at program end. One mutex
 * covers both, and the outcome of the first attempt is remembered until close resets it.
 */
#include "platform/media/OpenAlDevice.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramEnd.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace platform::media {

OpenAlDevice& OpenAlDevice::shared() {
    // Never destroyed: sounds may end during exit.
    static auto* device = [] {
        auto* made = new OpenAlDevice();
        ProgramEnd::enrol(ProgramEnd::Stage::Services, [made] { made->close(); });
        return made;
    }();
    return *device;
}

bool OpenAlDevice::available() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A failure is remembered too, so later calls return false without probing or logging again.
    if (m_tried) return m_available;
    m_tried = true;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        log("Audio: no sound output device; sound is off");
        return false;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        log("Audio: the sound output device could not be set up; sound is off");
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    m_available = true;
    return true;
}

void OpenAlDevice::close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_available) {
        // No handles are stored; the device is found through the current context. It has to be
        // looked up before the context is released and destroyed, and OpenAL closes a device only
        // once its contexts are gone.
        ALCcontext* context = alcGetCurrentContext();
        ALCdevice* device = context != nullptr ? alcGetContextsDevice(context) : nullptr;
        alcMakeContextCurrent(nullptr);
        if (context != nullptr) alcDestroyContext(context);
        if (device != nullptr) alcCloseDevice(device);
    }
    // Clearing this lets the next available() try the device afresh.
    m_tried = false;
    m_available = false;
}

}  // namespace platform::media
