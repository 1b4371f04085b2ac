// What the loopback web server holds after large posts, one after another: 300 avatar uploads
// of just under the body limit, 300 of pictures at the avatars' limit under as many keys, then
// 300 posts of 16 MB to a page that does not exist. Reported after each round: the status of
// its last post, the process's resident memory (MB) and what the peer's own accounting keeps
// (its kept requests, the avatars' pictures); and the peak resident memory. The benchmark's
// own posts are made one at a time and freed before each figure.
#include "peers/base/WebPeer.h"
#include "peers/web/AvatarRoutes.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int kPosts = 300;

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + std::strlen(field) + 1, nullptr) / 1024.0;
    return 0;
}

// Sends `request` on a connection of its own and reads the answer to its end; the status code.
int post(uint16_t port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval bound{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        for (size_t at = 0; at < request.size();) {
            const ssize_t sent = ::send(fd, request.data() + at, request.size() - at, MSG_NOSIGNAL);
            if (sent <= 0) break;
            at += static_cast<size_t>(sent);
        }
        char buffer[4096];
        for (ssize_t got; (got = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
            reply.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
}

std::string request(const std::string& target, const std::string& type, const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A multipart avatar upload of `picture` for `key`.
std::string avatarUpload(const std::string& key, size_t picture) {
    const std::string boundary = "bench-boundary";
    const std::string partHead = "--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"img\"; filename=\"avatar.jpg\"\r\n"
                                 "Content-Type: image/jpeg\r\n\r\n";
    const std::string partEnd = "\r\n--" + boundary + "--\r\n";
    return request(std::string(peers::AvatarRoutes::kPath) + "?act=upload&key=" + key,
                   "multipart/form-data; boundary=" + boundary, partHead + std::string(picture, 'j') + partEnd);
}

void BM_LargePostsOneAfterAnother(benchmark::State& state) {
    for (auto _ : state) {
        peers::WebPeer peer;
        peers::AvatarRoutes avatars(peer);
        state.counters["rss_before_MB"] = statusMb("VmRSS:");
        // `posts` posts of what `make` makes for the i-th, then what the process and the peer hold.
        const auto round = [&](const char* name, const std::function<std::string(int)>& make) {
            int status = 0;
            for (int i = 0; i < kPosts; ++i) status = post(peer.port(), make(i));
            state.counters[std::string(name) + "_status"] = status;
            state.counters[std::string(name) + "_rss_MB"] = statusMb("VmRSS:");
            state.counters[std::string(name) + "_kept_requests_MB"] = static_cast<double>(peer.keptBytes()) / (1 << 20);
            state.counters[std::string(name) + "_kept_avatars_MB"] =
                static_cast<double>(avatars.keptBytes()) / (1 << 20);
        };
        const auto key = [](int i) {
            char text[32];
            std::snprintf(text, sizeof(text), "%08dabcdef", i);
            return std::string(text);
        };
        round("a_avatars_16MB", [&](int i) { return avatarUpload(key(i), peers::WebPeer::kBodyLimit - 200); });
        round("b_avatars_at_cap", [&](int i) { return avatarUpload(key(i), peers::AvatarRoutes::kPictureLimit); });
        round("c_missing_16MB", [](int) {
            return request("/missing", "application/octet-stream", std::string(peers::WebPeer::kBodyLimit, 'b'));
        });
        state.counters["rss_peak_MB"] = statusMb("VmHWM:");
    }
}
BENCHMARK(BM_LargePostsOneAfterAnother)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
