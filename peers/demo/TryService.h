#pragma once
// The loopback service of `corvina --try`, alive for as long as the program runs: the demo's
// service (login, offline messages, the web server with its configuration, directory, pages
// and payments), the demo room's server playing its live schedule (LiveRoom), a quieter server
// for each of the directory's other rooms, and the media server relaying the room host's clip
// without end, and the game server the hall's game lobby connects to. The login server listens
// at the first port the bundled configuration names for the service's login servers that is
// free, so that a program pointed at this service by its web address alone signs in from its
// first launch; a device without a saved sign-in is handed the trial account, whose offer waits
// for the person's tap. The user's partners are online, and whoever the user writes to over the
// offline channel answers. Its servers keep only their latest frames. Everything listens on
// 127.0.0.1.

#include "peers/demo/DemoClip.h"
#include "peers/demo/DemoMediaService.h"
#include "peers/demo/DemoRoomService.h"
#include "peers/demo/DemoService.h"
#include "peers/demo/LiveRoom.h"
#include "peers/demo/ServiceClock.h"
#include "peers/game/GamePeer.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace peers::demo {

class TryService {
public:
    // The login servers' ports in the bundled configuration, in the order a program tries
    // them (a server that turns it away gives way to the next).
    static constexpr std::array<uint16_t, 2> kLoginPorts = {9100, 9101};
    // Seconds of the host's clip, relayed over and over.
    static constexpr int kClipSeconds = 4;

    // `seed` chooses what the room's visitors do; the login server listens at the first of
    // `loginPorts` that is free, else at any.
    explicit TryService(uint32_t seed,
                        const std::vector<uint16_t>& loginPorts = {kLoginPorts.begin(), kLoginPorts.end()});
    ~TryService();
    TryService(const TryService&) = delete;
    TryService& operator=(const TryService&) = delete;

    // Makes the host's clip in `dir` with ffmpeg and lame (a few seconds: not on a thread that
    // must stay responsive) and relays it from then on; false with the reason when the tools
    // are missing or failed (the room then has no picture or sound).
    bool startHost(const std::filesystem::path& dir, std::string& error);
    bool hostStarted() const { return m_relay != nullptr; }

    DemoService& service() { return m_service; }
    const DemoService& service() const { return m_service; }
    const DemoRoomService& room() const { return m_room; }
    const LiveRoom& live() const { return *m_live; }
    // "http://127.0.0.1:<port>/".
    std::string webRoot() const { return m_service.web().baseUrl(); }
    // "127.0.0.1:<port>".
    std::string offlineAddress() const;
    // The arguments that point another corvina at this service.
    std::string arguments() const;
    // Empty while the login server listens at the first of its ports; else which port it took
    // for the one taken, and how another corvina started with arguments() signs in there.
    std::string loginNote() const;

private:
    // First: it stops before anything else goes, and goes last (the servers' threads give it
    // tasks, its tasks use the servers and the room's life).
    ServiceClock m_clock;
    std::unique_ptr<LiveRoom> m_live;
    std::vector<uint16_t> m_loginPorts;
    DemoService m_service;
    DemoMediaService m_media;
    DemoRoomService m_room;
    // The directory's other rooms: quieter, a host without a camera and a guest each.
    std::vector<std::unique_ptr<DemoRoomService>> m_quietRooms;
    // The game server the hall's game lobby connects to; it seats a player in the game chosen.
    GamePeer m_game;
    DemoClip m_clip;
    std::unique_ptr<DemoMediaService::Relay> m_relay;
};

}  // namespace peers::demo
