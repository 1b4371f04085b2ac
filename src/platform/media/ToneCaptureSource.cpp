#include "platform/media/ToneCaptureSource.h"

#include <algorithm>
#include <cmath>

namespace platform::media {

void ToneCaptureSource::install(double frequency, double amplitude) {
    AudioCaptureSource::setFactory(
        [frequency, amplitude] { return std::make_unique<ToneCaptureSource>(frequency, amplitude); });
}

void ToneCaptureSource::generate(int16_t* out, uint64_t first, size_t frames) {
    const double step = 2.0 * M_PI * m_frequency / m_rate;
    const double scale = std::clamp(m_amplitude, 0.0, 1.0) * 32767.0;
    for (size_t i = 0; i < frames; ++i) {
        // The phase is taken modulo one period of the frame index to stay exact over time.
        const double phase = std::fmod(static_cast<double>(first + i) * step, 2.0 * M_PI);
        const auto s = static_cast<int16_t>(std::lround(std::sin(phase) * scale));
        for (int c = 0; c < m_channels; ++c) *out++ = s;
    }
}

}  // namespace platform::media
