/*
 * Drives one recorder from the main thread and moves the slow steps, starting, stopping and
 * converting, onto detached threads. initAudioRecord() has to succeed first: without a recorder
 * startRecording() reports false and stopAndConvert() returns without calling its callback. Worker
 * threads use their own copy of the recorder pointer and publish state through the atomic members;
 * results come back over the main queue.
 */
#include "debate/voice/BriskoVoiceRecording.h"

#include "debate/voice/Mp3Encoder.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"

#include <thread>

// The object must be owned by a shared pointer: startRecording() and stopAndConvert() call
// shared_from_this(), which throws otherwise.
std::shared_ptr<BriskoVoiceRecording> BriskoVoiceRecording::make(std::filesystem::path pcmPath,
                                                                 std::filesystem::path mp3Path) {
    return std::make_shared<BriskoVoiceRecording>(std::move(pcmPath), std::move(mp3Path));
}

std::shared_ptr<platform::media::AudioRecorder> BriskoVoiceRecording::recorder() const { return m_recorder; }

bool BriskoVoiceRecording::hasRecorder() const { return recorder() != nullptr; }

void BriskoVoiceRecording::activateSession() {
    using platform::media::AudioSession;
    std::string error;
    auto& session = AudioSession::sharedInstance();
    // The session is activated here only after the category was accepted.
    if (!session.setCategory(AudioSession::CategoryPlayAndRecord, 0, &error))
        platform::logf("Error creating session: {}", error);
    else
        session.setActive(true);
}

bool BriskoVoiceRecording::initAudioRecord(std::string* error) {
    if (hasRecorder()) return true;
    platform::media::AudioRecorderSettings settings;
    settings.sampleRate = kSampleRate;
    settings.channels = kChannels;
    settings.bitDepth = kBitDepth;
    std::string reason;
    auto made = platform::media::AudioRecorder::create(m_pcmPath, settings, &reason);
    // A recorder that cannot prepare its file is dropped, so the block below handles it like one
    // that could not be created.
    if (made && !made->prepareToRecord()) {
        reason = "cannot write " + m_pcmPath.string();
        made.reset();
    }
    if (!made) {
        platform::logf("BriskoVoiceRecording: no recorder: {}", reason);
        if (error) *error = reason;
        return false;
    }
    // A weak pointer, since this object owns the recorder and a strong one back would keep both
    // alive for good.
    made->setDelegate(weak_from_this());
    made->setMeteringEnabled(true);
    // Stored last, so hasRecorder() is true only for a recorder that has been prepared.
    m_recorder = std::move(made);
    return true;
}

void BriskoVoiceRecording::startRecording(std::function<void(bool started)> done) {
    auto self = shared_from_this();
    // The capture list runs on the calling thread, so m_recorder is not read from the worker.
    std::thread([self, rec = recorder(), done = std::move(done)] {
        self->m_recording.store(true);
        const bool started = rec && rec->record();
        if (!started) {
            self->m_recording.store(false);
            platform::log("BriskoVoiceRecording: the recorder did not start");
        }
        if (done) platform::dispatch::async(platform::dispatch::mainQueue(), [done, started] { done(started); });
    }).detach();
}

float BriskoVoiceRecording::averagePower() {
    auto rec = recorder();
    if (!rec) return platform::media::AudioRecorder::kSilence;
    // The meters must be refreshed first, or the reading below would be an old one.
    rec->updateMeters();
    return rec->averagePowerForChannel(0);
}

double BriskoVoiceRecording::currentTime() {
    auto rec = recorder();
    return rec ? rec->currentTime() : 0;
}

void BriskoVoiceRecording::stopAndConvert(std::function<void(bool ok, const std::string& error)> finish) {
    auto rec = recorder();
    if (!rec) return;
    auto self = shared_from_this();
    std::thread([self, rec, finish = std::move(finish)]() mutable {
        // Taken before stop() and before the conversion starts, so the length is already stored
        // when `finish` runs.
        self->m_recordTime.store(rec->currentTime());
        rec->stop();
        std::thread([self, finish = std::move(finish)] {
            std::string error;
            const bool ok = mp3encoder::waveToMp3(self->m_pcmPath, self->m_mp3Path, &error);
            if (!ok) platform::logf("BriskoVoiceRecording: conversion failed: {}", error);
            // The lambda refers to `ok` and `error` on this thread's stack; the synchronous call
            // keeps them alive until it is done. `finish` is called unchecked, so unlike `done`
            // above it must not be empty.
            platform::dispatch::sync(platform::dispatch::mainQueue(), [&] { finish(ok, error); });
        }).detach();
    }).detach();
}

// Runs the handler whatever the flag says, and leaves isRecording() as it is; that changes through
// setRecording().
void BriskoVoiceRecording::audioRecorderDidFinishRecordingSuccessfully(platform::media::AudioRecorder& /*recorder*/,
                                                                       bool /*flag*/) {
    if (m_onStopped) m_onStopped();
}
