#pragma once
// `corvina --try`: the program against a live loopback service of its own (peers/demo's
// TryService), for as long as the person likes. With a display the application opens in its
// window as the demo's returning user (or as whoever `--home DIR` last signed in); without one,
// or with --headless, only the service runs and one line tells the --web and --offmsg arguments
// that point another corvina at it. SIGINT, SIGTERM or closing the window ends it (status 0).

#include "platform/foundation/Value.h"

#include <cstddef>
#include <string>

class Interrupts;
struct Options;

// The service's `index`-th push (they come in turn) to the signed-in `user`: an activity push,
// whose 启动 opens the service's activity page.
platform::Value tryPush(size_t index, const std::string& user);

// Runs the try-out; the program's exit status.
int runTry(const Options& options, const Interrupts& interrupts);
