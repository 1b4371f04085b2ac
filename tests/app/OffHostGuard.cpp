// Preloaded into a program under test: every name lookup of a host that is not this machine and
// every connection or datagram to an address off the loopback fails at once, and each is written
// as a line to the file named by CORVINA_OFFHOST_LOG (to standard error without it). Nothing the
// program tries leaves the machine, and the test reads what it tried.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void note(const std::string& what) {
    const std::string line = what + "\n";
    const char* path = std::getenv("CORVINA_OFFHOST_LOG");
    const int fd = path != nullptr ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : STDERR_FILENO;
    if (fd < 0) return;
    const ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;
    if (fd != STDERR_FILENO) ::close(fd);
}

bool loopbackName(const char* node) {
    for (const char* name : {"localhost", "localhost.localdomain", "ip6-localhost", "ip6-loopback"})
        if (std::strcmp(node, name) == 0) return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, node, &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, node, &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// An address off this machine, as text; empty for loopback, local sockets and no address.
std::string offHost(const sockaddr* addr) {
    if (addr == nullptr) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (addr->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) return {};
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        return std::string(text) + ":" + std::to_string(ntohs(in->sin_port));
    }
    if (addr->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(addr);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return {};
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127) return {};
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
        return "[" + std::string(text) + "]:" + std::to_string(ntohs(in6->sin6_port));
    }
    return {};
}

bool refused(const char* call, const sockaddr* addr) {
    const std::string target = offHost(addr);
    if (target.empty()) return false;
    note(std::string(call) + " " + target);
    errno = ENETUNREACH;
    return true;
}

}  // namespace

extern "C" {

int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    if (node != nullptr && !loopbackName(node)) {
        in_addr v4{};
        in6_addr v6{};
        // A numeric address asks no one; a connection to it is judged when it is made.
        if (::inet_pton(AF_INET, node, &v4) != 1 && ::inet_pton(AF_INET6, node, &v6) != 1) {
            note(std::string("lookup ") + node);
            return EAI_NONAME;
        }
    }
    using Fn = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const Fn next = real<Fn>("getaddrinfo");
    return next(node, service, hints, res);
}

int connect(int fd, const sockaddr* addr, socklen_t len) {
    if (refused("connect", addr)) return -1;
    using Fn = int (*)(int, const sockaddr*, socklen_t);
    static const Fn next = real<Fn>("connect");
    return next(fd, addr, len);
}

ssize_t sendto(int fd, const void* buf, size_t n, int flags, const sockaddr* addr, socklen_t len) {
    if (refused("sendto", addr)) return -1;
    using Fn = ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t);
    static const Fn next = real<Fn>("sendto");
    return next(fd, buf, n, flags, addr, len);
}

ssize_t sendmsg(int fd, const msghdr* msg, int flags) {
    if (msg != nullptr && refused("sendmsg", static_cast<const sockaddr*>(msg->msg_name))) return -1;
    using Fn = ssize_t (*)(int, const msghdr*, int);
    static const Fn next = real<Fn>("sendmsg");
    return next(fd, msg, flags);
}

}  // extern "C"
