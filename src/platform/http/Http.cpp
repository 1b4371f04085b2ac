/*
 * Turns field lists into query strings, form bodies and multipart bodies, wraps them in Request
 * values, and reads replies back as headers or JSON. Nothing here opens a connection: the builders
 * only fill a Request, which the caller then passes to start() or send(). GET addresses and form
 * posts share queryString(), so both escape alike, while multipart text is converted but not
 * escaped. Text that cannot be converted is logged and goes out as UTF-8 instead of failing the
 * request.
 */
#include "platform/http/Http.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEscape.h"

#include <algorithm>
#include <cctype>

namespace platform::http {

namespace {

std::string escape(std::string_view text, TextEncoding encoding, std::string_view alsoEscape) {
    if (auto escaped = percentEscape(text, encoding, alsoEscape)) return std::move(*escaped);
    log("http: parameter text cannot be converted, sent as UTF-8");
    return percentEscape(text, alsoEscape);
}

// The fallback is decided per text, so one body can hold a converted key beside a value left in
// UTF-8.
std::string encodeText(std::string_view text, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) return std::string(text);
    if (auto converted = fromUtf8(text, encoding)) return std::move(*converted);
    log("http: field text cannot be converted, sent as UTF-8");
    return std::string(text);
}

}  // namespace

std::string Response::header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        // The length test must come first, since std::equal reads as many characters from name as
        // k has. When a header is repeated, the first one received wins.
        if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return v;
    }
    return {};
}

JsonReply JsonReply::read(std::string body) {
    JsonReply reply;
    reply.json = Value::fromJson(body, &reply.error);
    if (reply.json)
        reply.error.clear();
    else if (reply.error.empty())
        reply.error = "not JSON";
    // Moved only after parsing, because fromJson reads the same string.
    reply.body = std::move(body);
    return reply;
}

Digest readJson(std::function<void(const Response&, JsonReply& reply)> onJson) {
    return [onJson = std::move(onJson)](const Response& response, std::string body) -> std::function<void()> {
        // Held by pointer because the returned lambda's own captures are const, while onJson takes
        // a reply it may modify.
        auto reply = std::make_shared<JsonReply>(JsonReply::read(std::move(body)));
        return [onJson, response, reply] { onJson(response, *reply); };
    };
}

std::string queryString(const Fields& fields, TextEncoding encoding) {
    std::string out;
    for (const auto& [key, value] : fields) {
        // The '=' is written even for an empty key and value, so out is non-empty from the second
        // field on and no separator is lost.
        if (!out.empty()) out.push_back('&');
        out += escape(key, encoding, {});
        out.push_back('=');
        out += escape(value, encoding, kValueReservedCharacters);
    }
    return out;
}

std::string urlWithQuery(std::string_view url, const Fields& fields, TextEncoding encoding) {
    std::string out(url);
    // With the field q=2, "/list" becomes "/list?q=2" and "/list?p=1" becomes "/list?p=1&q=2".
    out.push_back(url.find('?') == std::string_view::npos ? '?' : '&');
    out += queryString(fields, encoding);
    return out;
}

Request get(std::string_view url, const Fields& query, TextEncoding encoding) {
    Request r;
    // Skipping the empty case keeps a bare '?' off the address.
    r.url = query.empty() ? std::string(url) : urlWithQuery(url, query, encoding);
    return r;
}

Request formPost(std::string_view url, const Fields& fields, TextEncoding encoding) {
    Request r;
    r.method = "POST";
    r.url = std::string(url);
    r.body = queryString(fields, encoding);
    r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    return r;
}

std::string multipartBody(const Fields& fields, const std::vector<FilePart>& files, TextEncoding encoding) {
    const std::string delimiter = "--" + std::string(kMultipartBoundary) + "\r\n";
    // An estimate to avoid regrowth, not a limit: two fields and one file count four delimiters,
    // the last for the closing line.
    size_t size = delimiter.size() * (fields.size() + files.size() + 1);
    for (const auto& f : files) size += f.data.size() + 200;
    for (const auto& [k, v] : fields) size += k.size() + v.size() + 60;
    std::string body;
    body.reserve(size);
    for (const auto& [key, value] : fields) {
        body += delimiter;
        body += "Content-Disposition: form-data; name=\"" + encodeText(key, encoding) + "\"\r\n\r\n";
        body += encodeText(value, encoding);
        body += "\r\n";
    }
    for (const FilePart& file : files) {
        body += delimiter;
        body += "Content-Disposition: form-data; name=\"" + encodeText(file.fieldName, encoding) + "\"; filename=\"" +
                encodeText(file.fileName, encoding) + "\"\r\n";
        body +=
            "Content-Type: " + (file.contentType.empty() ? std::string("application/octet-stream") : file.contentType) +
            "\r\n\r\n";
        body += file.data;
        body += "\r\n";
    }
    // The trailing "--" marks the end of the parts; it is written even when there are none.
    body += "--" + std::string(kMultipartBoundary) + "--\r\n";
    return body;
}

Request multipartPost(std::string_view url, const Fields& fields, const std::vector<FilePart>& files,
                      TextEncoding encoding) {
    Request r;
    r.method = "POST";
    r.url = std::string(url);
    r.body = multipartBody(fields, files, encoding);
    r.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + std::string(kMultipartBoundary));
    return r;
}

}  // namespace platform::http
