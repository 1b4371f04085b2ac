#pragma once
// The cache of pictures loaded from web addresses: decoded images in memory and the
// fetched bytes on disk in a folder of its own under caches ("WebImages"), named by the
// MD5 of the address. Clearing it never touches anything beside that folder.
//
// load() answers from memory or disk at once (on the calling turn) and otherwise fetches
// through platform::http; requests for an address already on its way join that fetch, so
// any number of views showing one address cause one download. Failures (an HTTP error
// status, bytes that are no picture) are not cached. Main thread only.

#include "platform/http/Http.h"
#include "platform/ui/views/Image.h"

#include <functional>
#include <map>

namespace platform::ui {

class WebImageCache {
public:
    static constexpr const char* kFolder = "WebImages";
    // Image, or nullptr with the reason.
    using Completion = std::function<void(const std::shared_ptr<Image>& image, const std::string& error)>;

    static WebImageCache& shared();

    // Returns a ticket for cancel(); 0 when the answer was given at once.
    uint64_t load(const std::string& url, Completion completion);
    void cancel(uint64_t ticket);
    std::shared_ptr<Image> cachedImage(const std::string& url);
    void storeImage(const std::string& url, const std::shared_ptr<Image>& image, const std::string& bytes);
    void removeImageForURL(const std::string& url);
    void clearMemory();
    // Empties the disk folder; returns the number of files removed (-1 on failure).
    long clearDisk();
    std::filesystem::path diskPathForURL(const std::string& url) const;
    size_t fetchCount() const { return m_fetches; }
    size_t pendingCount() const { return m_pending.size(); }

private:
    struct Waiter {
        uint64_t ticket;
        Completion completion;
    };
    struct Pending {
        http::CallPtr call;
        std::vector<Waiter> waiters;
    };
    void finished(const std::string& url, const std::shared_ptr<Image>& image, const std::string& error);

    std::map<std::string, std::shared_ptr<Image>> m_memory;
    std::map<std::string, Pending> m_pending;
    uint64_t m_nextTicket = 1;
    size_t m_fetches = 0;
};

}  // namespace platform::ui
