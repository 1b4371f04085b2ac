/*
 * Turns a parameter dictionary into an address or a posted body, runs one HTTP exchange at a time
 * and passes its events to a weakly held delegate. connect builds the request, ends the previous
 * exchange and starts the new one, whose callbacks hold this object. A generation number, raised
 * by both connect and disconnect, tells the callbacks of the present exchange from late ones. At
 * the end the parsed reply is parked in m_reply only while the delegate runs, so that takeReply
 * can hand it over without parsing the text again.
 */
#include "core/web/PRequest.h"

#include "core/session/ApplicationHelper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEscape.h"

#include <algorithm>
#include <cctype>
#include <exception>

using platform::TextEncoding;
using platform::Value;
namespace http = platform::http;

namespace {

std::string escapeIn(std::string_view text, TextEncoding encoding, std::string_view alsoEscape) {
    // Text that cannot be written in the wanted encoding is logged and escaped by the overload
    // that takes no encoding, so a parameter is not dropped.
    if (auto escaped = platform::percentEscape(text, encoding, alsoEscape)) return std::move(*escaped);
    platform::log("stringFromDictionary error...please check");
    return platform::percentEscape(text, alsoEscape);
}

// HTTP header names ignore case, so "content-type" matches "Content-Type". The casts are needed
// because tolower is undefined for negative char values, which bytes above 127 can be.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Replaces the value of the first header with this name, or appends a new one, so a caller's field
// does not end up beside a default of the same name.
void setHeader(http::Headers& headers, const std::string& name, const std::string& value) {
    for (auto& [k, v] : headers) {
        if (sameName(k, name)) {
            v = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

}  // namespace

std::shared_ptr<PRequest> PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
    std::string url, std::string httpMethod, Value params, int postDataType, http::Headers httpHeaderFields,
    const std::shared_ptr<PRequestDeletegate>& delegate) {
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    std::shared_ptr<PRequest> r(new PRequest());
    r->m_url = std::move(url);
    r->m_httpMethod = std::move(httpMethod);
    r->m_params = std::move(params);
    r->m_postDataType = postDataType;
    r->m_httpHeaderFields = std::move(httpHeaderFields);
    r->m_delegate = delegate;
    // typeid of the dereferenced pointer gives the object's actual class, not the interface. A
    // request made with a null delegate records no class, and deliver then stays silent even if
    // one is set later.
    if (delegate) r->m_originalClass = std::type_index(typeid(*delegate));
    return r;
}

PRequest::~PRequest() { disconnect(); }

std::string PRequest::stringFromDictionaryCfStringEncoding(const Value& dictionary, TextEncoding encoding) {
    if (!dictionary.isDictionary()) return {};
    const auto& dict = dictionary.dictionaryValue();
    if (dict.empty()) {
        platform::log("stringFromDictionary error...please check");
        return {};
    }
    std::string out;
    for (const auto& [key, value] : dict) {
        out += escapeIn(key, encoding, {});
        out.push_back('=');
        // Values also escape the reserved characters, since a bare "&" or "=" inside one would
        // split it: "a&b" becomes "a%26b". Values that are not strings go in as their text form.
        out +=
            escapeIn(value.isString() ? value.string() : value.stringValue(), encoding, http::kValueReservedCharacters);
        out.push_back('&');
    }
    // Each pair leaves a trailing "&", so uid 12 and type 2 give "uid=12&type=2&" before this cut.
    // The dictionary is not empty here, so there is always one to remove.
    out.pop_back();
    return out;
}

std::string PRequest::serializeURLParamsHttpMethodCfStringEncoding(std::string_view url, const Value& params,
                                                                   std::string_view httpMethod, TextEncoding encoding) {
    if (httpMethod == "POST") return std::string(url);
    std::string out(url);
    // "a.aspx" becomes "a.aspx?uid=12", while "a.aspx?x=1" becomes "a.aspx?x=1&uid=12". The
    // separator is added even when the parameter text is empty.
    out.push_back(url.find('?') == std::string_view::npos ? '?' : '&');
    out += stringFromDictionaryCfStringEncoding(params, encoding);
    return out;
}

void PRequest::appendBodyDataStringDataEncoding(std::string& body, std::string_view text, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) {
        body.append(text);
        return;
    }
    if (auto converted = platform::fromUtf8(text, encoding)) {
        body += *converted;
        return;
    }
    platform::log("PRequest: body text cannot be converted, sent as UTF-8");
    body.append(text);
}

namespace {

// A multipart part holding bytes: a picture as a PNG file, other bytes of unknown content.
void appendFilePart(std::string& body, const std::string& key, const Value& value, TextEncoding enc) {
    if (auto image = value.object<PRequestImage>()) {
        PRequest::appendBodyDataStringDataEncoding(
            body, "Content-Disposition: form-data; name=\"" + key + "\"; filename=\"file.png\"\r\n", enc);
        PRequest::appendBodyDataStringDataEncoding(body, "Content-Type: image/png\r\n", enc);
        PRequest::appendBodyDataStringDataEncoding(body, "Content-Transfer-Encoding: binary\r\n\r\n", enc);
        body += image->png;
    } else {
        PRequest::appendBodyDataStringDataEncoding(body, "Content-Disposition: form-data; name=\"" + key + "\"\r\n",
                                                   enc);
        PRequest::appendBodyDataStringDataEncoding(body, "Content-Type: content/unknown\r\n", enc);
        PRequest::appendBodyDataStringDataEncoding(body, "Content-Transfer-Encoding: binary\r\n\r\n", enc);
        const auto& bytes = value.bytesValue();
        body.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
}

}  // namespace

// Any type other than form or multipart gives an empty body. In a multipart body the text parts
// come first and the byte and image parts after them, whatever their order in the dictionary.
std::string PRequest::postBody() const {
    const TextEncoding enc = m_pRequestStringEncoding;
    std::string body;
    if (m_postDataType == kPostDataForm) {
        appendBodyDataStringDataEncoding(body, stringFromDictionaryCfStringEncoding(m_params, m_cfStringEncoding), enc);
        return body;
    }
    if (m_postDataType != kPostDataMultipart) return body;

    const std::string delimiter = "--" + std::string(kBoundary) + "\r\n";
    const std::string closing = "\r\n--" + std::string(kBoundary) + "--\r\n";
    appendBodyDataStringDataEncoding(body, delimiter, enc);
    // These point into m_params, which this const method does not change, so they stay valid until
    // the loop below has used them.
    std::vector<const platform::ValueDictionary::Entry*> dataParts;
    if (m_params.isDictionary()) {
        for (const auto& entry : m_params.dictionaryValue()) {
            const Value& value = entry.second;
            if (value.isBytes() || value.object<PRequestImage>()) {
                dataParts.push_back(&entry);
                continue;
            }
            appendBodyDataStringDataEncoding(
                body, "Content-Disposition: form-data; name=\"" + entry.first + "\"\r\n\r\n", enc);
            appendBodyDataStringDataEncoding(body, value.isString() ? value.string() : value.stringValue(), enc);
            appendBodyDataStringDataEncoding(body, "\r\n", enc);
            // The opening delimiter is already written, so each text part ends with the delimiter
            // that introduces the part after it.
            appendBodyDataStringDataEncoding(body, delimiter, enc);
        }
    }
    for (size_t i = 0; i < dataParts.size(); ++i) {
        const auto& [key, value] = *dataParts[i];
        appendFilePart(body, key, value, enc);
        if (i + 1 < dataParts.size()) {
            // File bytes carry no line break of their own, and the delimiter must start on a new
            // line. The closing text brings its own leading break, so the last part needs none
            // here.
            body += "\r\n";
            appendBodyDataStringDataEncoding(body, delimiter, enc);
        } else {
            appendBodyDataStringDataEncoding(body, closing, enc);
        }
    }
    return body;
}

template <typename F>
void PRequest::deliver(F&& f, bool guarded) {
    // The locked pointer keeps the delegate alive for the whole call, even if the callback drops
    // its last other owner. With guarded set, an exception from the delegate is logged and goes no
    // further; otherwise it passes to the caller.
    auto d = m_delegate.lock();
    if (!d || !m_originalClass || std::type_index(typeid(*d)) != *m_originalClass) return;
    if (!guarded) {
        f(*d);
        return;
    }
    try {
        f(*d);
    } catch (const std::exception&) {
        platform::log("delegate release...");
    } catch (...) {
        platform::log("delegate release...");
    }
}

http::Request PRequest::buildRequest(const std::string& address) const {
    http::Request r;
    r.method = m_httpMethod;
    r.url = address;
    r.timeout = m_timeout;
    if (m_httpMethod == "POST") {
        if (m_postDataType == kPostDataMultipart) {
            r.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + std::string(kBoundary));
        } else {
            // What the HTTP client sends for a posted body without a type of its own.
            r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        }
        r.body = postBody();
    }
    // The caller's fields come last so that they override the Content-Type chosen above.
    for (const auto& [k, v] : m_httpHeaderFields) setHeader(r.headers, k, v);
    return r;
}

void PRequest::connect() {
    const std::string address =
        serializeURLParamsHttpMethodCfStringEncoding(m_url, m_params, m_httpMethod, m_cfStringEncoding);
    platform::logf("urlString: {}", platform::maskedAddress(address));

    http::Request r = buildRequest(address);

    disconnect();  // one exchange at a time
    ApplicationHelper::increaseNetworkActivityIndicator();
    m_counted = true;
    const uint64_t generation = ++m_generation;
    auto self = shared_from_this();
    m_call = http::start(
        std::move(r),
        {
            .onResponse =
                [self, generation](const http::Response& response) {
                    if (!self->isCurrent(generation)) return;
                    self->m_responseData.clear();
                    self->deliver([&](PRequestDeletegate& d) { d.requestDidReceiveResponse(*self, response); }, false);
                },
            .onData =
                [self, generation](std::string_view chunk) {
                    if (!self->isCurrent(generation)) return;
                    self->deliver([&](PRequestDeletegate& d) { d.requestDidReceiveRawData(*self, chunk); }, true);
                    // The delegate sees the chunk before it is stored, so responseData() does not
                    // yet hold it during the callback. The second check is needed because the
                    // delegate may have disconnected or reconnected meanwhile, and old bytes must
                    // not enter a new exchange's buffer.
                    if (self->isCurrent(generation)) self->m_responseData.append(chunk);
                },
            .onFailure =
                [self, generation](const std::string& error) {
                    if (!self->isCurrent(generation)) return;
                    self->deliver([&](PRequestDeletegate& d) { d.requestDidFailWithError(*self, error); }, true);
                    // A delegate may call connect from its failure callback; the check keeps this
                    // clean-up from cancelling that new exchange.
                    if (self->isCurrent(generation)) self->disconnect();
                },
            .digest = http::readJson([self, generation](const http::Response&, http::JsonReply& reply) {
                if (!self->isCurrent(generation)) return;
                // The text is moved out before the rest of the reply goes to m_reply, and this
                // local stays valid for the delegate even if it disconnects the request.
                const std::string data = std::move(reply.body);
                std::string().swap(self->m_responseData);
                self->m_reply = std::move(reply);
                self->deliver([&](PRequestDeletegate& d) { d.requestDidFinishLoadingWithResult(*self, data); }, false);
                // A reply the delegate did not take is dropped here, so a later takeReply parses
                // the text it is given.
                self->m_reply.reset();
                if (self->isCurrent(generation)) self->disconnect();
            }),
        });
}

ReplyEnvelope PRequest::takeReply(std::string_view data) {
    if (!m_reply) return ReplyEnvelope::parse(data);
    ReplyEnvelope reply = ReplyEnvelope::of(std::move(*m_reply));
    m_reply.reset();
    return reply;
}

void PRequest::disconnect() {
    // The flag pairs each increase of the activity count with one decrease, so calling disconnect
    // again, or from the destructor, does not lower the count twice.
    if (m_counted) {
        m_counted = false;
        ApplicationHelper::decreaseNetworkActivityIndicator();
    }
    // Swapping with an empty string gives the buffer's memory back, which clear() need not do.
    std::string().swap(m_responseData);
    ++m_generation;
    if (m_call) {
        // The field is emptied before cancel runs, so a callback or a nested disconnect caused by
        // it finds no connection and does not cancel twice.
        auto call = std::move(m_call);
        m_call.reset();
        call->cancel();
    }
}
