#pragma once
// One voice recording at a time into a fixed PCM file, and its conversion into a fixed MP3
// file: the recorder (made once, 16-bit mono linear PCM), the recording thread, the stop
// thread and the conversion thread, which hands its result to the main thread and waits until
// it has been handled. The debate screen and the comment screen of past debates drive it and
// add their own checks and upload.
//
// Main thread, except where said. The flags and the recorded time are shared with the three
// worker threads and are atomic; the threads hold the object alive while they run.

#include "platform/media/AudioRecorder.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class BriskoVoiceRecording : public std::enable_shared_from_this<BriskoVoiceRecording>,
                             public platform::media::AudioRecorderDelegate {
public:
    // The recording's format: the recorder's rate and channel count are what the MP3 gets.
    static constexpr double kSampleRate = 44100.0;
    static constexpr int kChannels = 1;
    static constexpr int kBitDepth = 16;

    static std::shared_ptr<BriskoVoiceRecording> make(std::filesystem::path pcmPath, std::filesystem::path mp3Path);
    BriskoVoiceRecording(std::filesystem::path pcmPath, std::filesystem::path mp3Path)
        : m_pcmPath(std::move(pcmPath)), m_mp3Path(std::move(mp3Path)) {}

    const std::filesystem::path& pcmPath() const { return m_pcmPath; }
    const std::filesystem::path& mp3Path() const { return m_mp3Path; }

    // Makes and prepares the recorder once. False with `error` set when it cannot be made or
    // its file cannot be written; the next call tries again.
    bool initAudioRecord(std::string* error = nullptr);
    // Sets the shared audio session to play and record and makes it active; a refusal is logged.
    static void activateSession();
    bool hasRecorder() const;
    // The recorder takes sound now.
    bool recorderRunning() const { return m_recorder && m_recorder->isRecording(); }
    // Starts recording on a thread of its own; `done(started)` then runs on the main thread
    // (false when the recorder refused to start).
    void startRecording(std::function<void(bool started)> done);
    // The recorder runs (set on the recording thread just before it starts).
    bool isRecording() const { return m_recording.load(); }
    void setRecording(bool recording) { m_recording.store(recording); }
    // Main thread, while recording: refreshes and reads the meters.
    float averagePower();
    double currentTime();
    // On a thread: takes the time, stops the recorder; then on another thread converts the
    // file and runs `finish(ok, error)` on the main thread, waiting until it has run. Does
    // nothing without a recorder.
    void stopAndConvert(std::function<void(bool ok, const std::string& error)> finish);

    double recordTime() const { return m_recordTime.load(); }
    void setRecordTime(double seconds) { m_recordTime.store(seconds); }
    bool hasMp3File() const { return m_hasMp3File.load(); }
    void setHasMp3File(bool has) { m_hasMp3File.store(has); }

    // Runs on the main thread whenever the recorder has stopped.
    void setOnRecorderStopped(std::function<void()> handler) { m_onStopped = std::move(handler); }
    void audioRecorderDidFinishRecordingSuccessfully(platform::media::AudioRecorder& recorder, bool flag) override;

private:
    std::shared_ptr<platform::media::AudioRecorder> recorder() const;

    const std::filesystem::path m_pcmPath;
    const std::filesystem::path m_mp3Path;
    std::shared_ptr<platform::media::AudioRecorder> m_recorder;  // main thread only; threads get copies
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_hasMp3File{false};
    std::atomic<double> m_recordTime{0.0};
    std::function<void()> m_onStopped;
};
