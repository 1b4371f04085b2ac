// What any local program sends the loopback web server stays bounded: a body over the limit
// and a head over the HTTP library's limits are refused and never kept, and the requests kept
// are the latest, within their count and their bytes.
#include "peers/base/LoopbackSocket.h"
#include "peers/base/WebPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

using namespace peers;

namespace {

// Sends `request` on a connection of its own, as much of it as the peer takes (it may stop
// reading once it has answered), and gives the status line of the answer ("" for none).
std::string statusOf(uint16_t port, const std::string& request) {
    const int fd = connectLoopback(port, 30);
    std::string reply;
    if (fd >= 0) {
        sendAll(fd, request);
        char buffer[4096];
        for (ssize_t got; reply.find("\r\n") == std::string::npos && (got = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
            reply.append(buffer, static_cast<size_t>(got));
        ::close(fd);
    }
    return reply.substr(0, reply.find("\r\n"));
}

// A request head of `lines` header lines in all: `named` first, then fillers.
std::string head(const std::string& requestLine, size_t lines, const std::vector<std::string>& named = {}) {
    std::string text = requestLine + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const std::string& line : named) text += line + "\r\n";
    for (size_t i = 2 + named.size(); i < lines; ++i) text += "X-Filler-" + std::to_string(i) + ": x\r\n";
    return text + "\r\n";
}

// `body` sent in chunks of `piece` bytes.
std::string chunked(const std::string& body, size_t piece) {
    std::string text;
    for (size_t at = 0; at < body.size(); at += piece) {
        const size_t n = std::min(piece, body.size() - at);
        char size[32];
        std::snprintf(size, sizeof(size), "%zx\r\n", n);
        text += size + body.substr(at, n) + "\r\n";
    }
    return text + "0\r\n\r\n";
}

// A client that sends its request a piece at a time, as slowly as it likes.
class SlowClient {
public:
    explicit SlowClient(uint16_t port) : m_fd(connectLoopback(port, 30)) { connected = m_fd >= 0; }
    ~SlowClient() {
        if (m_fd >= 0) ::close(m_fd);
    }
    SlowClient(const SlowClient&) = delete;
    SlowClient& operator=(const SlowClient&) = delete;

    void send(const std::string& bytes) { ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Whether an answer (or the connection's end) comes within `wait`.
    bool awaitAnswer(std::chrono::milliseconds wait) const {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
    }
    // What has been answered so far, without waiting.
    const std::string& answer() {
        char buffer[4096];
        for (ssize_t got; (got = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0;)
            m_answer.append(buffer, static_cast<size_t>(got));
        return m_answer;
    }

    bool connected = false;

private:
    int m_fd = -1;
    std::string m_answer;
};

constexpr const char* kNotFound = "HTTP/1.1 404 Not Found";
constexpr const char* kTooLarge = "HTTP/1.1 413 Payload Too Large";
constexpr const char* kHeadTooLarge = "HTTP/1.1 431 Request Header Fields Too Large";
constexpr const char* kHeadTooSlow = "HTTP/1.1 408 Request Timeout";
constexpr auto kTick = std::chrono::milliseconds(20);
constexpr auto kBound = std::chrono::seconds(30);

}  // namespace

TEST(WebPeer, RefusesABodyOverTheLimitAndKeepsNoneOfIt) {
    WebPeer peer;
    const std::string limit = std::to_string(WebPeer::kBodyLimit);
    const std::string over = std::to_string(WebPeer::kBodyLimit + 1);
    const std::string full(WebPeer::kBodyLimit, 'b');
    const struct {
        const char* what;
        std::string request;
        const char* status;
    } cases[] = {
        {"announced over the limit, not sent", head("POST /missing HTTP/1.1", 3, {"Content-Length: " + over}),
         kTooLarge},
        {"announced over the limit and sent",
         head("PUT /missing HTTP/1.1", 3, {"Content-Length: " + over}) + full + "b", kTooLarge},
        {"in chunks, over the limit",
         head("POST /missing HTTP/1.1", 3, {"Transfer-Encoding: chunked"}) + chunked(full + "bb", 1 << 20), kTooLarge},
        {"at the limit", head("POST /missing HTTP/1.1", 3, {"Content-Length: " + limit}) + full, kNotFound},
        {"small, in chunks", head("POST /missing HTTP/1.1", 3, {"Transfer-Encoding: chunked"}) + chunked("hello", 2),
         kNotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(statusOf(peer.port(), c.request), c.status) << c.what;
    // Only the two taken reached the peer.
    const std::vector<WebRequest> kept = peer.requests();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(peer.requestCount(), 2u);
    // Of the body at the limit, its first bytes are kept.
    EXPECT_EQ(kept[0].bodySize, WebPeer::kBodyLimit);
    EXPECT_EQ(kept[0].body, full.substr(0, WebPeer::kKeptBodyBytes));
    EXPECT_EQ(kept[1].body, "hello");
    EXPECT_EQ(kept[1].bodySize, 5u);
}

TEST(WebPeer, RefusesAHeadOverTheLibrarysLimitsAsItArrives) {
    WebPeer peer;
    std::string endless = "GET /missing HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < 200; ++i) endless += "X-Line-Feed-Only: x\n";
    const struct {
        const char* what;
        std::string request;
        const char* status;
    } cases[] = {
        {"as many header lines as taken", head("GET /missing HTTP/1.1", WebPeer::kHeaderLimit), kNotFound},
        {"one header line too many", head("GET /missing HTTP/1.1", WebPeer::kHeaderLimit + 1), kHeadTooLarge},
        {"100,000 header lines", head("GET /missing HTTP/1.1", 100'000), kHeadTooLarge},
        {"a header line of 20,000 bytes", head("GET /missing HTTP/1.1", 3, {"X-Long: " + std::string(20'000, 'l')}),
         kHeadTooLarge},
        {"a request line of a megabyte without an end", "GET /" + std::string(1 << 20, 'a'), kHeadTooLarge},
        {"lines the library passes over, without the head's end", endless, kHeadTooLarge},
    };
    for (const auto& c : cases) EXPECT_EQ(statusOf(peer.port(), c.request), c.status) << c.what;
    EXPECT_EQ(peer.requestCount(), 1u);
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].path, "/missing");
}

// A count of requests, then of bytes: the latest are kept, every one is counted.
TEST(WebPeer, KeepsTheLatestRequestsWithinTheirCountAndBytes) {
    WebPeer peer;
    const size_t sent = WebPeer::kKeptRequests + 10;
    for (size_t i = 0; i < sent; ++i)
        ASSERT_EQ(statusOf(peer.port(), head("GET /n" + std::to_string(i) + " HTTP/1.1", 2)), kNotFound) << i;
    EXPECT_EQ(peer.requestCount(), sent);
    const std::vector<WebRequest> kept = peer.requests();
    ASSERT_EQ(kept.size(), WebPeer::kKeptRequests);
    EXPECT_EQ(kept.front().path, "/n10");
    EXPECT_EQ(kept.back().path, "/n" + std::to_string(sent - 1));
    // A request numbered among all of them: the latest is there, one no longer kept is not.
    const auto last = peer.waitRequest(sent - 1, std::chrono::milliseconds(0));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->path, kept.back().path);
    EXPECT_FALSE(peer.waitRequest(9, std::chrono::milliseconds(0)).has_value());
    EXPECT_EQ(peer.requestCount("/n9"), 0u);
    EXPECT_EQ(peer.requestCount("/n10"), 1u);
    ASSERT_TRUE(peer.waitPath("/n500", std::chrono::milliseconds(0)).has_value());
    EXPECT_FALSE(peer.waitPath("/n5", std::chrono::milliseconds(0)).has_value());

    // Bodies just under the limit: of each, its first bytes are kept; no more than the kept
    // bytes are held, the latest among them.
    const std::string body(WebPeer::kBodyLimit - 1, 'b');
    const size_t bodies = WebPeer::kKeptBytes / WebPeer::kKeptBodyBytes + 3;
    for (size_t i = 0; i < bodies; ++i)
        ASSERT_EQ(statusOf(peer.port(), head("POST /body" + std::to_string(i) + " HTTP/1.1", 3,
                                             {"Content-Length: " + std::to_string(body.size())}) +
                                            body),
                  kNotFound)
            << i;
    EXPECT_EQ(peer.requestCount(), sent + bodies);
    EXPECT_LE(peer.keptBytes(), WebPeer::kKeptBytes);
    EXPECT_GE(peer.keptBytes(), WebPeer::kKeptBytes - 2 * WebPeer::kKeptBodyBytes);
    EXPECT_EQ(peer.requests().back().path, "/body" + std::to_string(bodies - 1));
    EXPECT_EQ(peer.requests().back().body.size(), WebPeer::kKeptBodyBytes);
    EXPECT_EQ(peer.requests().back().bodySize, body.size());
    EXPECT_EQ(peer.requestCount("/body0"), 0u);

    // A multipart body at the limit: its parts' contents together are kept up to the same bytes.
    const std::string boundary = "kept-boundary";
    const std::string part = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"p\"\r\n\r\n";
    const std::string parts = part + std::string(WebPeer::kBodyLimit / 2 - 100, 'x') + "\r\n" + part +
                              std::string(WebPeer::kBodyLimit / 2 - 100, 'y') + "\r\n--" + boundary + "--\r\n";
    ASSERT_EQ(statusOf(peer.port(), head("POST /parts HTTP/1.1", 4,
                                         {"Content-Length: " + std::to_string(parts.size()),
                                          "Content-Type: multipart/form-data; boundary=" + boundary}) +
                                        parts),
              kNotFound);
    const auto multipart = peer.waitPath("/parts", std::chrono::milliseconds(0));
    ASSERT_TRUE(multipart.has_value());
    ASSERT_EQ(multipart->parts.size(), 2u);
    EXPECT_EQ(multipart->parts[0].content.size() + multipart->parts[1].content.size(), WebPeer::kKeptBodyBytes);
    EXPECT_LE(peer.keptBytes(), WebPeer::kKeptBytes);
}

// The resident memory of this process, in bytes.
size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) << 10;
    return 0;
}

// A sanitizer's allocator keeps freed blocks for a while (AddressSanitizer's quarantine holds up
// to 256 MB), out of the allocator settings' reach.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kQuarantine = size_t{512} << 20;
#else
constexpr size_t kQuarantine = 0;
#endif

// Bodies just under the limit, one after another, reaching each of the workers: what they took
// is given back, and the process's resident memory ends far below what they amounted to.
TEST(WebPeer, GivesBackWhatLargeBodiesTook) {
    const size_t before = residentBytes();
    {
        WebPeer peer;
        const std::string request =
            head("POST /missing HTTP/1.1", 3, {"Content-Length: " + std::to_string(WebPeer::kBodyLimit)}) +
            std::string(WebPeer::kBodyLimit, 'b');
        for (size_t i = 0; i < 2 * WebPeer::kWorkers; ++i) ASSERT_EQ(statusOf(peer.port(), request), kNotFound) << i;
        EXPECT_LE(peer.keptBytes(), WebPeer::kKeptBytes);
        // The bodies amounted to 1 GB; the requests kept hold no more than kKeptBytes.
        const size_t held = residentBytes() - std::min(before, residentBytes());
        EXPECT_LT(held, (size_t{256} << 20) + kQuarantine) << held / (1 << 20) << " MB resident after the bodies";
    }
}

// More slow clients than the peer has workers, each sending its head a byte at a time (every
// byte well within the read timeout): a whole request is answered while they go on; and with
// a short head deadline, a head still trickling is answered 408 when it runs out.
TEST(WebPeer, AnswersOthersWhileSlowClientsTrickleTheirHeads) {
    WebPeer peer;
    peer.setHeadDeadline(std::chrono::minutes(10));  // none is cut while the request is answered
    std::vector<std::unique_ptr<SlowClient>> slow;
    for (size_t i = 0; i < WebPeer::kWorkers + 8; ++i) {
        slow.push_back(std::make_unique<SlowClient>(peer.port()));
        ASSERT_TRUE(slow.back()->connected);
        slow.back()->send("GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
    const auto trickle = [&] {
        for (auto& client : slow) client->send("s");
    };
    trickle();
    auto answered =
        std::async(std::launch::async, [&] { return statusOf(peer.port(), head("GET /missing HTTP/1.1", 2)); });
    const auto bound = std::chrono::steady_clock::now() + kBound;
    while (answered.wait_for(kTick) != std::future_status::ready && std::chrono::steady_clock::now() < bound) trickle();
    ASSERT_EQ(answered.wait_for(kTick), std::future_status::ready) << "not answered while slow clients trickle";
    EXPECT_EQ(answered.get(), kNotFound);
    for (auto& client : slow) EXPECT_EQ(client->answer(), "");
    EXPECT_EQ(peer.requestCount("/slow"), 0u);

    peer.setHeadDeadline(std::chrono::milliseconds(200));
    SlowClient late(peer.port());
    ASSERT_TRUE(late.connected);
    late.send("GET /late HTTP/1.1\r\nX-Slow: ");
    while (!late.awaitAnswer(kTick) && std::chrono::steady_clock::now() < bound + kBound) late.send("s");
    EXPECT_EQ(late.answer().substr(0, late.answer().find("\r\n")), kHeadTooSlow);
    EXPECT_EQ(peer.requestCount("/late"), 0u);
}

// Kept open between requests, a connection is answered request after request: two sent at
// once, then one more, and a head sent slowly there runs out as any other.
TEST(WebPeer, AnswersRequestAfterRequestOnAConnectionKeptOpen) {
    WebPeer peer;
    peer.setKeepAlive(true);
    peer.setHeadDeadline(std::chrono::milliseconds(500));
    const std::string get = "GET /missing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    SlowClient client(peer.port());
    ASSERT_TRUE(client.connected);
    const auto answers = [&] {
        size_t count = 0;
        for (size_t at = 0; (at = client.answer().find(kNotFound, at)) != std::string::npos; ++at) ++count;
        return count;
    };
    const auto until = [&](size_t count) {
        const auto bound = std::chrono::steady_clock::now() + kBound;
        while (answers() < count && std::chrono::steady_clock::now() < bound) client.awaitAnswer(kTick);
        return answers();
    };
    client.send(get + get);
    EXPECT_EQ(until(2), 2u);
    client.send(get);
    EXPECT_EQ(until(3), 3u);
    EXPECT_EQ(peer.requestCount("/missing"), 3u);
    client.send("GET /late HTTP/1.1\r\n");
    const auto bound = std::chrono::steady_clock::now() + kBound;
    while (client.answer().find(kHeadTooSlow) == std::string::npos && std::chrono::steady_clock::now() < bound)
        client.awaitAnswer(kTick);
    EXPECT_NE(client.answer().find(kHeadTooSlow), std::string::npos);
}
