#pragma once
// Texts of the chat-server clients that the user reads; the rule of these headers is in
// platform/PlatformTexts.h.

namespace texts {

// The sender and the room of the service's own notices in the offline messages, and what the
// screens call them.
inline constexpr const char* kSystemMessage = "系统消息";

}  // namespace texts
