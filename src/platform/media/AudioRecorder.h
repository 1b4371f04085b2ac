#pragma once
// Records linear PCM into a WAVE file (44-byte header, then the samples) with level meters.
// The samples come from the installed capture source: the microphone in the program, a
// tone or a file in tests. Creation fails cleanly when there is no input device.
//
// Any thread may call it. While recording, a thread of its own takes the samples; reading
// the time or the meters takes what has arrived first, so a test with a manual clock sees
// exactly the clock's worth of sound. The delegate hears the end on the main run loop.

#include "platform/media/AudioCaptureSource.h"
#include "platform/media/WaveFile.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::media {

class AudioRecorder;

class AudioRecorderDelegate {
public:
    virtual ~AudioRecorderDelegate() = default;
    virtual void audioRecorderDidFinishRecordingSuccessfully(AudioRecorder& /*recorder*/, bool /*flag*/) {}
    virtual void audioRecorderEncodeErrorDidOccur(AudioRecorder& /*recorder*/, const std::string& /*error*/) {}
};

struct AudioRecorderSettings {
    double sampleRate = 44100.0;
    int channels = 1;
    int bitDepth = 16;  // 8 (unsigned) or 16 (signed)
};

class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
public:
    static constexpr float kSilence = -160.0f;  // the meters' floor, in dB

    // Null with `error` set for unusable settings or when there is no input device.
    static std::shared_ptr<AudioRecorder> create(const std::filesystem::path& path,
                                                 const AudioRecorderSettings& settings, std::string* error = nullptr);
    ~AudioRecorder();

    void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate);
    // Creates (or empties) the file. record() does it when needed.
    bool prepareToRecord();
    bool record();
    void pause();
    // Ends the recording, completes the file and tells the delegate.
    void stop();
    bool isRecording() const;
    // Seconds recorded since record() (0 once stopped).
    double currentTime();
    const std::filesystem::path& url() const { return m_path; }
    const AudioRecorderSettings& settings() const { return m_settings; }
    bool deleteRecording();

    void setMeteringEnabled(bool enabled);
    bool isMeteringEnabled() const;
    // Measures the sound that arrived since the last update.
    void updateMeters();
    // dB relative to full scale: 0 is the loudest, kSilence is silence or metering off.
    float averagePowerForChannel(int channel) const;
    float peakPowerForChannel(int channel) const;

    AudioRecorder(std::filesystem::path path, const AudioRecorderSettings& settings,
                  std::unique_ptr<AudioCaptureSource> source);

private:
    bool prepareLocked();
    void pumpLocked();  // takes what the source has, writes it and feeds the meters
    void captureLoop();
    void finishLocked(std::unique_lock<std::mutex>& lock, bool* ok);

    const std::filesystem::path m_path;
    const AudioRecorderSettings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unique_ptr<AudioCaptureSource> m_source;
    std::weak_ptr<AudioRecorderDelegate> m_delegate;
    WaveFile m_file;
    bool m_prepared = false;
    bool m_recording = false;
    bool m_paused = false;
    bool m_threadStop = false;
    std::thread m_thread;
    uint64_t m_frames = 0;
    std::vector<int16_t> m_scratch;
    std::vector<uint8_t> m_bytes;
    bool m_metering = false;
    // Per channel: sum of squares, peak and count since the last update; the shown values.
    std::vector<double> m_sumSquares;
    std::vector<int> m_peak;
    uint64_t m_meterFrames = 0;
    std::vector<float> m_average;
    std::vector<float> m_peakPower;
};

}  // namespace platform::media
