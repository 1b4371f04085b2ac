#include "peers/base/WebPeer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace peers {

namespace {

// The header that carries a multipart request's own content type past the HTTP library,
// which would otherwise consume the body with its own (stricter) multipart reader.
constexpr const char* kOriginalType = "X-Corvina-Peer-Original-Content-Type";

std::string normalise(std::string path) {
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    return path;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> findField(const Fields& fields, std::string_view name) {
    for (const auto& [k, v] : fields)
        if (k == name) return v;
    return std::nullopt;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of `key` (`key=value` or `key="value"`) inside a header such as
// Content-Disposition or Content-Type.
std::string headerParam(std::string_view header, std::string_view key) {
    size_t at = 0;
    while ((at = header.find(key, at)) != std::string_view::npos) {
        const bool startsWord = at == 0 || header[at - 1] == ';' || header[at - 1] == ' ';
        const size_t eq = at + key.size();
        if (!startsWord || eq >= header.size() || header[eq] != '=') {
            at = eq;
            continue;
        }
        std::string_view rest = header.substr(eq + 1);
        if (!rest.empty() && rest.front() == '"') {
            rest.remove_prefix(1);
            return std::string(rest.substr(0, rest.find('"')));
        }
        return std::string(rest.substr(0, rest.find(';')));
    }
    return {};
}

std::string contentTypeFor(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".xml", "text/xml; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".plist", "application/xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".mp3", "audio/mpeg"},
        {".mp4", "video/mp4"},
    };
    auto it = types.find(file.extension().string());
    return it != types.end() ? it->second : "application/octet-stream";
}

}  // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

Fields parseFields(std::string_view text) {
    Fields out;
    while (!text.empty()) {
        const size_t amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            if (eq == std::string_view::npos)
                out.emplace_back(percentDecode(pair), std::string());
            else
                out.emplace_back(percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return out;
}

std::vector<WebPart> parseMultipart(std::string_view body, std::string_view boundary) {
    std::vector<WebPart> parts;
    if (boundary.empty()) return parts;
    const std::string delimiter = "--" + std::string(boundary);
    const std::string nextDelimiter = "\r\n" + delimiter;
    size_t at = body.find(delimiter);
    if (at == std::string_view::npos) return parts;
    at += delimiter.size();
    for (;;) {
        if (body.substr(at, 2) == "--") break;  // closing delimiter
        if (body.substr(at, 2) == "\r\n") at += 2;
        if (at >= body.size()) break;  // ended after a delimiter line
        const size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string_view::npos) break;
        WebPart part;
        std::string_view headers = body.substr(at, headersEnd - at);
        while (!headers.empty()) {
            const size_t eol = headers.find("\r\n");
            const std::string_view line = headers.substr(0, eol);
            const size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                std::string name(line.substr(0, colon));
                std::string_view value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
                if (equalsNoCase(name, "Content-Disposition")) {
                    part.name = headerParam(value, "name");
                    part.filename = headerParam(value, "filename");
                } else if (equalsNoCase(name, "Content-Type")) {
                    part.contentType = std::string(value);
                }
                part.headers.emplace_back(std::move(name), std::string(value));
            }
            if (eol == std::string_view::npos) break;
            headers.remove_prefix(eol + 2);
        }
        const size_t contentStart = headersEnd + 4;
        const size_t end = body.find(nextDelimiter, contentStart);
        if (end == std::string_view::npos) {
            part.content.assign(body.substr(contentStart));
            parts.push_back(std::move(part));
            break;
        }
        part.content.assign(body.substr(contentStart, end - contentStart));
        parts.push_back(std::move(part));
        at = end + nextDelimiter.size();
    }
    return parts;
}

std::string WebRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (equalsNoCase(k, name)) return v;
    return {};
}

std::optional<std::string> WebRequest::queryValue(std::string_view name) const { return findField(query, name); }

std::optional<std::string> WebRequest::formValue(std::string_view name) const { return findField(form, name); }

