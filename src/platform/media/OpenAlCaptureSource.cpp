/*
 * Records 16-bit samples from the default input device and hands them over on request. A
 * successful open must come first; start then lets OpenAL fill its own ring, and read drains that
 * ring without waiting. The device pointer is the whole state: while it is null, start, stop, read
 * and close do nothing, so a failed open needs no cleanup.
 */
#include "platform/media/OpenAlCaptureSource.h"

#include "platform/foundation/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>

namespace platform::media {

OpenAlCaptureSource::~OpenAlCaptureSource() { close(); }

bool OpenAlCaptureSource::open(double sampleRate, int channels) {
    // An open source refuses a second open, which would otherwise overwrite the handle and leak
    // the device.
    if (m_device != nullptr || (channels != 1 && channels != 2) || sampleRate < 1000 || sampleRate > 192000) {
        return false;
    }
    // The size counts frames, not bytes: 48000 Hz gives 48000 frames, which is 192000 bytes in
    // stereo.
    const ALCsizei ringFrames = static_cast<ALCsizei>(sampleRate);  // one second of room
    ALCdevice* device = alcCaptureOpenDevice(nullptr, static_cast<ALCuint>(sampleRate),
                                             channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, ringFrames);
    if (device == nullptr) {
        static std::atomic<bool> reported{false};
        // exchange returns the earlier value, so one caller logs however many sources fail.
        if (!reported.exchange(true)) log("Audio: no sound input device; recording is off");
        return false;
    }
    m_device = device;
    m_channels = channels;
    return true;
}

void OpenAlCaptureSource::start() {
    if (m_device != nullptr) alcCaptureStart(static_cast<ALCdevice*>(m_device));
}

void OpenAlCaptureSource::stop() {
    if (m_device != nullptr) alcCaptureStop(static_cast<ALCdevice*>(m_device));
}

size_t OpenAlCaptureSource::read(int16_t* out, size_t maxFrames) {
    if (m_device == nullptr || maxFrames == 0) return 0;
    auto* device = static_cast<ALCdevice*>(m_device);
    ALCint available = 0;
    alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &available);
    // Asking OpenAL for more frames than it holds is an error, so the request is capped at what is
    // available.
    const size_t n = std::min(static_cast<size_t>(available > 0 ? available : 0), maxFrames);
    if (n > 0) alcCaptureSamples(device, out, static_cast<ALCsizei>(n));
    return n;
}

void OpenAlCaptureSource::close() {
    if (m_device == nullptr) return;
    alcCaptureStop(static_cast<ALCdevice*>(m_device));
    alcCaptureCloseDevice(static_cast<ALCdevice*>(m_device));
    m_device = nullptr;
}

}  // namespace platform::media
