// Host seats and seat pictures: the host list, a host taking a seat, the private microphones,
// and the picture tokens that make the carousel fetch a fresh screenshot of a host.
//
// The seat events run on the event handler's thread under g_HandleMessageMutex; they change
// the seat table under g_MicMutex (the carousel reads it on the main thread). The picture
// caches belong to the main thread, so clearing an address is queued there.

#include "room/AnchorView.h"

#include "base/CAutoLock.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/images/WebImageCache.h"
#include "protocol/room/RoomRecords.h"
#include "protocol/room/RoomSocket.h"
#include "room/RoomEventRoad.h"
#include "room/RoomMediaState.h"

#include <fmt/format.h>

#include <chrono>
#include <random>

namespace {

// Wait between the token a newly seated host gets at once and the second one that
// delayGetShowImage asks for.
constexpr auto kSecondPictureDelay = std::chrono::seconds(10);

// Forgets every cached copy of a picture address (main thread).
void forgetPicture(const std::string& address) {
    auto& cache = platform::ui::WebImageCache::shared();
    cache.removeImageForURL(address);
}

}  // namespace

// Address without a token, used by anchorListLoaded to drop a cached copy. User 57 gives
// "screenshot/3/57.jpg" under the screenshot root.
std::string AnchorView::showImageAddress(int userId) {
    return ServiceRoots::screenshotRoot() + fmt::format("screenshot/3/{}.jpg", userId);
}

// The token becomes the query part, so a new token makes a new address and a picture cached under
// the old one no longer matches. User 57 with token 12307 gives "screenshot/3/57.jpg?12307".
std::string AnchorView::showImageAddress(const std::string& userId, const std::string& token) {
    return ServiceRoots::screenshotRoot() + fmt::format("screenshot/3/{}.jpg?{}", userId, token);
}

// Joins a random number and the current minute: a draw of 123 at 14:07 gives "12307". The engine
// is shared by the whole process and is used from the event thread and, through delayGetShowImage,
// from the main thread. std::mt19937 does no locking of its own, so each draw takes the mutex.
std::string AnchorView::makePictureToken() {
    static std::mutex mutex;
    static std::mt19937 engine{std::random_device{}()};
    uint32_t value = 0;
    {
        std::lock_guard lock(mutex);
        value = static_cast<uint32_t>(engine());
    }
    const uint32_t number = value > 2147483647u ? 2147483647u : value;
    return fmt::format("{}{}", number, platform::formatDate(platform::Clock::current().wall(), "mm"));
}

// Gives an empty string while no token has created the dictionary yet; carouselViewForItemAtIndex
// then makes a token itself.
std::string AnchorView::pictureToken(const std::string& userId) const {
    std::lock_guard lock(m_randomDicMutex);
    if (!m_randomDic.isDictionary()) return {};
    return m_randomDic[userId].stringValue();
}

// Works in two steps: the seat table changes under g_MicMutex, then the tokens are renewed from a
// copy with that lock free, so the carousel does not wait for the defaults to be written.
void AnchorView::anchorListLoaded(int firstHostId) {
    // Preset to -1, so a seat that the call leaves untouched counts as empty below.
    int seats[3] = {-1, -1, -1};
    RoomSocket_GetAnchorList(seats);
    std::vector<int> occupied;
    {
        CAutoLock lock(&g_MicMutex);
        g_nAnchorUserid = firstHostId;
        for (int i = 0; i < 3; ++i) {
            g_AnchorIDList[i] = seats[i];
            // Empty seats are written to the table too, but are not counted and get no token:
            // seats {57, -1, 80} raise the count by 2.
            if (seats[i] > 0) {
                ++g_nAnchorCount;
                occupied.push_back(seats[i]);
            }
        }
    }
    auto& defaults = platform::UserDefaults::standard();
    for (int user : occupied) {
        const std::string address = showImageAddress(user);
        onMain([address](AnchorView&) { forgetPicture(address); });
        const std::string key = std::to_string(user);
        const std::string token = makePictureToken();
        {
            std::lock_guard lock(m_randomDicMutex);
            if (!m_randomDic.isDictionary()) m_randomDic = platform::Value(platform::Value::Dictionary{});
            m_randomDic.mutableDictionary()->set(key, platform::Value(token));
        }
        defaults.setObjectForKey(platform::Value(token), key);
        defaults.synchronize();
    }
    initAnchorList();
    onMain([firstHostId](AnchorView& s) { s.initFirstVideoShow(firstHostId); });
}

