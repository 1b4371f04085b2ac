#include "peers/base/WebPeer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

namespace {

// The longest line of a request's head the HTTP library takes (its request line carries an
// address of up to its limit, the method and the version).
constexpr size_t kLineLimit = std::max<size_t>(CPPHTTPLIB_HEADER_MAX_LENGTH, CPPHTTPLIB_REQUEST_URI_MAX_LENGTH) + 64;
// What is read and dropped of a refused request before its connection closes, so that the
// client reads the refusal rather than a reset.
constexpr size_t kDrainLimit = 1 << 20;

// The bytes a kept request holds.
size_t footprint(const WebRequest& r) {
    size_t bytes = r.method.size() + r.path.size() + r.target.size() + r.rawQuery.size() + r.body.size();
    for (const Fields* fields : {&r.query, &r.form, &r.headers})
        for (const auto& [k, v] : *fields) bytes += k.size() + v.size();
    for (const WebPart& part : r.parts) {
        bytes += part.name.size() + part.filename.size() + part.contentType.size() + part.content.size();
        for (const auto& [k, v] : part.headers) bytes += k.size() + v.size();
    }
    return bytes;
}

// A connection's stream, as the HTTP library's own, that watches each request's head go by:
// a head of more lines, or a longer line, than the library takes is refused with 431 before the
// library has stored it (it would store any number of header lines, and a line without end).
class BoundedStream : public httplib::Stream {
public:
    BoundedStream(int sock, int readTimeoutMs, int writeTimeoutMs)
        : m_sock(sock), m_readTimeoutMs(readTimeoutMs), m_writeTimeoutMs(writeTimeoutMs) {}

    // A request's head comes next.
    void nextRequest() {
        m_inHead = true;
        m_lines = 0;
        m_lineLength = 0;
        m_closeAfterReply = false;
    }
    // The connection closes once the reply to this request is sent (a refused body was not read).
    void closeAfterReply() { m_closeAfterReply = true; }
    bool closing() const { return m_refused || m_closeAfterReply; }
    // Bytes already received and not yet given to the library.
    bool buffered() const { return m_used < m_filled; }

    bool is_readable() const override { return buffered() || waitFor(POLLIN, m_readTimeoutMs); }
    bool is_writable() const override { return waitFor(POLLOUT, m_writeTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override {
        if (m_refused) return -1;
        if (!buffered()) {
            if (!waitFor(POLLIN, m_readTimeoutMs)) return -1;
            const ssize_t n = ::recv(m_sock, m_buffer.data(), m_buffer.size(), 0);
            if (n <= 0) return n;
            m_used = 0;
            m_filled = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, m_filled - m_used);
        if (m_inHead && !watchHead(m_buffer.data() + m_used, n)) {
            refuse();
            return -1;
        }
        std::memcpy(ptr, m_buffer.data() + m_used, n);
        m_used += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (m_refused) return static_cast<ssize_t>(size);  // the refusal was the reply
        if (!is_writable()) return -1;
        return ::send(m_sock, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return m_sock; }

    // Ends the connection: what the client still sends (up to kDrainLimit) read and dropped after
    // the reply, so that it reads the reply before the connection goes.
    void close() {
        if (closing()) {
            ::shutdown(m_sock, SHUT_WR);
            std::array<char, 16384> dropped;
            size_t drained = 0;
            while (drained < kDrainLimit && waitFor(POLLIN, m_readTimeoutMs)) {
                const ssize_t n = ::recv(m_sock, dropped.data(), dropped.size(), 0);
                if (n <= 0) break;
                drained += static_cast<size_t>(n);
            }
        }
        ::shutdown(m_sock, SHUT_RDWR);
        ::close(m_sock);
    }

private:
    // Follows the head through `n` bytes about to be given to the library; false when it has
    // gone over a bound. Only the line "\r\n" ends a head, as for the library.
    bool watchHead(const char* data, size_t n) {
        for (size_t i = 0; i < n && m_inHead; ++i) {
            if (data[i] != '\n') {
                if (++m_lineLength > kLineLimit) return false;
                m_lastByte = data[i];
                continue;
            }
            const bool blank = m_lineLength == 1 && m_lastByte == '\r';
            m_lineLength = 0;
            if (blank && m_lines > 0) {
                m_inHead = false;
            } else if (++m_lines > 1 + WebPeer::kHeaderLimit) {
                return false;
            }
        }
        return true;
    }

    void refuse() {
        m_refused = true;
        static constexpr std::string_view kBody = "request header fields too large";
        static_assert(kBody.size() == 31);
        const std::string refusal =
            "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain\r\nContent-Length: 31\r\n"
            "Connection: close\r\n\r\n" +
            std::string(kBody);
        std::string_view rest = refusal;
        while (!rest.empty() && waitFor(POLLOUT, m_writeTimeoutMs)) {
            const ssize_t n = ::send(m_sock, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            rest.remove_prefix(static_cast<size_t>(n));
        }
    }

    bool waitFor(short events, int timeoutMs) const {
        pollfd p{m_sock, events, 0};
        int n;
        do {
            n = ::poll(&p, 1, timeoutMs);
        } while (n < 0 && errno == EINTR);
        return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }

    void address(int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t length = sizeof(addr);
        if (name(m_sock, reinterpret_cast<sockaddr*>(&addr), &length) != 0 || addr.ss_family != AF_INET) return;
        const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
        std::array<char, INET_ADDRSTRLEN> text{};
        if (::inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size()) != nullptr) ip = text.data();
        port = ntohs(in->sin_port);
    }

    int m_sock;
    int m_readTimeoutMs, m_writeTimeoutMs;
    std::array<char, 4096> m_buffer{};
    size_t m_used = 0, m_filled = 0;
    bool m_inHead = true;
    size_t m_lines = 0, m_lineLength = 0;
    char m_lastByte = 0;
    bool m_refused = false;
    bool m_closeAfterReply = false;
};

// The stream of the connection this worker thread serves (for a handler to close it after its
// reply).
thread_local BoundedStream* t_stream = nullptr;

// The refusal of a body over the limit; its connection closes after it (the rest of the body
// unread).
void tooLarge(httplib::Response& res) {
    res.status = 413;
    res.set_content("payload too large", "text/plain");
    res.set_header("Connection", "close");
    if (t_stream != nullptr) t_stream->closeAfterReply();
}

}  // namespace

// The HTTP library's server with each connection read through a BoundedStream; otherwise it
// serves a connection as the library does (up to its count of requests, each awaited up to its
// keep-alive time).
struct WebPeer::Server : httplib::Server {
    httplib::Server& http = *this;

private:
    bool process_and_close_socket(socket_t sock) override {
        const auto ms = [](time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); };
        BoundedStream stream(sock, ms(read_timeout_sec_, read_timeout_usec_),
                             ms(write_timeout_sec_, write_timeout_usec_));
        t_stream = &stream;
        bool served = false;
        for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            if (!stream.buffered() && !awaitRequest(sock)) break;
            stream.nextRequest();
            bool closed = false;
            served = process_request(stream, left == 1, closed, nullptr);
            if (!served || closed || stream.closing()) break;
        }
        t_stream = nullptr;
        stream.close();
        return served;
    }

