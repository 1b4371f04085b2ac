#pragma once
// A test microphone that hears a sine tone of a given frequency and amplitude (1 = full
// scale) in every channel, paced by the installed Clock.

#include "platform/media/PacedCaptureSource.h"

namespace platform::media {

class ToneCaptureSource final : public PacedCaptureSource {
public:
    ToneCaptureSource(double frequency, double amplitude) : m_frequency(frequency), m_amplitude(amplitude) {}

    // Makes every recorder of the process hear this tone (until the factory is replaced).
    static void install(double frequency, double amplitude);

private:
    void generate(int16_t* out, uint64_t first, size_t frames) override;
    double m_frequency;
    double m_amplitude;
};

}  // namespace platform::media
