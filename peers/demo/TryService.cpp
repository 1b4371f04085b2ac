#include "peers/demo/TryService.h"

#include <fmt/format.h>

#include <system_error>

namespace peers::demo {

TryService::TryService(uint32_t seed)
    : m_room(m_service.account().number, m_service.account().nickname, m_media.port()) {
    m_live = std::make_unique<LiveRoom>(m_room, m_clock, seed);
    m_service.listRooms(m_room.host(), m_room.port());
    m_service.listFavorites(m_room.host(), m_room.port());
    m_service.answerOfflineLines(m_clock);
    m_service.keepOnlyLatestFrames();
    m_room.server().setKeepLimit(2000);
    m_media.keepOnlyLatestDatagrams();
    m_media.setHost(DemoRoomService::kHostID);
    // The returning user is a member of some standing, as the login server says.
    m_room.setSelfLevel(m_service.account().level);
    // A device without a saved sign-in gets the 7-day trial account, as from the real service.
    m_service.handOutTrialAccounts(true);
}

TryService::~TryService() {
    // Nothing runs on the clock from here on; the servers and the relay then end as members go.
    m_clock.stop();
}

bool TryService::startHost(const std::filesystem::path& dir, std::string& error) {
    if (!DemoClip::toolsPresent()) {
        error = "ffmpeg or lame is not installed";
        return false;
    }
    const bool made = m_clip.make(dir, kClipSeconds, error);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!made) return false;
    m_relay = m_media.relay(m_clip, DemoRoomService::kHostID, static_cast<uint32_t>(DemoRoomService::kRoomID));
    return m_relay != nullptr;
}

std::string TryService::offlineAddress() const {
    return fmt::format("{}:{}", m_service.offline().host(), m_service.offline().port());
}

std::string TryService::arguments() const { return fmt::format("--web {} --offmsg {}", webRoot(), offlineAddress()); }

}  // namespace peers::demo
