/*
 * Formats engine log lines into a fixed buffer, and reports failed assertions before ending the
 * process.
 */
#include "engine/platform/GXCommon.h"

#include "engine/GXMacros.h"
#include "platform/foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace gx {

void printLog(const char* format, ...) {
    char text[kMaxLogLength + 2] = {};
    va_list args;
    va_start(args, format);
    // The size includes the terminator: 16,384 bytes hold at most 16,383 characters, and longer
    // text is cut.
    std::vsnprintf(text, kMaxLogLength + 1, format, args);
    va_end(args);
    std::string line("GX: ");
    line += text;
    platform::log(line);
}

void assertFailed(const char* file, int line, const char* condition, const char* message) {
    platform::logf("GX: Assert failed: {}", message ? message : "");
    platform::logf("Assertion failed: ({}), file {}, line {}.", condition, file, line);
    // Never returns, so code after a failed assertion does not run.
    std::abort();
}

}  // namespace gx
