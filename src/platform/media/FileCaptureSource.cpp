/*
 * Feeds recorders from a WAVE file instead of a microphone. accepts() loads the whole file into
 * m_samples as 16-bit values, and generate() then copies from there by position, so accepts() must
 * succeed first.
 */
#include "platform/media/FileCaptureSource.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/media/WaveFile.h"

namespace platform::media {

void FileCaptureSource::install(const std::filesystem::path& path) {
    AudioCaptureSource::setFactory([path] { return std::make_unique<FileCaptureSource>(path); });
}

bool FileCaptureSource::accepts(double sampleRate, int channels) {
    const auto bytes = readFile(m_path);
    const auto info = bytes ? WaveFile::parse(*bytes) : std::nullopt;
    // Nothing is resampled or remixed, so rate and channel count must match exactly. An unreadable
    // file is refused the same way.
    if (!info || info->format.sampleRate != sampleRate || info->format.channels != channels) {
        logf("Audio: {} is not a WAVE file of {} Hz, {} channel(s)", m_path.string(), sampleRate, channels);
        return false;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->data() + info->dataOffset);
    if (info->format.bitsPerChannel == 8) {
        m_samples.resize(info->dataSize);
        // 8-bit WAVE samples are unsigned with silence at 128: 128 becomes 0, 0 becomes -32768 and
        // 255 becomes 32512.
        for (size_t i = 0; i < info->dataSize; ++i) m_samples[i] = static_cast<int16_t>((data[i] - 128) << 8);
    } else {
        m_samples.resize(info->dataSize / 2);
        for (size_t i = 0; i < m_samples.size(); ++i) {
            // Low byte first: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives -1.
            m_samples[i] = static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        }
    }
    return true;
}

void FileCaptureSource::generate(int16_t* out, uint64_t first, size_t frames) {
    const uint64_t ch = static_cast<uint64_t>(m_channels);
    // Positions count frames while m_samples is interleaved: in stereo, first 100 with 50 frames
    // reads values 200 to 299. Past the end it writes zeros.
    for (uint64_t i = first * ch, end = (first + frames) * ch; i < end; ++i) {
        *out++ = i < m_samples.size() ? m_samples[i] : 0;
    }
}

}  // namespace platform::media
