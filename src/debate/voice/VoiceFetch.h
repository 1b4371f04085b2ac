#pragma once
// A voice bubble's recording fetched from its address as one exchange of at most `maxBytes`:
// the transfer stops as soon as it runs over. Each exchange ends in one of three outcomes, on
// the main loop: `loaded` with the recording for a whole answer of status 200, `refused` for
// another status or a recording over the bound, `failed` with the error when the transfer
// itself failed. A cancelled exchange ends in none.

#include "platform/http/Http.h"

#include <functional>
#include <memory>
#include <string>

namespace VoiceFetch {

struct Outcomes {
    std::function<void(const std::string& recording)> loaded;
    std::function<void()> refused;
    std::function<void(const std::string& error)> failed;
};

// The callbacks of such an exchange, for a request queue: `call` is to be given the exchange
// once it has started, so that an over-long recording can stop it.
platform::http::Callbacks callbacks(size_t maxBytes, Outcomes outcomes,
                                    std::shared_ptr<std::weak_ptr<platform::http::Call>> call);

// Starts `request` as such an exchange.
std::shared_ptr<platform::http::Call> start(platform::http::Request request, size_t maxBytes, Outcomes outcomes);

}  // namespace VoiceFetch
