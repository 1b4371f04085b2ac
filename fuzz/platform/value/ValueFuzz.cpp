// Feeds arbitrary bytes to the JSON and property-list readers. Whatever parses must write
// back out and read again; JSON must come back equal.
#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto json = platform::Value::fromJson(text)) {
        const auto again = platform::Value::fromJson(json->toJson());
        if (!again || !(*again == *json)) std::abort();
        if (!platform::Value::fromPlist(json->toPlist())) std::abort();
    }
    if (const auto plist = platform::Value::fromPlist(text)) {
        if (!platform::Value::fromPlist(plist->toPlist())) std::abort();
        if (!platform::Value::fromJson(plist->toJson())) std::abort();
    }
    return 0;
}
