/*
 * Reloads the gift catalogue on a detached thread: start creates the object, and run passes it to
 * a loader as its delegate. A successful load is sorted, filtered and handed to the session in one
 * call, while a reported failure only puts the session state back to current. Both callbacks set
 * m_reported, which run tests as soon as the load call returns, so they have to arrive during that
 * call. The finished observer is shared by the whole process and is called last.
 */
#include "hall/GiftCatalogueReload.h"

#include "core/config/Gift.h"
#include "core/config/ItemConfigUtil.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

std::mutex g_observerMutex;
std::function<void()> g_finishedObserver;

// Missing text and empty text give the same number.
int64_t numberOf(const std::optional<std::string>& text) { return platform::Value(text.value_or("")).longLongValue(); }

}  // namespace

GiftCatalogueReload::Arrangement GiftCatalogueReload::arrange(const std::vector<std::shared_ptr<Gift>>& gifts) {
    // Null entries are dropped first, because the comparison and the loop below dereference every
    // pointer.
    std::vector<std::shared_ptr<Gift>> sorted;
    for (const auto& gift : gifts)
        if (gift) sorted.push_back(gift);
    // Compared as numbers, so type "2" comes before "10", which text order would reverse.
    // Type/sort pairs 10/1, 2/9, 2/3 become 2/3, 2/9, 10/1. Gifts equal in both keep their
    // incoming order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        const int64_t ta = numberOf(a->type), tb = numberOf(b->type);
        if (ta != tb) return ta < tb;
        return numberOf(a->sort) < numberOf(b->sort);
    });
    Arrangement out;
    for (const auto& gift : sorted) {
        // A gift without a platid gets empty text here, matches neither accepted value and is left
        // out.
        const std::string platid = gift->platid.value_or("");
        if (platid != "0" && platid != "3") continue;
        // An index that is not set compares unequal to both texts, so the dereference below always
        // has a value. A special gift also stays in the ordinary list.
        if (gift->index == "550" || gift->index == "510") {
            platform::logf("special gift index = {}", *gift->index);
            out.special.push_back(static_cast<int>(numberOf(gift->index)));
        }
        out.gifts.push_back(gift);
    }
    return out;
}

void GiftCatalogueReload::setFinishedObserver(std::function<void()> observer) {
    std::lock_guard lock(g_observerMutex);
    g_finishedObserver = std::move(observer);
}

void GiftCatalogueReload::start(const std::string& url) {
    auto reload = std::make_shared<GiftCatalogueReload>();
    // The thread holds its own reference and its own copy of the URL, since start returns while
    // the reload is still running.
    std::thread([reload, url] { reload->run(url); }).detach();
}

void GiftCatalogueReload::run(const std::string& url) {
    platform::logf("downloadItemConfigXml: {}", url);
    auto loader = ItemConfigUtil::make();
    // Needs an object already owned by a shared_ptr, as start creates it; otherwise
    // shared_from_this throws.
    loader->setDelegate(shared_from_this());
    loader->loadItemConfigXmlFromNetUserFileHelper(url);
    // Nothing sets m_reported back to false, so use a new object for each reload.
    if (!m_reported) {
        // Nothing came back: the catalogue stays as it was, and a later request may reload.
        platform::log("downloadItemConfigXml: no catalogue");
        UserStatus::getGlobalUserStatus()->setUpdateItemConfigXmlStatus(UserStatus::kItemConfigCurrent);
    }
    std::function<void()> observer;
    {
        std::lock_guard lock(g_observerMutex);
        // Copied under the lock but called after it is released, so an observer may call
        // setFinishedObserver without deadlocking.
        observer = g_finishedObserver;
    }
    if (observer) observer();
}

void GiftCatalogueReload::loadItemConfigXmlDidFinishLoadingWithVersion(ItemConfigUtil& loader, int64_t version) {
    m_reported = true;
    auto arranged = arrange(loader.gifts());
    platform::Value::Dictionary map;
    // A gift without an index stays in the list but cannot be found through the map.
    for (const auto& gift : arranged.gifts)
        if (gift->index) map.set(*gift->index, platform::Value::object(gift));
    // Counted before the list is moved away, for the log line below.
    const size_t count = arranged.gifts.size();
    UserStatus::getGlobalUserStatus()->replaceGiftCatalogue(std::move(arranged.gifts), platform::Value(std::move(map)),
                                                            std::move(arranged.special));
    platform::logf("gift catalogue reloaded: version {}, {} gifts", version, count);
}

void GiftCatalogueReload::loadItemConfigXmlFromNetDidFailWithError(ItemConfigUtil&,
                                                                   const std::optional<std::string>& error) {
    m_reported = true;
    platform::logf("downloadItemConfigXml failed: {}", error.value_or(""));
    UserStatus::getGlobalUserStatus()->setUpdateItemConfigXmlStatus(UserStatus::kItemConfigCurrent);
}