    // Whether a next request begins within the keep-alive time, the server still running.
    bool awaitRequest(socket_t sock) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        while (svr_sock_ != INVALID_SOCKET) {
            pollfd p{sock, POLLIN, 0};
            const int n = ::poll(&p, 1, 10);
            if (n > 0) return (p.revents & POLLIN) != 0;
            if (n < 0 && errno != EINTR) return false;
            if (std::chrono::steady_clock::now() >= end) return false;
        }
        return false;
    }
};

WebPeer::WebPeer() : m_server(std::make_unique<Server>()) {
    httplib::Server& http = m_server->http;
    http.new_task_queue = [] { return new httplib::ThreadPool(32); };
    http.set_keep_alive_max_count(100000);
    http.set_keep_alive_timeout(1);
    http.set_tcp_nodelay(true);  // head and body go out as separate writes
    http.set_payload_max_length(kBodyLimit);
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // A body announced over the limit is refused before it is read.
        if (req.has_header("Content-Length") &&
            std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > kBodyLimit) {
            tooLarge(res);
            return httplib::Server::HandlerResponse::Handled;
        }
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
    auto handler = [this](const httplib::Request& req, const std::string& body, httplib::Response& res) {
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
        request.body = body;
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
    const auto plain = [handler](const httplib::Request& req, httplib::Response& res) { handler(req, req.body, res); };
    // A body is read here, so that one sent in chunks stops at the limit too.
    const auto reading = [handler](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& content) {
        std::string body;
        bool over = false;
        content([&](const char* data, size_t length) {
            over = body.size() + length > kBodyLimit;
            if (!over) body.append(data, length);
            return !over;
        });
        if (over) {
            tooLarge(res);
            return;
        }
        handler(req, body, res);
    };
    for (const char* pattern : {".*"}) {
        http.Get(pattern, plain);
        http.Options(pattern, plain);
        http.Post(pattern, plain);
        http.Post(pattern, reading);
        http.Put(pattern, plain);
        http.Put(pattern, reading);
        http.Delete(pattern, plain);
        http.Delete(pattern, reading);
        http.Patch(pattern, plain);
        http.Patch(pattern, reading);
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
        m_keptBytes += footprint(m_requests.back());
        while (m_requests.size() > 1 && (m_requests.size() > kKeptRequests || m_keptBytes > kKeptBytes)) {
            m_keptBytes -= footprint(m_requests.front());
            m_requests.pop_front();
            ++m_dropped;
        }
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
    return {m_requests.begin(), m_requests.end()};
}

size_t WebPeer::requestCount() const {
    std::lock_guard lock(m_mutex);
    return m_dropped + m_requests.size();
}

size_t WebPeer::requestCount(std::string_view path) const {
    const std::string p = normalise(std::string(path));
    std::lock_guard lock(m_mutex);
    return std::count_if(m_requests.begin(), m_requests.end(), [&](const WebRequest& r) { return r.path == p; });
}

size_t WebPeer::keptBytes() const {
    std::lock_guard lock(m_mutex);
    return m_keptBytes;
}

std::optional<WebRequest> WebPeer::waitRequest(size_t index, Timeout timeout) const {
    std::unique_lock lock(m_mutex);
    if (!m_cv.wait_for(lock, timeout, [&] { return m_dropped + m_requests.size() > index; })) return std::nullopt;
    if (index < m_dropped) return std::nullopt;
    return m_requests[index - m_dropped];
}

std::optional<WebRequest> WebPeer::waitPath(std::string_view path, Timeout timeout, size_t nth) const {
    const std::string p = normalise(std::string(path));
    std::unique_lock lock(m_mutex);
    std::optional<WebRequest> found;
    size_t scanned = 0, seen = 0;  // scanned counts every request, kept or not
    m_cv.wait_for(lock, timeout, [&] {
        for (scanned = std::max(scanned, m_dropped); scanned < m_dropped + m_requests.size(); ++scanned) {
            const WebRequest& r = m_requests[scanned - m_dropped];
            if (r.path == p && seen++ == nth) {
                found = r;
                return true;
            }
        }
        return false;
    });
    return found;
}

}  // namespace peers
