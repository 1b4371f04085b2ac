/*
 * Hands out capture sources from one process-wide factory slot guarded by a mutex, with OpenAL
 * capture when the slot is empty.
 */
#include "platform/media/AudioCaptureSource.h"

#include "platform/media/OpenAlCaptureSource.h"

#include <mutex>

namespace platform::media {

namespace {
std::mutex& factoryMutex() {
    static std::mutex m;
    return m;
}
AudioCaptureSource::Factory& factorySlot() {
    // Never deleted, so the slot stays valid while other statics are destroyed at exit.
    static auto* f = new AudioCaptureSource::Factory();
    return *f;
}
}  // namespace

std::unique_ptr<AudioCaptureSource> AudioCaptureSource::create() {
    // Copied out so that the factory runs without the lock.
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(factoryMutex());
        factory = factorySlot();
    }
    if (factory) return factory();
    return std::make_unique<OpenAlCaptureSource>();
}

void AudioCaptureSource::setFactory(Factory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex());
    factorySlot() = std::move(factory);
}

}  // namespace platform::media
