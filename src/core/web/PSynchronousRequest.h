#pragma once
// A web request that blocks its calling thread until the whole reply is in (at most 10
// seconds). Used by background work and the file caches.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

class PSynchronousRequest {
public:
    // `verb` "POST" sends the parameters as a UTF-8 form body; any other verb appends "?" and
    // the parameter text to the address. Returns the reply bytes (whatever the status), or
    // nothing when the exchange failed.
    static std::optional<std::string> sendRequestToUsingVerbWithParameters(std::string_view url, std::string_view verb,
                                                                           const platform::Value& parameters = {});
};
