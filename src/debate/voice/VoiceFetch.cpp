/*
 * Turns a size limit and three outcome handlers into the callbacks of one HTTP exchange. The
 * callbacks share one copy of the handlers, one byte counter and one holder for the running call.
 * start() fills that holder, since the call exists only after its callbacks do.
 */
#include "debate/voice/VoiceFetch.h"

#include "platform/foundation/Log.h"

namespace VoiceFetch {

platform::http::Callbacks callbacks(size_t maxBytes, Outcomes outcomes,
                                    std::shared_ptr<std::weak_ptr<platform::http::Call>> call) {
    auto shared = std::make_shared<Outcomes>(std::move(outcomes));
    auto received = std::make_shared<size_t>(0);
    platform::http::Callbacks out;
    // Counts across chunks: with a bound of 100, two chunks of 60 make 120, so the second one
    // cancels the call and reports the refusal.
    out.onData = [shared, received, call, maxBytes](std::string_view chunk) {
        *received += chunk.size();
        if (*received <= maxBytes) return;
        // No callback runs after the cancel: the refusal is the exchange's one outcome.
        if (auto running = call->lock()) running->cancel();
        platform::logf("voice recording over {} bytes: not loaded", maxBytes);
        if (shared->refused) shared->refused();
    };
    out.onFinish = [shared, maxBytes](const platform::http::Response& response, const std::string& body) {
        // The bound is checked again on the assembled body, so `loaded` cannot receive more than
        // maxBytes.
        if (response.status != 200 || body.size() > maxBytes) {
            if (shared->refused) shared->refused();
        } else if (shared->loaded) {
            shared->loaded(body);
        }
    };
    out.onFailure = [shared](const std::string& error) {
        if (shared->failed) shared->failed(error);
    };
    return out;
}

std::shared_ptr<platform::http::Call> start(platform::http::Request request, size_t maxBytes, Outcomes outcomes) {
    // The holder is weak so that the callbacks do not keep their own call alive.
    auto call = std::make_shared<std::weak_ptr<platform::http::Call>>();
    auto started = platform::http::start(std::move(request), callbacks(maxBytes, std::move(outcomes), call));
    *call = started;
    return started;
}

}  // namespace VoiceFetch
