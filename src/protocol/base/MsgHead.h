#pragma once
// The 16-byte little-endian header at the start of every chat-protocol message, and the
// message callback through which the TCP clients report to their receivers.

#include <cstdint>
#include <cstring>

struct MsgHead {
    uint32_t dwMessageLength;  // total bytes, header included
    uint32_t dwCommandID;
    uint32_t dwTime;      // seconds since 1970 when the sender built the message
    uint32_t dwSequence;  // request number, or 0
};
static_assert(sizeof(MsgHead) == 16);

constexpr uint32_t MSG_HEAD_LENGTH = 16;
constexpr uint32_t MAX_MESSAGE_LENGTH = 0xA00000;  // 10,485,760 bytes

// Reported by every client with (0, 0, null) when its connection drops.
constexpr int WM_CONNECTION_LOST = 1133;
// Made by a receiver itself (never by a client) to run a reconnect as one of its events.
constexpr int WM_RECONNECT = 1146;

// nMessage: message code; nArg0/nArg1: code-specific; pObject: null or a heap record that the
// receiver owns and frees.
using SocketMessageCallback = void (*)(int nMessage, int nArg0, int nArg1, void* pObject);

inline uint32_t ReadUInt32LE(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void WriteUInt32LE(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline MsgHead ReadMsgHead(const unsigned char* p) {
    return MsgHead{ReadUInt32LE(p), ReadUInt32LE(p + 4), ReadUInt32LE(p + 8), ReadUInt32LE(p + 12)};
}

inline void WriteMsgHead(unsigned char* p, const MsgHead& head) {
    WriteUInt32LE(p, head.dwMessageLength);
    WriteUInt32LE(p + 4, head.dwCommandID);
    WriteUInt32LE(p + 8, head.dwTime);
    WriteUInt32LE(p + 12, head.dwSequence);
}
