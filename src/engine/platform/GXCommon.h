#pragma once
// The engine's log line: "GX: " followed by the formatted text, cut to 16,383 characters.

namespace gx {

// Maximum number of characters of one log text (the prefix not counted).
constexpr int kMaxLogLength = 16 * 1024 - 1;

void printLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gx
