#pragma once
// A loopback web server (HTTP/1.1 on 127.0.0.1, port chosen by the kernel) for the web
// service tests. Routes answer with scripted replies; the latest requests are kept with their
// decoded query, form fields and multipart parts; replies can be delayed, given another status,
// sent in chunks or as any content type; a folder can be served as static files.
//
// What any local program sends it stays bounded: a body over kBodyLimit is refused with 413
// (by its Content-Length before it is read, a chunked one once it grows over), a request head
// of more than kHeaderLimit header lines, or with a line longer than the HTTP library takes,
// with 431 as it arrives; neither reaches a route or the kept requests, and the connection
// closes. A request's head must come whole within the head deadline (kHeadDeadline, else 408 and
// the connection closes); until it has, its connection holds no worker, so that slow clients
// cannot keep others from being answered. The kept requests are the latest kKeptRequests,
// holding no more than kKeptBytes, and no more than kKeptBodyBytes of each body. The process's
// allocator is set to give a freed block of a megabyte or more back to the system at once (see
// the constructor).
//
// Handlers run on the server's worker threads; everything may be called from any thread.

#include "peers/base/TcpPeer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace peers {

using Fields = std::vector<std::pair<std::string, std::string>>;  // in the order sent

struct WebPart {
    std::string name;
    std::string filename;     // empty for a plain field
    std::string contentType;  // empty when the part carried none
    Fields headers;           // every header line of the part
    Bytes content;
};

struct WebRequest {
    std::string method;
    std::string path;            // decoded path without the query, e.g. "/RoomList/getRoomList.aspx"
    std::string target;          // the request target exactly as sent (path and raw query)
    std::string rawQuery;        // after '?', still escaped
    Fields query;                // percent-decoded bytes (no character-set conversion)
    Fields form;                 // fields of an application/x-www-form-urlencoded body, decoded
    std::vector<WebPart> parts;  // parts of a multipart/form-data body, in order
    Fields headers;
    Bytes body;           // the body exactly as received (of a kept request, its first kKeptBodyBytes)
    size_t bodySize = 0;  // the whole body's length

    std::string header(std::string_view name) const;  // case-insensitive; empty when absent
    std::optional<std::string> queryValue(std::string_view name) const;
    std::optional<std::string> formValue(std::string_view name) const;
    const WebPart* part(std::string_view name) const;
    // The multipart field, else the form field, else the query value `name`: whichever the
    // request carried.
    std::optional<std::string> fieldValue(std::string_view name) const;
};

struct WebReply {
    int status = 200;
    Bytes body;
    std::string contentType = "application/json; charset=utf-8";
    Fields headers;
    // Non-empty: the body is sent with chunked transfer encoding, one chunk per element
    // (`body` is then ignored), waiting `chunkGap` between chunks.
    std::vector<Bytes> chunks;
    Timeout chunkGap{0};
    // Waits this long before answering (cut short when the peer shuts down).
    Timeout delay{0};

    static WebReply json(Bytes body, int status = 200);
    static WebReply text(Bytes body, std::string contentType = "text/plain; charset=utf-8", int status = 200);
};

class WebPeer {
public:
    using Handler = std::function<WebReply(const WebRequest&)>;

    // The largest body taken.
    static constexpr size_t kBodyLimit = 16 << 20;
    // The most header lines a request's head has.
    static constexpr size_t kHeaderLimit = 100;
    // The threads that serve requests whose heads have come.
    static constexpr size_t kWorkers = 32;
    // How long a request's head may take to come whole: from the connection's start, or from
    // its first byte on a connection kept open between requests.
    static constexpr Timeout kHeadDeadline = std::chrono::seconds(5);
    // The requests kept: the latest this many, their bytes (bodies, parts, fields, headers)
    // no more than kKeptBytes; the older go first. Of a body, and of its parts' contents
    // together, a kept request holds the first kKeptBodyBytes.
    static constexpr size_t kKeptRequests = 1000;
    static constexpr size_t kKeptBytes = 32 << 20;
    static constexpr size_t kKeptBodyBytes = 2 << 20;

    // Serving when it returns. The first in the process sets the allocator to take blocks of a
    // megabyte and more from the system and give them back one by one (M_MMAP_THRESHOLD), so
    // that the bodies taken do not stay held in the workers' arenas.
    WebPeer();
    ~WebPeer();  // stops, cutting every delay short
    WebPeer(const WebPeer&) = delete;
    WebPeer& operator=(const WebPeer&) = delete;

    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    std::string baseUrl() const;
    // baseUrl() followed by `path` (a leading '/' of `path` is dropped).
    std::string url(std::string_view path) const;

    // Routes by path, any method. A leading '/' is optional; a trailing '*' makes the route
    // match every path that begins with what precedes it. Exact routes win over prefixes,
    // longer prefixes over shorter ones.
    void route(std::string path, Handler handler);
    void route(std::string path, WebReply reply);
    // Serves the files below `dir` under `urlPrefix` (GET); a missing file answers 404.
    void serveFiles(std::string urlPrefix, std::filesystem::path dir);
    // Changes whatever a path answers: another status and/or a delay.
    void injectStatus(std::string path, int status);
    void injectDelay(std::string path, Timeout delay);
    void clearInjections();
    // Off by default: every reply closes its connection. On, connections stay open between
    // requests, up to a second idle (the peer's shutdown closes idle ones at once).
    void setKeepAlive(bool keepAlive);
    // Another head deadline than kHeadDeadline (for the heads awaited from now on).
    void setHeadDeadline(Timeout deadline);

    // The kept requests, the oldest first.
    std::vector<WebRequest> requests() const;
    // Every request a route or a file answered, kept or not.
    size_t requestCount() const;
    // The kept requests for `path`.
    size_t requestCount(std::string_view path) const;
    // What the kept requests hold (see kKeptBytes).
    size_t keptBytes() const;
    // The request numbered `index` (from 0) among all requestCount() counts; nothing when it
    // did not come in time, or is no longer kept.
    std::optional<WebRequest> waitRequest(size_t index, Timeout timeout = kDefaultWait) const;
    // The `nth` (0-based) kept request for `path`.
    std::optional<WebRequest> waitPath(std::string_view path, Timeout timeout = kDefaultWait, size_t nth = 0) const;

private:
    struct Server;
    WebReply answer(const WebRequest& request);
    // Waits up to `delay`; false when the peer is shutting down.
    bool pause(Timeout delay) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::map<std::string, Handler> m_exact;
    std::vector<std::pair<std::string, Handler>> m_prefixes;
    std::vector<std::pair<std::string, std::filesystem::path>> m_dirs;
    std::map<std::string, int> m_statuses;
    std::map<std::string, Timeout> m_delays;
    // The kept requests; m_dropped went before them.
    std::deque<WebRequest> m_requests;
    size_t m_dropped = 0;
    size_t m_keptBytes = 0;
    bool m_stopping = false;
    bool m_keepAlive = false;

    uint16_t m_port = 0;
    std::unique_ptr<Server> m_server;
    std::thread m_thread;
};

// The content type a file is served as, by its extension ("application/octet-stream" for one
// not known).
std::string contentTypeFor(const std::filesystem::path& file);
// Percent-decoding of one query or form component ('+' stands for a space).
std::string percentDecode(std::string_view text);
// Splits "a=1&b=2" into decoded pairs.
Fields parseFields(std::string_view text);
// Cuts a multipart/form-data body by its boundary. Tolerates a body that ends after a
// delimiter line without the closing delimiter.
std::vector<WebPart> parseMultipart(std::string_view body, std::string_view boundary);

}  // namespace peers
