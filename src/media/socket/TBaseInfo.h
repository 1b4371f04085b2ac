#pragma once
// Where and as whom the media connection of a room is made. The facade fills it and hands
// it by address to the transport, which keeps its own copy of what it needs.

#include <cstdint>

struct TBASEINFO {
    char szServerIP[100] = {};  // dotted IPv4 text; two addresses may be separated by ";"
    uint32_t nServerPort = 0;   // media server UDP port
    int32_t nUserID = 0;        // the local user's number
    int32_t nRoomID = 0;        // the room (or channel) number
    int32_t nPlayDelay = 0;     // play-out delay in ms; 0 lets the server's value apply
    bool bReserved = false;     // always false from the facade; stored, not used
    int32_t nThreadSleep = 0;   // UDP thread period in ms, used when 1 to 99
};
