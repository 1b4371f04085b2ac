// What the loopback web server holds after large posts, one after another, beside the bare HTTP
// library (cpp-httplib with as many workers, answering the same posts and keeping nothing): 300
// avatar uploads of just under the body limit, 300 of pictures at the avatars' limit under as
// many keys, then 300 posts of 16 MB to a page that does not exist. Each server runs in a child
// process of its own, so that neither inherits the other's memory. Reported after each round:
// the status of its last post, the process's resident memory (MB), what the peer's own
// accounting keeps (its kept requests, the avatars' pictures), and the ratio of the peer's
// resident memory to the bare library's; and each peak.
#include "peers/base/LoopbackSocket.h"
#include "peers/base/WebPeer.h"
#include "peers/web/AvatarRoutes.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

// 300 posts a round; 30 with CORVINA_BENCH_QUICK (CI's one short run).
int posts() {
    const char* quick = std::getenv("CORVINA_BENCH_QUICK");
    return quick != nullptr && *quick != '\0' && *quick != '0' ? 30 : 300;
}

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
    const int fd = peers::connectLoopback(port, 30);
    std::string reply;
    if (fd >= 0) {
        peers::sendAll(fd, request);
        char buffer[4096];
        for (ssize_t got; (got = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
            reply.append(buffer, static_cast<size_t>(got));
        ::close(fd);
    }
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

using Figures = std::map<std::string, double>;

// Runs `work` in a child process and gives back the figures it made there.
Figures inChild(const std::function<void(Figures&)>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        Figures figures;
        work(figures);
        std::ostringstream out;
        for (const auto& [name, value] : figures) out << name << ' ' << value << '\n';
        const std::string text = out.str();
        for (size_t at = 0; at < text.size();) {
            const ssize_t written = ::write(fds[1], text.data() + at, text.size() - at);
            if (written <= 0) break;
            at += static_cast<size_t>(written);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    ::close(fds[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    Figures figures;
    std::istringstream in(text);
    std::string name;
    double value = 0;
    while (in >> name >> value) figures[name] = value;
    return figures;
}

std::string key(int i) {
    char text[32];
    std::snprintf(text, sizeof(text), "%08dabcdef", i);
    return std::string(text);
}

// The three rounds against the server at `port`, each round's figures under its name; `kept`
// adds what the server's own accounting holds.
void rounds(uint16_t port, Figures& figures, const std::function<void(const std::string&, Figures&)>& kept) {
    figures["rss_before_MB"] = statusMb("VmRSS:");
    const auto round = [&](const std::string& name, const std::function<std::string(int)>& make) {
        int status = 0;
        for (int i = 0, n = posts(); i < n; ++i) status = post(port, make(i));
        figures[name + "_status"] = status;
        figures[name + "_rss_MB"] = statusMb("VmRSS:");
        kept(name, figures);
    };
    round("a_avatars_16MB", [](int i) { return avatarUpload(key(i), peers::WebPeer::kBodyLimit - 200); });
    round("b_avatars_at_cap", [](int i) { return avatarUpload(key(i), peers::AvatarRoutes::kPictureLimit); });
    round("c_missing_16MB", [](int) {
        return request("/missing", "application/octet-stream", std::string(peers::WebPeer::kBodyLimit, 'b'));
    });
    figures["rss_peak_MB"] = statusMb("VmHWM:");
}

void BM_LargePostsOneAfterAnother(benchmark::State& state) {
    for (auto _ : state) {
        const Figures peer = inChild([](Figures& figures) {
            peers::WebPeer web;
            peers::AvatarRoutes avatars(web);
            rounds(web.port(), figures, [&](const std::string& name, Figures& f) {
                f[name + "_kept_requests_MB"] = static_cast<double>(web.keptBytes()) / (1 << 20);
                f[name + "_kept_avatars_MB"] = static_cast<double>(avatars.keptBytes()) / (1 << 20);
            });
        });
        // The anchor: the library alone, with the peer's number of workers, answering every post.
        const Figures bare = inChild([](Figures& figures) {
            httplib::Server server;
            server.new_task_queue = [] { return new httplib::ThreadPool(peers::WebPeer::kWorkers); };
            server.Post(peers::AvatarRoutes::kPath,
                        [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "text/plain"); });
            const int port = server.bind_to_any_port("127.0.0.1");
            std::thread serving([&] { server.listen_after_bind(); });
            rounds(static_cast<uint16_t>(port), figures, [](const std::string&, Figures&) {});
            server.stop();
            serving.join();
        });
        for (const auto& [name, value] : peer) state.counters[name] = value;
        for (const auto& [name, value] : bare)
            if (name.ends_with("_MB")) state.counters["bare_" + name] = value;
        for (const char* name :
             {"a_avatars_16MB_rss_MB", "b_avatars_at_cap_rss_MB", "c_missing_16MB_rss_MB", "rss_peak_MB"})
            if (bare.count(name) != 0 && bare.at(name) > 0)
                state.counters[std::string("ratio_") + name] =
                    peer.count(name) != 0 ? peer.at(name) / bare.at(name) : 0;
    }
}
BENCHMARK(BM_LargePostsOneAfterAnother)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
