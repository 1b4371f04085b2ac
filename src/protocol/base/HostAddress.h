#pragma once
// The IPv4 address of a server named by dotted text or by host name.

#include <netinet/in.h>

#include <chrono>
#include <optional>
#include <string>

// Dotted text is read at once. A host name is looked up (IPv4 only) on a thread of its own,
// and the caller waits at most `bound` for the answer, and no longer than until `cancel` (a
// descriptor, -1 for none) becomes readable: a name server that does not answer costs the
// caller no more than that, and a late answer is dropped. nullopt when the text is empty, the
// name does not resolve, the bound passed or the wait was cancelled.
std::optional<in_addr> ResolveIPv4(const std::string& host, std::chrono::milliseconds bound, int cancel = -1);
