#include "peers/base/WebPeer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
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

}  // namespace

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

// Blocks of this size and more are taken from the system and given back one by one.
constexpr int kLargeBlock = 1 << 20;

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

// Follows a request's head as its bytes arrive, as the HTTP library reads it: only the line
// "\r\n" after at least one line ends a head.
class HeadWatch {
public:
    enum class State { More, Done, Over };

    // Follows `n` more bytes: Done once the head has ended among them, Over once it has more
    // lines, or a longer line, than the library takes.
    State feed(const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (data[i] != '\n') {
                if (++m_lineLength > kLineLimit) return State::Over;
                m_lastByte = data[i];
                continue;
            }
            const bool blank = m_lineLength == 1 && m_lastByte == '\r';
            m_lineLength = 0;
            if (blank && m_lines > 0) return State::Done;
            if (++m_lines > 1 + WebPeer::kHeaderLimit) return State::Over;
        }
        return State::More;
    }

private:
    size_t m_lines = 0, m_lineLength = 0;
    char m_lastByte = 0;
};

bool waitFor(int sock, short events, int timeoutMs) {
    pollfd p{sock, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

// A connection between requests: its socket, and what has been received of its next request.
struct Connection {
    int sock = -1;
    std::string received;
    size_t served = 0;  // requests answered on it
};

// What is kept of `request`: all but its body and its parts' contents beyond kKeptBodyBytes.
WebRequest keptCopy(const WebRequest& request) {
    WebRequest kept;
    kept.method = request.method;
    kept.path = request.path;
    kept.target = request.target;
    kept.rawQuery = request.rawQuery;
    kept.query = request.query;
    kept.form = request.form;
    kept.headers = request.headers;
    kept.body = request.body.substr(0, WebPeer::kKeptBodyBytes);
    kept.bodySize = request.bodySize;
    size_t left = WebPeer::kKeptBodyBytes;
    for (const WebPart& part : request.parts) {
        WebPart& copy = kept.parts.emplace_back();
        copy.name = part.name;
        copy.filename = part.filename;
        copy.contentType = part.contentType;
        copy.headers = part.headers;
        copy.content = part.content.substr(0, left);
        left -= copy.content.size();
    }
    return kept;
}

// A connection's stream, as the HTTP library's own, for one request whose head has already
// arrived (it starts with the bytes received so far).
class BoundedStream : public httplib::Stream {
public:
    BoundedStream(int sock, std::string received, int readTimeoutMs, int writeTimeoutMs)
        : m_sock(sock),
          m_buffer(std::move(received)),
          m_readTimeoutMs(readTimeoutMs),
          m_writeTimeoutMs(writeTimeoutMs) {}

    // The connection closes once the reply to this request is sent (a refused body was not read).
    void closeAfterReply() { m_closeAfterReply = true; }
    bool closing() const { return m_closeAfterReply; }
    // Bytes received and not given to the library (the next request's).
    std::string unread() const { return m_buffer.substr(m_used); }

    bool is_readable() const override { return m_used < m_buffer.size() || waitFor(m_sock, POLLIN, m_readTimeoutMs); }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, m_writeTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override {
        if (m_used == m_buffer.size()) {
            if (!waitFor(m_sock, POLLIN, m_readTimeoutMs)) return -1;
            m_buffer.resize(kReadSize);
            const ssize_t n = ::recv(m_sock, m_buffer.data(), m_buffer.size(), 0);
            m_buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
            m_used = 0;
            if (n <= 0) return n;
        }
        const size_t n = std::min(size, m_buffer.size() - m_used);
        std::memcpy(ptr, m_buffer.data() + m_used, n);
        m_used += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        return ::send(m_sock, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    static constexpr size_t kReadSize = 16384;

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
    std::string m_buffer;
    size_t m_used = 0;
    int m_readTimeoutMs, m_writeTimeoutMs;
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

// A whole reply of `status` that closes its connection.
std::string closingReply(int status, std::string_view reason, std::string_view body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + std::string(body);
}

}  // namespace

// The HTTP library's server, but a connection has a worker only once a request's head has come
// whole: one thread gathers the heads of every connection (within their bounds and the head
// deadline), and the workers serve requests whose heads have arrived. A slow client thus holds
// a socket, never a worker.
struct WebPeer::Server : httplib::Server {
    using Clock = std::chrono::steady_clock;
    // The most connections whose heads are awaited; past it the one waiting longest is cut.
    static constexpr size_t kHeadsAwaited = 256;

    httplib::Server& http = *this;
    // How long a request's head may take to come whole, from the connection's start or, between
    // requests, from its first byte.
    std::atomic<int64_t> headDeadlineMs{std::chrono::milliseconds(kHeadDeadline).count()};

    Server() {
        if (::pipe2(m_wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("WebPeer: no pipe");
        new_task_queue = [this] { return new Inline(*this); };
    }
    ~Server() override {
        stopConnections();
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }

private:
    // The HTTP library hands each accepted connection to its task queue: this one hands it
    // straight (on the accepting thread) to the heads' gatherer, and stops our threads when the
    // server stops.
    class Inline : public httplib::TaskQueue {
    public:
        explicit Inline(Server& server) : m_server(server) { m_server.startConnections(); }
        void enqueue(std::function<void()> fn) override { fn(); }
        void shutdown() override { m_server.stopConnections(); }

    private:
        Server& m_server;
    };

    // What the gatherer does with a connection handed to it.
    enum class Arrival { Accepted, Between, Refused };

    // A connection in the gatherer's hands.
    struct Waiting {
        Connection connection;
        HeadWatch watch;
        Clock::time_point deadline;
        bool started = false;   // a byte of the head has come
        bool kept = false;      // between requests: the head's deadline runs from its first byte
        bool draining = false;  // refused: what the client still sends is read and dropped
        size_t drained = 0;
    };

    bool process_and_close_socket(socket_t sock) override {
        handOver(Connection{sock, {}, 0}, Arrival::Accepted);
        return true;
    }

    void startConnections() {
        std::lock_guard lock(m_lock);
        if (m_started) return;
        m_started = true;
        m_gatherer = std::thread([this] { gather(); });
        for (size_t i = 0; i < kWorkers; ++i) m_workers.emplace_back([this] { work(); });
    }

    void stopConnections() {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_ready.notify_all();
        wake();
        if (m_gatherer.joinable()) m_gatherer.join();
        for (std::thread& worker : m_workers) worker.join();
        m_workers.clear();
        std::lock_guard lock(m_lock);
        for (auto& [connection, arrival] : m_arriving) ::close(connection.sock);
        m_arriving.clear();
        for (Connection& connection : m_requests) ::close(connection.sock);
        m_requests.clear();
    }

    void handOver(Connection connection, Arrival arrival) {
        {
            std::lock_guard lock(m_lock);
            if (!m_stopping) {
                m_arriving.emplace_back(std::move(connection), arrival);
                connection.sock = -1;
            }
        }
        if (connection.sock >= 0) {
            ::close(connection.sock);
            return;
        }
        wake();
    }

    void wake() {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    }

    int readTimeoutMs() const { return static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000); }

    // The heads' gatherer: waits on every connection whose next request's head has not come
    // whole, and gives each whose head has to the workers.
    void gather() {
        std::vector<Waiting> waiting;
        std::vector<pollfd> polled;
        for (;;) {
            std::vector<std::pair<Connection, Arrival>> arriving;
            {
                std::lock_guard lock(m_lock);
                if (m_stopping) break;
                arriving.swap(m_arriving);
            }
            for (auto& [connection, arrival] : arriving) admit(waiting, std::move(connection), arrival);
            const Clock::time_point now = Clock::now();
            for (size_t i = 0; i + kHeadsAwaited < waiting.size(); ++i) end(waiting[i]);
            Clock::time_point next = now + std::chrono::seconds(1);
            for (Waiting& w : waiting) {
                if (w.connection.sock >= 0 && now >= w.deadline) expire(w, now);
                if (w.connection.sock >= 0) next = std::min(next, w.deadline);
            }
            std::erase_if(waiting, [](const Waiting& w) { return w.connection.sock < 0; });

            polled.assign(1, pollfd{m_wake[0], POLLIN, 0});
            for (const Waiting& w : waiting) polled.push_back(pollfd{w.connection.sock, POLLIN, 0});
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
            if (::poll(polled.data(), polled.size(), static_cast<int>(std::max<int64_t>(wait, 0))) < 0 &&
                errno != EINTR)
                break;
            std::array<char, 64> wakes;
            while (::read(m_wake[0], wakes.data(), wakes.size()) > 0) {
            }
            for (size_t i = 0; i < waiting.size(); ++i)
                if (polled[i + 1].revents != 0) receive(waiting[i]);
            std::erase_if(waiting, [](const Waiting& w) { return w.connection.sock < 0; });
        }
        for (Waiting& w : waiting) end(w);
    }

    void admit(std::vector<Waiting>& waiting, Connection connection, Arrival arrival) {
        Waiting w;
        w.connection = std::move(connection);
        w.kept = arrival == Arrival::Between;
        const auto now = Clock::now();
        if (arrival == Arrival::Refused) {
            drain(w, now);
        } else if (w.connection.received.empty()) {
            // A new connection's head must come whole in time; an idle one is closed after the
            // keep-alive time.
            w.deadline = now + (w.kept ? std::chrono::milliseconds(keep_alive_timeout_sec_ * 1000)
                                       : std::chrono::milliseconds(headDeadlineMs.load()));
        } else {
            // Bytes of the next request came with the last: its head may have come whole.
            w.started = true;
            w.deadline = now + std::chrono::milliseconds(headDeadlineMs.load());
            const HeadWatch::State state = w.watch.feed(w.connection.received.data(), w.connection.received.size());
            if (state == HeadWatch::State::Done) return serve(w);
            if (state == HeadWatch::State::Over) refuse(w, now);
        }
        waiting.push_back(std::move(w));
    }

    void receive(Waiting& w) {
        std::array<char, 16384> data;
        const ssize_t n = ::recv(w.connection.sock, data.data(), data.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) return end(w);
        const auto now = Clock::now();
        if (w.draining) {
            w.drained += static_cast<size_t>(n);
            if (w.drained >= kDrainLimit) end(w);
            return;
        }
        if (!w.started && w.kept) w.deadline = now + std::chrono::milliseconds(headDeadlineMs.load());
        w.started = true;
        w.connection.received.append(data.data(), static_cast<size_t>(n));
        switch (w.watch.feed(data.data(), static_cast<size_t>(n))) {
            case HeadWatch::State::Done: return serve(w);
            case HeadWatch::State::Over: return refuse(w, now);
            case HeadWatch::State::More: return;
        }
    }

    // The head has come whole: a worker serves the request.
    void serve(Waiting& w) {
        {
            std::lock_guard lock(m_lock);
            m_requests.push_back(std::move(w.connection));
        }
        w.connection.sock = -1;
        m_ready.notify_one();
    }

    // A head over the bounds is refused with 431.
    void refuse(Waiting& w, Clock::time_point now) {
        send(w, closingReply(431, "Request Header Fields Too Large", "request header fields too large"));
        drain(w, now);
    }

    void expire(Waiting& w, Clock::time_point now) {
        if (!w.started || w.draining) return end(w);
        send(w, closingReply(408, "Request Timeout", "request head not complete in time"));
        drain(w, now);
    }

    // A refusal: sent as far as the socket takes it at once (it is small).
    static void send(const Waiting& w, const std::string& reply) {
        [[maybe_unused]] const ssize_t n =
            ::send(w.connection.sock, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    // After a refusal, what the client still sends (up to kDrainLimit, within the read timeout)
    // is read and dropped, so that it reads the refusal rather than a reset.
    void drain(Waiting& w, Clock::time_point now) {
        ::shutdown(w.connection.sock, SHUT_WR);
        w.connection.received.clear();
        w.connection.received.shrink_to_fit();
        w.draining = true;
        w.drained = 0;
        w.deadline = now + std::chrono::milliseconds(readTimeoutMs());
    }

    static void end(Waiting& w) {
        if (w.connection.sock < 0) return;
        ::shutdown(w.connection.sock, SHUT_RDWR);
        ::close(w.connection.sock);
        w.connection.sock = -1;
    }

    // A worker: serves one request at a time, each connection going back to the gatherer after
    // its reply.
    void work() {
        for (;;) {
            Connection connection;
            {
                std::unique_lock lock(m_lock);
                m_ready.wait(lock, [&] { return m_stopping || !m_requests.empty(); });
                if (m_stopping) return;
                connection = std::move(m_requests.front());
                m_requests.pop_front();
            }
            BoundedStream stream(connection.sock, std::move(connection.received), readTimeoutMs(),
                                 static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000));
            t_stream = &stream;
            bool closed = false;
            const bool served = process_request(stream, ++connection.served >= keep_alive_max_count_, closed, nullptr);
            t_stream = nullptr;
            if (stream.closing()) {
                handOver(std::move(connection), Arrival::Refused);
            } else if (served && !closed) {
                connection.received = stream.unread();
                handOver(std::move(connection), Arrival::Between);
            } else {
                ::shutdown(connection.sock, SHUT_RDWR);
                ::close(connection.sock);
            }
        }
    }

    std::array<int, 2> m_wake{-1, -1};  // a byte written wakes the gatherer
    std::mutex m_lock;
    std::condition_variable m_ready;                         // a request's head has come, or the server stops
    std::vector<std::pair<Connection, Arrival>> m_arriving;  // for the gatherer
    std::deque<Connection> m_requests;                       // for the workers
    bool m_started = false;
    bool m_stopping = false;
    std::thread m_gatherer;
    std::vector<std::thread> m_workers;
};

WebPeer::WebPeer() : m_server(std::make_unique<Server>()) {
    // A large block, once freed, raises the allocator's threshold for taking memory from the
    // system block by block: from then on every thread's arena keeps up to twice the largest
    // body freed, and 32 workers held 3 GB after bodies of 16 MB. Blocks of a megabyte and more
    // are taken and given back one by one instead, in the whole process.
    static std::once_flag allocator;
    std::call_once(allocator, [] { ::mallopt(M_MMAP_THRESHOLD, kLargeBlock); });
    httplib::Server& http = m_server->http;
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
    auto handler = [this](const httplib::Request& req, std::string body, httplib::Response& res) {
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
        request.body = std::move(body);
        request.bodySize = request.body.size();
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
        handler(req, std::move(body), res);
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

void WebPeer::setHeadDeadline(Timeout deadline) { m_server->headDeadlineMs = deadline.count(); }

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
        WebRequest kept = keptCopy(request);
        std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(kept));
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
