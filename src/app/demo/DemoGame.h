#pragma once
// A step of `corvina --demo`: the game page opened through its library, with a small page
// model standing in for the game's script. The model sets the head rule, connects to a
// loopback game server, sends one packet when connected, and keeps every script call the
// page makes; the server answers the packet with one of its own. Given the service's sounds,
// the model then asks the page to play a sound effect and its background music, which the page
// downloads, keeps and plays.

#include "peers/game/GamePeer.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class HPlatformViewController;

class DemoGame {
public:
    DemoGame();
    ~DemoGame();
    DemoGame(const DemoGame&) = delete;
    DemoGame& operator=(const DemoGame&) = delete;

    // Runs the page until the server's answer reached the script; false (with the reason)
    // when it did not within `timeout` or `stopped` said so.
    bool play(std::chrono::milliseconds timeout, const std::function<bool()>& stopped, std::string& error);
    // The addresses of the sound effect and the music the script asks for (none when empty).
    void setSounds(std::string effect, std::string music) {
        m_effect = std::move(effect);
        m_music = std::move(music);
    }
    // What the page played of them ("" when no sound was asked for).
    const std::string& soundsPlayed() const { return m_played; }

    const std::string& host() const { return m_host; }
    size_t bytesSent() const { return m_sent; }
    // The script calls the page made, in order.
    const std::vector<std::string>& scriptCalls() const { return m_calls; }

private:
    bool playSounds(HPlatformViewController& page, std::chrono::milliseconds timeout,
                    const std::function<bool()>& stopped, std::string& error);

    peers::GamePeer m_game;
    std::string m_host;
    size_t m_sent = 0;
    std::vector<std::string> m_calls;
    std::string m_effect, m_music, m_played;
};
