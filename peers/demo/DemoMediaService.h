#pragma once
// The demo service's media server on 127.0.0.1: it names the room's host as on the
// microphone and relays the host's clip (H.264 pictures and MP3 sound) at play-out pace, over
// and over, as a host on the microphone goes on.

#include "peers/demo/DemoClip.h"
#include "peers/media/MediaPeer.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace peers::demo {

class DemoMediaService {
public:
    // Relays `clip` as `user`'s in `room` on a thread of its own, pass after pass (the pictures'
    // key-frame groups and the times going on), until this goes. The clip and the service
    // outlive it.
    class Relay {
    public:
        Relay(media::MediaPeer& server, const DemoClip& clip, uint32_t user, uint32_t room);
        ~Relay();
        Relay(const Relay&) = delete;
        Relay& operator=(const Relay&) = delete;

    private:
        std::mutex m_mutex;
        std::condition_variable m_cv;
        bool m_stop = false;
        std::thread m_thread;
    };

    DemoMediaService();
    uint16_t port() const { return m_server.port(); }
    // The server itself: every datagram the client sent is kept there.
    const media::MediaPeer& server() const { return m_server; }
    // The user whose media the server carries (the room's host).
    void setHost(uint32_t user);
    // A long-lived service keeps only the latest datagrams the server received.
    void keepOnlyLatestDatagrams() { m_server.udp().setKeepLimit(2000); }
    // Starts relaying `clip` as `user`'s in `room` (nothing when the service is told to be silent).
    std::unique_ptr<Relay> relay(const DemoClip& clip, uint32_t user, uint32_t room);

private:
    media::MediaPeer m_server;
};

}  // namespace peers::demo
