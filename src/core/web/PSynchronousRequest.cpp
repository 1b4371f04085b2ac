/*
 * Sends one HTTP request and waits for the reply on the calling thread, using PRequest's parameter
 * text and its 10-second time-out. A POST carries the parameters as its body, any other verb
 * carries them in the address.
 */
#include "core/web/PSynchronousRequest.h"

#include "core/web/PRequest.h"
#include "platform/foundation/Log.h"

#include <exception>

namespace http = platform::http;

std::optional<std::string> PSynchronousRequest::sendRequestToUsingVerbWithParameters(
    std::string_view url, std::string_view verb, const platform::Value& parameters) {
    platform::log("PSynchronousRequest sendRequestTo...");
    try {
        const bool hasParameters = parameters.isDictionary();
        const std::string text =
            hasParameters ? PRequest::stringFromDictionaryCfStringEncoding(parameters, platform::TextEncoding::Utf8)
                          : std::string();
        http::Request r;
        r.method = std::string(verb);
        r.url = std::string(url);
        r.timeout = PRequest::kTimeout;
        std::string contentType;
        if (verb == "POST") {
            r.body = text;
            contentType = "application/x-www-form-urlencoded; charset=utf-8";
        } else {
            // A dictionary adds "?" even when it is empty; a value that is no dictionary leaves
            // the address alone.
            if (hasParameters) r.url += "?" + text;
            contentType = "text/html; charset=utf-8";
        }
        r.headers = {{"Accept", "text/html"},
                     {"Cache-Control", "no-cache"},
                     {"Pragma", "no-cache"},
                     {"Connection", "close"},
                     {"Content-Type", contentType}};
        platform::log("NSURLResponse begin..");
        http::Result result = http::send(std::move(r));
        if (!result.ok) platform::logf("something is wrong: {}", result.error);
        platform::log("NSURLResponse end...");
        // No value means the exchange failed or threw; an empty string is a successful reply
        // without a body, so callers must test the optional and not the text.
        if (!result.ok) return std::nullopt;
        return std::move(result.body);
    } catch (const std::exception&) {
        platform::log("NSURLResponse error..");
        return std::nullopt;
    }
}