const WebPart* WebRequest::part(std::string_view name) const {
    for (const WebPart& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

std::optional<std::string> WebRequest::fieldValue(std::string_view name) const {
    if (const WebPart* p = part(name)) return p->content;
    if (auto v = formValue(name)) return v;
    return queryValue(name);
}

WebReply WebReply::json(Bytes body, int status) {
    WebReply r;
    r.body = std::move(body);
    r.status = status;
    return r;
}

WebReply WebReply::text(Bytes body, std::string contentType, int status) {
    WebReply r;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    r.status = status;
    return r;
}

struct WebPeer::Server {
    httplib::Server http;
};

WebPeer::WebPeer() : m_server(std::make_unique<Server>()) {
    httplib::Server& http = m_server->http;
    http.new_task_queue = [] { return new httplib::ThreadPool(32); };
    http.set_keep_alive_max_count(100000);
    http.set_keep_alive_timeout(1);
    http.set_tcp_nodelay(true);  // head and body go out as separate writes
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // The request object is not const where the library keeps it; hiding the multipart
        // type makes the library hand us the raw body, which we cut ourselves (see above).
        auto& request = const_cast<httplib::Request&>(req);
        const std::string type = request.get_header_value("Content-Type");
        if (type.rfind("multipart/", 0) == 0) {
            request.headers.erase("Content-Type");
            request.headers.emplace("Content-Type", "application/octet-stream");
            request.headers.emplace(kOriginalType, type);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        WebRequest request;
        request.method = req.method;
        request.path = req.path;
        request.target = req.target;
        const size_t q = req.target.find('?');
        if (q != std::string::npos) {
            request.rawQuery = req.target.substr(q + 1);
            request.query = parseFields(request.rawQuery);
        }
        std::string type;
        for (const auto& [k, v] : req.headers) {
            if (k == kOriginalType || (equalsNoCase(k, "Content-Type") && req.has_header(kOriginalType))) continue;
            request.headers.emplace_back(k, v);
        }
        type =
            req.has_header(kOriginalType) ? req.get_header_value(kOriginalType) : req.get_header_value("Content-Type");
        if (req.has_header(kOriginalType)) request.headers.emplace_back("Content-Type", type);
        request.body = req.body;
        if (type.rfind("application/x-www-form-urlencoded", 0) == 0)
            request.form = parseFields(request.body);
        else if (type.rfind("multipart/form-data", 0) == 0)
            request.parts = parseMultipart(request.body, headerParam(type, "boundary"));

        WebReply reply = answer(request);
        {
            std::lock_guard lock(m_mutex);
            if (!m_keepAlive) res.set_header("Connection", "close");
        }
        if (reply.delay.count() > 0 && !pause(reply.delay)) {
            res.status = 503;
            return;
        }
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        if (reply.chunks.empty()) {
            res.set_content(reply.body, reply.contentType.c_str());
            return;
        }
        auto chunks = std::make_shared<std::vector<Bytes>>(std::move(reply.chunks));
        const Timeout gap = reply.chunkGap;
        res.set_chunked_content_provider(reply.contentType, [this, chunks, gap](size_t, httplib::DataSink& sink) {
            for (size_t i = 0; i < chunks->size(); ++i) {
                if (i > 0 && gap.count() > 0 && !pause(gap)) return false;
                if (!sink.write((*chunks)[i].data(), (*chunks)[i].size())) return false;
            }
            sink.done();
            return true;
        });
    };
    for (const char* pattern : {".*"}) {
        http.Get(pattern, handler);
        http.Post(pattern, handler);
        http.Put(pattern, handler);
        http.Delete(pattern, handler);
        http.Patch(pattern, handler);
        http.Options(pattern, handler);
    }
    const int port = http.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("WebPeer: cannot listen on 127.0.0.1");
    m_port = static_cast<uint16_t>(port);
    m_thread = std::thread([this] { m_server->http.listen_after_bind(); });
    // The server library offers no ready signal, and a stop before its loop has started is
    // lost (the destructor would then wait forever), so wait for the loop to come up. It
    // does within microseconds of the thread starting.
    while (!m_server->http.is_running()) std::this_thread::yield();
}

WebPeer::~WebPeer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_cv.notify_all();
    }
    m_server->http.stop();
    if (m_thread.joinable()) m_thread.join();
}

std::string WebPeer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

std::string WebPeer::url(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return baseUrl() + std::string(path);
}

