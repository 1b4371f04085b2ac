#pragma once
// A PulseAudio server of the test program's own: a private runtime folder, no system daemon and
// no desktop's sound, one null sink whose monitor is the default source, so that what the program
// plays through OpenAL comes back through its capture on a machine without sound hardware. The
// program's environment points PulseAudio's clients and OpenAL at it while it runs.

#include <filesystem>
#include <string>

namespace soundtest {

class PrivateSoundServer {
public:
    enum class State { Running, Missing, Failed };

    // Starts the server and waits until it accepts clients (PulseAudio's own start-up report).
    PrivateSoundServer();
    // Ends the server and removes its folder.
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    State state() const { return m_state; }
    // Why the server is not running (Missing: what to install; Failed: the server's log).
    const std::string& problem() const { return m_problem; }

private:
    void start();
    bool writeStartScript() const;
    void fail(const std::string& what);

    State m_state = State::Failed;
    std::string m_problem;
    std::filesystem::path m_dir;
};

}  // namespace soundtest
