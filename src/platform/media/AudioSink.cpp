/*
 * Chooses what kind of sink audio is played through: the installed factory's, or an OpenAL one
 * when none is set. Replacing the factory affects later create() calls only.
 */
#include "platform/media/AudioSink.h"

#include "platform/media/OpenAlSink.h"

#include <mutex>

namespace platform::media {

namespace {
std::mutex& factoryMutex() {
    static std::mutex m;
    return m;
}
AudioSink::Factory& factorySlot() {
    static auto* f = new AudioSink::Factory();  // never destroyed: sinks may be made during exit
    return *f;
}
}  // namespace

std::shared_ptr<AudioSink> AudioSink::create() {
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(factoryMutex());
        // Copied so that the factory runs without the lock and may itself call setFactory() or
        // create().
        factory = factorySlot();
    }
    if (factory) return factory();
    return std::make_shared<OpenAlSink>();
}

void AudioSink::setFactory(Factory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex());
    factorySlot() = std::move(factory);
}

}  // namespace platform::media
