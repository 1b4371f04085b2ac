// The corvina program. `corvina --demo` runs the client against the loopback peers.
#include "platform/foundation/Log.h"

#include <cstring>

int main(int argc, char** argv) {
    bool demo = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--demo") == 0) demo = true;
    platform::log("corvina: the platform layer is up");
    if (demo) platform::log("corvina: demo mode (no screens are built yet)");
    return 0;
}
