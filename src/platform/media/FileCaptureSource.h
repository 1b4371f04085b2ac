#pragma once
// A test microphone that hears a WAVE file (of the recorder's rate and channel count),
// paced by the installed Clock, then silence.

#include "platform/media/PacedCaptureSource.h"

#include <filesystem>
#include <vector>

namespace platform::media {

class FileCaptureSource final : public PacedCaptureSource {
public:
    explicit FileCaptureSource(std::filesystem::path path) : m_path(std::move(path)) {}

    // Makes every recorder of the process hear this file.
    static void install(const std::filesystem::path& path);

private:
    bool accepts(double sampleRate, int channels) override;
    void generate(int16_t* out, uint64_t first, size_t frames) override;
    std::filesystem::path m_path;
    std::vector<int16_t> m_samples;
};

}  // namespace platform::media
