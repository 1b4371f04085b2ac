#pragma once
// A step of `corvina --demo`: the game page opened through its library, with a small page
// model standing in for the game's script. The model sets the head rule, connects to a
// loopback game server, sends one packet when connected, and keeps every script call the
// page makes; the server answers the packet with one of its own.

#include "peers/game/GamePeer.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class DemoGame {
public:
    DemoGame();
    ~DemoGame();
    DemoGame(const DemoGame&) = delete;
    DemoGame& operator=(const DemoGame&) = delete;

    // Runs the page until the server's answer reached the script; false (with the reason)
    // when it did not within `timeout` or `stopped` said so.
    bool play(std::chrono::milliseconds timeout, const std::function<bool()>& stopped, std::string& error);

    const std::string& host() const { return m_host; }
    size_t bytesSent() const { return m_sent; }
    // The script calls the page made, in order.
    const std::vector<std::string>& scriptCalls() const { return m_calls; }

private:
    peers::GamePeer m_game;
    std::string m_host;
    size_t m_sent = 0;
    std::vector<std::string> m_calls;
};
