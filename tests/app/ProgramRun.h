#pragma once
// Runs the corvina program as a child process with its standard output and error captured.

#include "platform/foundation/BuildSlowdown.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace apptest {

// How many times longer the program takes in this build (ThreadSanitizer's slowdown): the
// bounds on the program's own times are stretched by this.
inline constexpr int kSlowdown = platform::kBuildSlowdown;

// What an AddressSanitizer build adds to a program's exit, `_exit` included: LeakSanitizer scans
// the whole heap once the program has ended (about a second and a half for the windowed program
// on a loaded machine). A bound on how soon the program exits allows for it; other builds hold the
// bound at full strength.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::chrono::milliseconds kExitScan{4000};
#else
inline constexpr std::chrono::milliseconds kExitScan{0};
#endif

struct ProgramResult {
    bool exited = false;  // ended by itself within the bound (else it was killed)
    int status = -1;      // exit status when it exited normally; 128 + n when ended by signal n
    std::string out;
    std::string err;
};

struct ProgramRun {
    std::vector<std::string> arguments;
    std::filesystem::path workingDir;        // empty: the test's own
    std::map<std::string, std::string> env;  // set (an empty value unsets) over the test's environment
    // Only a hang's end: the whole demo under AddressSanitizer beside a full suite on two cores
    // takes up to a minute and a half.
    std::chrono::seconds bound{240 * kSlowdown};
    // Called with each complete line of standard output as it arrives, with the child's pid.
    std::function<void(const std::string& line, int pid)> onOutLine;

    ProgramResult run() const;
};

// The built program.
std::filesystem::path program();

// The environment of a program whose home is `home` and whose temporary files go to `tmp` (when
// given; its data root is the default one under the home). The service's other hosts (pictures,
// statistics) stay the built-in ones: a proxy on a closed loopback port refuses them at once, so
// that no request leaves the machine and none waits on a name lookup.
std::map<std::string, std::string> boxedEnvironment(const std::filesystem::path& home,
                                                    const std::filesystem::path& tmp = {});

}  // namespace apptest
