#pragma once
// A capture source for tests that makes its samples as the installed Clock moves: after
// t seconds of recording exactly ⌊t × rate⌋ frames are available, so a manual clock decides
// what a recorder has heard. Subclasses say what the samples are.

#include "platform/foundation/Clock.h"
#include "platform/media/AudioCaptureSource.h"

namespace platform::media {

class PacedCaptureSource : public AudioCaptureSource {
public:
    bool open(double sampleRate, int channels) override;
    void start() override;
    void stop() override;
    size_t read(int16_t* out, size_t maxFrames) override;

protected:
    // Writes `frames` interleaved frames beginning at frame `first` of the recording.
    virtual void generate(int16_t* out, uint64_t first, size_t frames) = 0;
    virtual bool accepts(double /*sampleRate*/, int /*channels*/) { return true; }

    double m_rate = 0;
    int m_channels = 0;

private:
    bool m_running = false;
    Nanos m_runningSince{0};
    Nanos m_runBefore{0};  // recorded time of earlier runs
    uint64_t m_produced = 0;
};

}  // namespace platform::media
