#pragma once
// Assertions of the engine. They guard programming errors only: a failed one logs the
// condition, the message and the source file, then stops the program (also with NDEBUG).

namespace gx {

[[noreturn]] void assertFailed(const char* file, int line, const char* condition, const char* message);

}  // namespace gx

#define GX_ASSERT(cond, msg)                                             \
    do {                                                                 \
        if (!(cond)) ::gx::assertFailed(__FILE__, __LINE__, #cond, msg); \
    } while (0)

#define GX_SAFE_RELEASE(p)     \
    do {                       \
        if (p) (p)->release(); \
    } while (0)
#define GX_SAFE_RELEASE_NULL(p) \
    do {                        \
        if (p) {                \
            (p)->release();     \
            (p) = nullptr;      \
        }                       \
    } while (0)
#define GX_SAFE_RETAIN(p)     \
    do {                      \
        if (p) (p)->retain(); \
    } while (0)
