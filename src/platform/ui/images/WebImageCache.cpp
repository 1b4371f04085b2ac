/*
 * Answers picture requests from a memory map, then from files, then by an HTTP fetch shared by
 * everyone asking for the same address. load() registers a waiter in m_pending, the response is
 * decoded and written to disk on the HTTP client's worker, and finished() removes the entry and
 * calls the waiters. The maps have no lock, so the worker step uses only its captured path and the
 * response.
 */
#include "platform/ui/images/WebImageCache.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/views/Screen.h"

namespace platform::ui {

namespace {

// A fetched picture (its bytes are on the disk already).
struct Fetched {
    std::shared_ptr<Image> image;
};

}  // namespace

WebImageCache& WebImageCache::shared() {
    static WebImageCache cache;
    return cache;
}

// Hashing gives an address of any length a short file name without slashes. An empty result means
// there is no cache folder, and callers then skip the disk.
std::filesystem::path WebImageCache::diskPathForURL(const std::string& url) const {
    const auto folder = paths::cacheFolder(kFolder);
    if (folder.empty()) return {};
    return folder / md5LowerHex(url);
}

// A picture found on disk is decoded on the calling thread and put into the memory map, so the
// next request for it needs no file access.
std::shared_ptr<Image> WebImageCache::cachedImage(const std::string& url) {
    if (auto it = m_memory.find(url); it != m_memory.end()) return it->second;
    const auto path = diskPathForURL(url);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
    auto data = readFile(path);
    auto image = data ? Image::imageWithData(*data, 1, Image::kMaxNetworkPixels) : nullptr;
    if (!image) {
        // A damaged file is dropped so that the next load fetches the picture again.
        std::filesystem::remove(path, ec);
        return nullptr;
    }
    m_memory[url] = image;
    return image;
}

// Empty bytes update the memory map only, which load() uses once its worker has written the file.
// A failed write is logged and the picture stays available from memory.
void WebImageCache::storeImage(const std::string& url, const std::shared_ptr<Image>& image, const std::string& bytes) {
    if (!image) return;
    m_memory[url] = image;
    const auto path = diskPathForURL(url);
    std::string error;
    if (!path.empty() && !bytes.empty() && !writeFileAtomically(path, bytes, &error))
        platform::logf("WebImageCache: cannot write {}: {}", path.string(), error);
}

uint64_t WebImageCache::load(const std::string& url, Completion completion) {
    // Immediate answers run the completion before load() returns. The 0 they return can't belong
    // to a waiter, because tickets start at 1.
    if (url.empty()) {
        if (completion) completion(nullptr, "no address");
        return 0;
    }
    if (auto image = cachedImage(url)) {
        if (completion) completion(image, {});
        return 0;
    }
    const uint64_t ticket = m_nextTicket++;
    auto it = m_pending.find(url);
    // Joining adds a waiter without starting a call: three requests for one address get three
    // tickets and raise the fetch count once.
    if (it != m_pending.end()) {
        it->second.waiters.push_back({ticket, std::move(completion)});
        return ticket;
    }
    Pending& p = m_pending[url];
    p.waiters.push_back({ticket, std::move(completion)});
    ++m_fetches;
    const auto path = diskPathForURL(url);
    p.call = http::start(
        http::get(url),
        {
            .onFailure = [this, url](const std::string& error) { finished(url, nullptr, error); },
            // Decoded, and the bytes of a picture kept on the disk, on the HTTP
            // client's worker, off this loop.
            .digest = http::readWith<Fetched>(
                [path](const http::Response& response, const std::string& body) {
                    // An empty result is enough here, since the second function looks at the
                    // status again and reports the error to the waiters.
                    if (response.status < 200 || response.status >= 300) return Fetched{};
                    Fetched fetched{Image::imageWithData(body, 1, Image::kMaxNetworkPixels)};
                    std::string error;
                    if (fetched.image && !path.empty() && !body.empty() && !writeFileAtomically(path, body, &error))
                        platform::logf("WebImageCache: cannot write {}: {}", path.string(), error);
                    return fetched;
                },
                [this, url](const http::Response& response, Fetched& fetched) {
                    if (response.status < 200 || response.status >= 300) {
                        finished(url, nullptr, "HTTP status " + std::to_string(response.status));
                        return;
                    }
                    if (!fetched.image) {
                        finished(url, nullptr, "not a picture");
                        return;
                    }
                    storeImage(url, fetched.image, {});  // on the disk already
                    finished(url, fetched.image, {});
                }),
        });
    return ticket;
}

void WebImageCache::finished(const std::string& url, const std::shared_ptr<Image>& image, const std::string& error) {
    auto it = m_pending.find(url);
    // cancel() erases the entry along with its last waiter, so a result that finds no entry has
    // nobody to tell.
    if (it == m_pending.end()) return;
    // The waiters are moved out and the entry erased before any completion runs, so a completion
    // can call load() again without changing the list being walked.
    auto waiters = std::move(it->second.waiters);
    m_pending.erase(it);
    if (!error.empty()) platform::logf("WebImageCache: {}: {}", url, error);
    for (auto& w : waiters)
        if (w.completion) w.completion(image, error);
}

// Tickets are unique across addresses, so the search stops at the first entry that loses a waiter.
// The removed completion is dropped without being called.
void WebImageCache::cancel(uint64_t ticket) {
    if (ticket == 0) return;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        auto& waiters = it->second.waiters;
        const auto before = waiters.size();
        std::erase_if(waiters, [ticket](const Waiter& w) { return w.ticket == ticket; });
        if (waiters.size() == before) continue;
        // Nobody waits any more: stop the download.
        if (waiters.empty()) {
            if (it->second.call) it->second.call->cancel();
            m_pending.erase(it);
        }
        return;
    }
}

// A fetch already under way is left running, and if it succeeds it stores the picture again.
void WebImageCache::removeImageForURL(const std::string& url) {
    m_memory.erase(url);
    const auto path = diskPathForURL(url);
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
}

// Only the cache's own references go; pictures held elsewhere live on, and the files can fill the
// map again.
void WebImageCache::clearMemory() { m_memory.clear(); }

long WebImageCache::clearDisk() { return paths::clearCacheFolder(kFolder); }

}  // namespace platform::ui
