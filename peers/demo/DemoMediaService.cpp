/*
 * Plays a recorded clip to the media server's clients in real time, on one thread per relay. The
 * constructor merges pictures and sound into one timeline, and the thread walks it again and
 * again, sleeping until each unit is due. Destroying the relay sets the stop flag, wakes the
 * thread and joins it, so the clip and server must live until then. When the silent fault is set,
 * no relay is made and the server's answers are switched off.
 */
#include "peers/demo/DemoMediaService.h"

#include "peers/demo/DemoFault.h"
#include "platform/foundation/Clock.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <string_view>
#include <utility>

namespace peers::demo {

namespace {

// A video unit's key-frame group is the four bytes after its output type.
constexpr size_t kGroupAt = 4;

// Reads the number lowest byte first: bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
uint32_t groupOf(const DemoClip::Bytes& unit) {
    uint32_t group = 0;
    for (size_t i = 0; i < 4; ++i) group |= static_cast<uint32_t>(unit[kGroupAt + i]) << (8 * i);
    return group;
}

// The unit as the `round`-th pass over a clip of `groups` key-frame groups carries it: its
// group follows the earlier passes' groups.
DemoClip::Bytes inRound(const DemoClip::Bytes& unit, uint32_t round, uint32_t groups) {
    // The clip's own unit stays unchanged, so each round adds to the original number: with 3
    // groups, group 1 becomes 4 in round 1 and 7 in round 2.
    DemoClip::Bytes moved = unit;
    const uint32_t group = groupOf(unit) + round * groups;
    for (size_t i = 0; i < 4; ++i) moved[kGroupAt + i] = static_cast<uint8_t>(group >> (8 * i));
    return moved;
}

}  // namespace

DemoMediaService::Relay::Relay(media::MediaPeer& server, const DemoClip& clip, uint32_t user, uint32_t room) {
    // (milliseconds into the clip) -> (audio?, unit index), in time order.
    std::multimap<uint32_t, std::pair<bool, size_t>> timeline;
    for (size_t i = 0; i < clip.video.size(); ++i)
        timeline.emplace(static_cast<uint32_t>(i * 1000 / DemoClip::kFrameRate), std::make_pair(false, i));
    for (size_t i = 0; i < clip.audio.size(); ++i)
        timeline.emplace(static_cast<uint32_t>(i * DemoClip::kAudioUnitMs), std::make_pair(true, i));
    if (timeline.empty()) return;
    // A pass lasts as long as the clip plays.
    const uint32_t passMs = static_cast<uint32_t>(
        std::max(clip.video.size() * 1000 / DemoClip::kFrameRate, clip.audio.size() * DemoClip::kAudioUnitMs));
    const uint32_t groups =
        clip.video.empty() || clip.video.back().size() < kGroupAt + 4 ? 0 : groupOf(clip.video.back());
    m_thread = std::thread([this, &server, &clip, timeline = std::move(timeline), user, room, passMs, groups] {
        media::MediaStream stream(user, room);
        const platform::Nanos start = platform::Clock::now();
        std::unique_lock lock(m_mutex);
        for (uint32_t round = 0;; ++round) {
            for (const auto& [clipMs, unit] : timeline) {
                const uint32_t ms = round * passMs + clipMs;
                // Due times count from the common start, not from the previous send, so small
                // delays don't add up.
                const platform::Nanos due = start + std::chrono::milliseconds(ms);
                while (!m_stop && platform::Clock::now() < due) platform::Clock::current().waitUntil(m_cv, lock, due);
                if (m_stop) return;
                const auto bytes =
                    unit.first ? clip.audio[unit.second] : inRound(clip.video[unit.second], round, groups);
                const std::string_view payload(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                // Stream times start at 1000 and run on across passes: with a pass of 2000 ms, the
                // unit at 40 ms in round 1 carries 3040.
                const uint32_t time = 1000 + ms;
                server.send(unit.first ? stream.audio(time, payload) : stream.video(time, payload));
            }
        }
    });
}

DemoMediaService::Relay::~Relay() {
    {
        // Setting the flag under the mutex keeps the thread from testing it just before the change
        // and then sleeping through the notify.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

DemoMediaService::DemoMediaService() {
    if (demoFault() != DemoFault::MediaSilent) return;
    m_server.setAnswerLogins(false);
    m_server.setAnswerReliable(false);
}

void DemoMediaService::setHost(uint32_t user) { m_server.setUsers({{user, 3}}); }

std::unique_ptr<DemoMediaService::Relay> DemoMediaService::relay(const DemoClip& clip, uint32_t user, uint32_t room) {
    // Callers get a null pointer here and must allow for it.
    if (demoFault() == DemoFault::MediaSilent) return nullptr;
    return std::make_unique<Relay>(m_server, clip, user, room);
}

}  // namespace peers::demo
