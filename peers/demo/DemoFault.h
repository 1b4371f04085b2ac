#pragma once
// The demo service can be told to misbehave, so that a run shows how the client and the
// program's steps fail: CORVINA_DEMO_FAULT=room-list-500 (the web server answers 500 for the
// room list), room-refused (the room server refuses the entry with result 6) or media-silent
// (the media server neither answers nor relays). Anything else, or nothing: no fault.

namespace peers::demo {

enum class DemoFault { None, RoomList500, RoomRefused, MediaSilent };

// Read from the environment once.
DemoFault demoFault();
const char* demoFaultName(DemoFault fault);

}  // namespace peers::demo