void WebPeer::route(std::string path, Handler handler) {
    path = normalise(std::move(path));
    std::lock_guard lock(m_mutex);
    if (path.size() > 1 && path.back() == '*') {
        path.pop_back();
        auto it = std::find_if(m_prefixes.begin(), m_prefixes.end(), [&](const auto& p) { return p.first == path; });
        if (it != m_prefixes.end())
            it->second = std::move(handler);
        else
            m_prefixes.emplace_back(std::move(path), std::move(handler));
        std::stable_sort(m_prefixes.begin(), m_prefixes.end(),
                         [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    } else {
        m_exact[path] = std::move(handler);
    }
}

void WebPeer::route(std::string path, WebReply reply) {
    route(std::move(path), [reply = std::move(reply)](const WebRequest&) { return reply; });
}

void WebPeer::serveFiles(std::string urlPrefix, std::filesystem::path dir) {
    urlPrefix = normalise(std::move(urlPrefix));
    if (urlPrefix.back() != '/') urlPrefix.push_back('/');
    std::lock_guard lock(m_mutex);
    m_dirs.emplace_back(std::move(urlPrefix), std::move(dir));
}

void WebPeer::injectStatus(std::string path, int status) {
    std::lock_guard lock(m_mutex);
    m_statuses[normalise(std::move(path))] = status;
}

void WebPeer::injectDelay(std::string path, Timeout delay) {
    std::lock_guard lock(m_mutex);
    m_delays[normalise(std::move(path))] = delay;
}

void WebPeer::setKeepAlive(bool keepAlive) {
    std::lock_guard lock(m_mutex);
    m_keepAlive = keepAlive;
}

void WebPeer::clearInjections() {
    std::lock_guard lock(m_mutex);
    m_statuses.clear();
    m_delays.clear();
}

bool WebPeer::pause(Timeout delay) const {
    std::unique_lock lock(m_mutex);
    return !m_cv.wait_for(lock, delay, [&] { return m_stopping; });
}

WebReply WebPeer::answer(const WebRequest& request) {
    Handler handler;
    std::optional<std::filesystem::path> file;
    std::optional<int> status;
    Timeout delay{0};
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        m_cv.notify_all();
        if (auto it = m_exact.find(request.path); it != m_exact.end()) {
            handler = it->second;
        } else {
            for (const auto& [prefix, h] : m_prefixes) {
                if (request.path.rfind(prefix, 0) == 0) {
                    handler = h;
                    break;
                }
            }
        }
        if (!handler) {
            for (const auto& [prefix, dir] : m_dirs) {
                if (request.path.rfind(prefix, 0) == 0) {
                    const std::filesystem::path rel = request.path.substr(prefix.size());
                    const bool escapes =
                        std::any_of(rel.begin(), rel.end(), [](const auto& piece) { return piece == ".."; });
                    file = escapes ? std::filesystem::path() : dir / rel;
                    break;
                }
            }
        }
        if (auto it = m_statuses.find(request.path); it != m_statuses.end()) status = it->second;
        if (auto it = m_delays.find(request.path); it != m_delays.end()) delay = it->second;
    }

    WebReply reply;
    if (handler) {
        reply = handler(request);
    } else if (file && !file->empty() && std::filesystem::is_regular_file(*file)) {
        std::ifstream in(*file, std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        reply = WebReply::text(data.str(), contentTypeFor(*file));
    } else {
        reply = WebReply::text("not found", "text/plain; charset=utf-8", 404);
    }
    if (status) reply.status = *status;
    reply.delay += delay;
    return reply;
}

std::vector<WebRequest> WebPeer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t WebPeer::requestCount() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

size_t WebPeer::requestCount(std::string_view path) const {
    const std::string p = normalise(std::string(path));
    std::lock_guard lock(m_mutex);
    return std::count_if(m_requests.begin(), m_requests.end(), [&](const WebRequest& r) { return r.path == p; });
}

std::optional<WebRequest> WebPeer::waitRequest(size_t index, Timeout timeout) const {
    std::unique_lock lock(m_mutex);
    if (!m_cv.wait_for(lock, timeout, [&] { return m_requests.size() > index; })) return std::nullopt;
    return m_requests[index];
}

std::optional<WebRequest> WebPeer::waitPath(std::string_view path, Timeout timeout, size_t nth) const {
    const std::string p = normalise(std::string(path));
    std::unique_lock lock(m_mutex);
    std::optional<WebRequest> found;
    size_t scanned = 0, seen = 0;
    m_cv.wait_for(lock, timeout, [&] {
        for (; scanned < m_requests.size(); ++scanned) {
            if (m_requests[scanned].path == p && seen++ == nth) {
                found = m_requests[scanned];
                return true;
            }
        }
        return false;
    });
    return found;
}

}  // namespace peers
