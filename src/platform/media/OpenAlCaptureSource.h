/*
 * The device handle doubles as the open flag: null means closed, open sets it and close clears it.
 */
#pragma once
// The microphone through OpenAL Soft's capture device.

#include "platform/media/AudioCaptureSource.h"

namespace platform::media {

class OpenAlCaptureSource final : public AudioCaptureSource {
public:
    OpenAlCaptureSource() = default;
    ~OpenAlCaptureSource() override;
    bool open(double sampleRate, int channels) override;
    void start() override;
    void stop() override;
    size_t read(int16_t* out, size_t maxFrames) override;
    void close() override;

private:
    // Untyped so that this header needs no OpenAL include.
    void* m_device = nullptr;  // ALCdevice*
    int m_channels = 1;
};

}  // namespace platform::media
