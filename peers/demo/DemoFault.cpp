/*
 * Turns the text of one environment variable into a fault by comparing it with the names
 * demoFaultName gives out, so each spelling is kept in one place; text that matches none of them
 * counts as no fault.
 */
#include "peers/demo/DemoFault.h"

#include <cstdlib>
#include <string_view>

namespace peers::demo {

namespace {

constexpr DemoFault kFaults[] = {DemoFault::RoomList500, DemoFault::RoomRefused, DemoFault::MediaSilent};

DemoFault readFault() {
    const char* value = std::getenv("CORVINA_DEMO_FAULT");
    if (value == nullptr) return DemoFault::None;
    for (DemoFault fault : kFaults)
        if (std::string_view(value) == demoFaultName(fault)) return fault;
    return DemoFault::None;
}

}  // namespace

DemoFault demoFault() {
    // The static is filled on the first call, so a later change to the environment has no effect.
    static const DemoFault fault = readFault();
    return fault;
}

const char* demoFaultName(DemoFault fault) {
    switch (fault) {
        case DemoFault::RoomList500: return "room-list-500";
        case DemoFault::RoomRefused: return "room-refused";
        case DemoFault::MediaSilent: return "media-silent";
        case DemoFault::None: break;
    }
    return "none";
}

}  // namespace peers::demo