// Handles the public seats 0 to 2; private slots go through dealPrivatePhone. A user the room does
// not know is ignored.
void AnchorView::anchorSeated(int seat, int userId) {
    if (RoomSocket_FindUser(userId) == nullptr || seat < 0 || seat > 2) return;
    bool showFirst = false;
    {
        CAutoLock lock(&g_MicMutex);
        g_AnchorIDList[seat] = userId;
        // Must be read before the count goes up, or the test for zero would miss the first host.
        showFirst = g_nAnchorCount == 0 || g_nAnchorUserid < 1;
        ++g_nAnchorCount;
    }
    if (showFirst) onMain([seat](AnchorView& s) { s.onChangeAnchor(seat); });
    const std::string key = std::to_string(userId);
    // Gives the host a fresh token now; the queued call below starts the wait for the second one.
    getShowImage(key);
    onMain([key](AnchorView& s) { s.delayGetShowImage(key); });
}

// A non-zero nType empties the private slot, while zero seats nUserID in it.
void AnchorView::dealPrivatePhone(std::shared_ptr<_TPrivateMicInfo> info) {
    if (!info) return;
    const int nType = info->nType;
    const int nUserID = info->nUserID;
    const int nPos = info->nPos;
    const int nPrivateType = info->nPrivateType;
    info.reset();
    // This range check is what keeps the index computed below inside the table.
    if (nUserID == 0 || nPos < 1 || nPos > 10) return;
    platform::logf("nPrivateType = {}", nPrivateType);
    if (nPrivateType == 0 && UserStatus::getGlobalUserStatus()->level() < 300) return;
    platform::logf("privatePhoneInfo nType = {}, nUserID = {}, nPrivatePhonePos = {}, nPrivateType = {}", nType,
                   nUserID, nPos, nPrivateType);
    // Public seats fill 0 to 2, so position 1 is slot 3 and position 10 is slot 12, the last one.
    const int slot = nPos + 2;
    bool shown = false;
    if (nType != 0) {
        {
            CAutoLock lock(&g_MicMutex);
            shown = slot == g_nCurrentMicIndex;
            // The slot on screen is losing its host, so the shown index goes back to the first
            // public seat.
            if (shown) g_nCurrentMicIndex = 0;
            g_AnchorIDList[slot] = 0;
        }
        // The switch opens outputs (views): it is made on the main thread, after the table
        // has its new state.
        if (shown)
            onMain([](AnchorView& s) {
                s.changAVView();
                if (s.m_avScrollView) s.scrollViewWillBeginDragging(*s.m_avScrollView);
            });
        reloadCarouselOnMain();
        return;
    }
    {
        CAutoLock lock(&g_MicMutex);
        g_AnchorIDList[slot] = nUserID;
        shown = slot == g_nCurrentMicIndex;
    }
    // The index is unchanged but the host behind it is new, so the output still has to be
    // switched.
    if (shown)
        onMain([](AnchorView& s) {
            s.changAVView();
            if (s.m_avScrollView) s.scrollViewWillBeginDragging(*s.m_avScrollView);
        });
    const std::string key = std::to_string(nUserID);
    getShowImage(key);
    onMain([key](AnchorView& s) { s.delayGetShowImage(key); });
}

void AnchorView::getShowImage(const std::string& userId) {
    auto& defaults = platform::UserDefaults::standard();
    // The old token has to be read before it is overwritten, because the address to forget is
    // built from it.
    const std::string old = defaults.stringForKey(userId);
    if (!old.empty()) {
        const std::string address = showImageAddress(userId, old);
        onMain([address](AnchorView&) { forgetPicture(address); });
    }
    const std::string token = makePictureToken();
    {
        std::lock_guard lock(m_randomDicMutex);
        if (!m_randomDic.isDictionary()) m_randomDic = platform::Value(platform::Value::Dictionary{});
        m_randomDic.mutableDictionary()->set(userId, platform::Value(token));
    }
    defaults.setObjectForKey(platform::Value(token), userId);
    defaults.synchronize();
    // Comes last, so the carousel builds its items with the new token already stored.
    reloadCarouselOnMain();
}

void AnchorView::delayGetShowImage(const std::string& userId) {
    // Held weakly, so the pending call does not keep a closed room screen alive for ten seconds.
    std::weak_ptr<AnchorView> weak = self();
    platform::RunLoop::main().performAfter(
        kSecondPictureDelay,
        [weak, userId] {
            if (auto s = weak.lock()) s->getShowImage(userId);
        },
        this, "getShowImage");
}

void AnchorView::reloadCarouselOnMain() {
    onMain([](AnchorView& s) {
        if (s.m_carousel) s.m_carousel->reloadData();
    });
}
