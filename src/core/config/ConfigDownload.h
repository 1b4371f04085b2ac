#pragma once
// The web copy of a configuration file, fetched without holding the caller's loop: the body is
// handled on the HTTP client's thread (checked, stored in the cache), and the caller's loop
// hears only whether to read its local copy instead.
//
//   m_call = configdownload::start(url,
//       [](const std::string& body) { return !storeWebCopy(body); },  // true: use the local copy
//       [self](bool fallBack) { if (fallBack) self->loadLocal(); });

#include "platform/foundation/Log.h"
#include "platform/http/Http.h"

#include <functional>
#include <string>

namespace configdownload {

// `store` runs on the HTTP client's thread and must touch nothing of the caller's; `done` runs
// on the calling thread's loop, with true when the download failed or `store` asked for the
// local copy. Not called once the call is cancelled.
inline platform::http::CallPtr start(const std::string& url, std::function<bool(const std::string& body)> store,
                                     std::function<void(bool fallBack)> done) {
    platform::logf("getDataFromNetByUrl...{}", platform::maskedAddress(url));
    return platform::http::start(
        platform::http::get(url),
        {.onFailure =
             [done](const std::string& error) {
                 platform::logf("something is wrong: {}", error);
                 done(true);
             },
         .digest = platform::http::readWith<bool>(
             [store](const platform::http::Response&, const std::string& body) { return store(body); },
             [done](const platform::http::Response&, bool& fallBack) { done(fallBack); })});
}

}  // namespace configdownload
