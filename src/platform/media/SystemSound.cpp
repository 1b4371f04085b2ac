/*
 * Keeps the encoded bytes of registered sounds and starts a fresh player for each play. The
 * registry owns every player from just before it starts until the reaper, its delegate, hears that
 * it finished or failed to decode. One mutex guards the maps and lists, and it is released around
 * calls into a player that may lead back to the reaper.
 */
#include "platform/media/SystemSound.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioPlayer.h"

#include <algorithm>

namespace platform::media {

struct SystemSound::Registry {
    std::mutex mutex;
    SoundId next = 1;
    std::map<SoundId, std::string> sounds;  // the file's bytes
    std::vector<std::shared_ptr<AudioPlayer>> playing;
    std::shared_ptr<AudioPlayerDelegate> reaper;
};

namespace {
// Drops a finished player from the registry.
struct Reaper : AudioPlayerDelegate {
    explicit Reaper(std::function<void(AudioPlayer&)> drop) : drop(std::move(drop)) {}
    void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer& p, bool) override { drop(p); }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer& p, const std::string&) override { drop(p); }
    std::function<void(AudioPlayer&)> drop;
};
}  // namespace

SystemSound::Registry& SystemSound::registry() {
    // Allocated once and never destroyed, so the raw pointer captured by the reaper stays valid
    // through exit.
    static auto* r = [] {
        auto* reg = new Registry();
        reg->reaper = std::make_shared<Reaper>([reg](AudioPlayer& p) {
            // Declared before the lock because locals are destroyed in reverse order. Destroying
            // the player could otherwise happen with the mutex held.
            std::shared_ptr<AudioPlayer> keep;  // destroyed after the lock is released
            std::lock_guard<std::mutex> lock(reg->mutex);
            auto it = std::find_if(reg->playing.begin(), reg->playing.end(),
                                   [&](const std::shared_ptr<AudioPlayer>& x) { return x.get() == &p; });
            if (it != reg->playing.end()) {
                keep = *it;
                reg->playing.erase(it);
            }
        });
        return reg;
    }();
    return *r;
}

SystemSound::SoundId SystemSound::create(const std::filesystem::path& path) {
    std::string error;
    auto bytes = readFile(path, &error);
    // Decoding here only proves that the file is playable; the result is discarded and the
    // original bytes are stored.
    if (!bytes || !AudioDecoder::decode(*bytes, &error)) {
        logf("Audio: no system sound from {}: {}", path.string(), error);
        return 0;
    }
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Ids start at 1, which leaves 0 free to report failure.
    const SoundId id = r.next++;
    r.sounds.emplace(id, std::move(*bytes));
    return id;
}

bool SystemSound::play(SoundId id) {
    auto& r = registry();
    std::shared_ptr<AudioPlayer> player;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.sounds.find(id);
        if (it == r.sounds.end()) return false;
        player = AudioPlayer::createWithData(it->second);
    }
    if (!player) return false;
    // Runs unlocked, as does play() below: the reaper locks the same non-recursive mutex, so a
    // callback on this thread would deadlock.
    player->setDelegate(r.reaper);
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.playing.push_back(player);  // before it can finish
    }
    if (player->play()) return true;
    std::lock_guard<std::mutex> lock(r.mutex);
    // Harmless if the reaper has already dropped the player, since remove then finds nothing.
    r.playing.erase(std::remove(r.playing.begin(), r.playing.end(), player), r.playing.end());
    return false;
}

void SystemSound::dispose(SoundId id) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Players already started stay in the playing list; only new plays of this id fail.
    r.sounds.erase(id);
}

size_t SystemSound::playingCount() {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.playing.size();
}

}  // namespace platform::media
