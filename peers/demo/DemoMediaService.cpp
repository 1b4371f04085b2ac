#include "peers/demo/DemoMediaService.h"

#include "peers/demo/DemoFault.h"
#include "platform/foundation/Clock.h"

#include <chrono>
#include <map>
#include <string_view>
#include <utility>

namespace peers::demo {

DemoMediaService::Relay::Relay(media::MediaPeer& server, const DemoClip& clip, uint32_t user, uint32_t room) {
    // (milliseconds into the clip) -> (audio?, unit index), in time order.
    std::multimap<uint32_t, std::pair<bool, size_t>> timeline;
    for (size_t i = 0; i < clip.video.size(); ++i)
        timeline.emplace(static_cast<uint32_t>(i * 1000 / DemoClip::kFrameRate), std::make_pair(false, i));
    for (size_t i = 0; i < clip.audio.size(); ++i)
        timeline.emplace(static_cast<uint32_t>(i * DemoClip::kAudioUnitMs), std::make_pair(true, i));
    m_thread = std::thread([this, &server, &clip, timeline = std::move(timeline), user, room] {
        media::MediaStream stream(user, room);
        const platform::Nanos start = platform::Clock::now();
        std::unique_lock lock(m_mutex);
        for (const auto& [ms, unit] : timeline) {
            const platform::Nanos due = start + std::chrono::milliseconds(ms);
            while (!m_stop && platform::Clock::now() < due) platform::Clock::current().waitUntil(m_cv, lock, due);
            if (m_stop) return;
            const auto& bytes = unit.first ? clip.audio[unit.second] : clip.video[unit.second];
            const std::string_view payload(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            const uint32_t time = 1000 + ms;
            server.send(unit.first ? stream.audio(time, payload) : stream.video(time, payload));
        }
    });
}

DemoMediaService::Relay::~Relay() {
    {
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
    if (demoFault() == DemoFault::MediaSilent) return nullptr;
    return std::make_unique<Relay>(m_server, clip, user, room);
}

}  // namespace peers::demo
