// The room's seats: the host list, a host taking a seat, the private microphones, the picture
// tokens that make the carousel fetch a fresh screenshot of a host, and the seat carousel.
//
// The seat events run on the event handler's thread under g_HandleMessageMutex; they change
// the seat table under g_MicMutex (the carousel reads it on the main thread). The picture
// caches belong to the main thread, so clearing an address is queued there.

#include "room/stage/AnchorSeats.h"

#include "base/CAutoLock.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/images/WebImageCache.h"
#include "platform/ui/views/Image.h"
#include "protocol/room/CRoomInfo.h"
#include "protocol/room/CUserInfo.h"
#include "protocol/room/RoomRecords.h"
#include "protocol/room/RoomSocket.h"
#include "room/ScreenHold.h"
#include "room/chat/AnchorChatLines.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/screen/AnchorLayout.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace ui = platform::ui;

namespace {

constexpr auto kSecondPictureDelay = std::chrono::seconds(10);
// A recycled item view is tied to its parts by these tags alone: makeItemViews sets them and
// findItemViews looks them up again, so the numbers must stay distinct within one item.
constexpr int kPictureTag = 1;
constexpr int kShineTag = 2;
constexpr int kSlotLabelTag = 3;
constexpr int kNameLabelTag = 4;

// Forgets every cached copy of a picture address (main thread).
void forgetPicture(const std::string& address) {
    auto& cache = ui::WebImageCache::shared();
    cache.removeImageForURL(address);
}

// The views of one carousel item, found by their tags or made.
struct ItemViews {
    std::shared_ptr<ui::WebImageView> picture;
    std::shared_ptr<ui::ImageView> highlight;
    std::shared_ptr<ui::Label> slotLabel, nameLabel;
    // False when a recycled view lacks one of the tagged parts or has another type under a tag.
    // The item builder must check it before it dereferences the pointers.
    bool complete() const { return picture && highlight && slotLabel && nameLabel; }
};

// Builds the parts from back to front: picture, highlight, then the two labels. The highlight is
// larger than the item on purpose: in portrait 74x59 around 60x45, so once the caller has centred
// it, it stands out 7 on each side.
ItemViews makeItemViews(ui::View& view, double w, double h, ui::Size shine) {
    ItemViews item;
    // The inset of 2 leaves a rim of the item's own background visible, for example a 56x41
    // picture in a 60x45 item. That rim carries the colour that tells public from private slots.
    item.picture = ui::WebImageView::make(ui::Rect{2, 2, w - 4, h - 4});
    item.picture->setTag(kPictureTag);
    view.addSubview(item.picture);
    item.highlight = ui::ImageView::make(ui::Rect{0, 0, shine.width, shine.height});
    item.highlight->setImage(ui::Image::imageNamed("shine.png"));
    item.highlight->setTag(kShineTag);
    item.highlight->setHidden(true);
    view.addSubview(item.highlight);
    // Both labels start at the full item size and are then placed by their centre, so the text is
    // lined up horizontally by the centre alignment and vertically by setCenter.
    const auto label = [&](int tag) {
        auto l = ui::Label::make(ui::Rect{0, 0, w, h});
        l->setBackgroundColor(ui::Color::clearColor());
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setFont(ui::Font::systemFontOfSize(10));
        l->setTextColor(ui::Color::whiteColor());
        l->setTag(tag);
        view.addSubview(l);
        return l;
    };
    item.slotLabel = label(kSlotLabelTag);
    item.slotLabel->setTextShadowColor(FileHelperAPI::colorWithHexString1("#333333"));
    item.slotLabel->setTextShadowOffset(ui::Size{1, 1});
    // In a 45 high item this puts the slot line at 35 and the name line, 10 further up, at 25.
    item.slotLabel->setCenter(ui::Point{w / 2, h - 10});
    item.nameLabel = label(kNameLabelTag);
    item.nameLabel->setCenter(ui::Point{w / 2, h - 20});
    return item;
}

// The casts give null for a missing or differently typed view, which complete() reports later. The
// highlight gets the size of the current orientation here, because a recycled view may have been
// made in the other one; the caller centres it afterwards.
ItemViews findItemViews(ui::View& view, ui::Size shine) {
    ItemViews item;
    item.picture = std::dynamic_pointer_cast<ui::WebImageView>(view.viewWithTag(kPictureTag));
    item.highlight = std::dynamic_pointer_cast<ui::ImageView>(view.viewWithTag(kShineTag));
    item.slotLabel = std::dynamic_pointer_cast<ui::Label>(view.viewWithTag(kSlotLabelTag));
    item.nameLabel = std::dynamic_pointer_cast<ui::Label>(view.viewWithTag(kNameLabelTag));
    if (item.highlight) item.highlight->setFrame(ui::Rect{0, 0, shine.width, shine.height});
    return item;
}

}  // namespace

AnchorSeats::AnchorSeats(const ScreenHold& screen, AnchorChatLines& chatLines, AnchorLayout& layout)
    : m_screen(screen), m_chatLines(chatLines), m_layout(layout) {}

AnchorSeats::~AnchorSeats() {
    // The carousel stops asking.
    if (m_carousel) {
        // The parent view and users of carousel() can keep the carousel alive longer than this
        // part, so both links back to it are cut here.
        m_carousel->setDelegate({});
        m_carousel->setDataSource({});
    }
}

std::string AnchorSeats::showImageAddress(int userId) {
    return ServiceRoots::screenshotRoot() + fmt::format("screenshot/3/{}.jpg", userId);
}

// The token is a query part that changes the address, and the picture cache goes by address, so a
// new token makes a cached screenshot miss. User 42 with token 12307 gives
// "screenshot/3/42.jpg?12307" below the root.
std::string AnchorSeats::showImageAddress(const std::string& userId, const std::string& token) {
    return ServiceRoots::screenshotRoot() + fmt::format("screenshot/3/{}.jpg?{}", userId, token);
}

// Seat events and the main thread may ask at the same time and the random engine is not thread
// safe, so one draw is made under the function's own mutex. The number and the two-digit minute
// are simply joined: 123 at minute 07 gives "12307".
std::string AnchorSeats::makePictureToken() {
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

std::string AnchorSeats::pictureToken(const std::string& userId) const {
    std::lock_guard lock(m_randomDicMutex);
    // The value becomes a dictionary with the first setPictureToken; before that no user has a
    // token, and showHostOfSlot makes one on demand.
    if (!m_randomDic.isDictionary()) return {};
    return m_randomDic[userId].stringValue();
}

void AnchorSeats::setPictureToken(const std::string& userId, const std::string& token) {
    std::lock_guard lock(m_randomDicMutex);
    if (!m_randomDic.isDictionary()) m_randomDic = platform::Value(platform::Value::Dictionary{});
    m_randomDic.mutableDictionary()->set(userId, platform::Value(token));
}

void AnchorSeats::anchorListLoaded(int firstHostId) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    // Seats that the call leaves unfilled stay at -1 and count as empty below, where an id must be
    // above 0.
    int seats[3] = {-1, -1, -1};
    RoomSocket_GetAnchorList(seats);
    // The seated hosts are collected under the lock and their pictures handled after it, so the
    // main thread's carousel is not kept waiting for the defaults to be written.
    std::vector<int> occupied;
    {
        CAutoLock lock(&g_MicMutex);
        g_nAnchorUserid = firstHostId;
        for (int i = 0; i < 3; ++i) {
            g_AnchorIDList[i] = seats[i];
            if (seats[i] > 0) {
                ++g_nAnchorCount;
                occupied.push_back(seats[i]);
            }
        }
    }
    auto& defaults = platform::UserDefaults::standard();
    for (int user : occupied) {
        const std::string address = showImageAddress(user);
        m_screen.onMain([address] { forgetPicture(address); });
        const std::string key = std::to_string(user);
        const std::string token = makePictureToken();
        // The token is kept twice: the table serves the carousel, while the defaults entry lets a
        // later getShowImage find the address it has to forget. The defaults key is the bare user
        // id.
        setPictureToken(key, token);
        defaults.setObjectForKey(platform::Value(token), key);
        defaults.synchronize();
    }
    initAnchorList();
    // The outputs' default pictures are made here rather than on the main thread.
    if (m_calls.prepareDefaultFrames) m_calls.prepareDefaultFrames();
    m_screen.onMain([this, firstHostId] { m_calls.initFirstVideoShow(firstHostId); });
}

void AnchorSeats::anchorSeated(int seat, int userId) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    // Only the public seats 0 to 2 are taken here; private microphones come through
    // dealPrivatePhone. A user the room does not know changes nothing.
    if (RoomSocket_FindUser(userId) == nullptr || seat < 0 || seat > 2) return;
    bool showFirst = false;
    {
        CAutoLock lock(&g_MicMutex);
        g_AnchorIDList[seat] = userId;
        // Must be read before the count goes up, otherwise the first host to sit down would no
        // longer look like the first and his video would not be opened.
        showFirst = g_nAnchorCount == 0 || g_nAnchorUserid < 1;
        ++g_nAnchorCount;
    }
    if (showFirst) m_screen.onMain([this, seat] { m_calls.onChangeAnchor(seat); });
    const std::string key = std::to_string(userId);
    getShowImage(key);
    // Queued because delayGetShowImage checks for the main thread, while this event runs on the
    // room event worker. getShowImage has already reloaded the carousel.
    m_screen.onMain([this, key] { delayGetShowImage(key); });
}

void AnchorSeats::followShownSlotOnMain() {
    // The switch opens outputs (views): it is made on the main thread, after the table has its
    // new state.
    m_screen.onMain([this] {
        m_calls.changAVView();
        m_calls.followShownPage();
    });
}

// A non-zero nType empties the slot, zero seats nUserID in it. The fields are copied first so the
// record can be let go before any work starts.
void AnchorSeats::dealPrivatePhone(std::shared_ptr<_TPrivateMicInfo> info) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    if (!info) return;
    const int nType = info->nType;
    const int nUserID = info->nUserID;
    const int nPos = info->nPos;
    const int nPrivateType = info->nPrivateType;
    info.reset();
    // With nPos limited to 1 to 10, the slot computed below stays within 3 to 12, behind the three
    // public seats.
    if (nUserID == 0 || nPos < 1 || nPos > 10) return;
    platform::logf("nPrivateType = {}", nPrivateType);
    // Records with nPrivateType 0 are ignored for a local user below level 300; other types pass
    // at every level.
    if (nPrivateType == 0 && UserStatus::getGlobalUserStatus()->level() < 300) return;
    platform::logf("privatePhoneInfo nType = {}, nUserID = {}, nPrivatePhonePos = {}, nPrivateType = {}", nType,
                   nUserID, nPos, nPrivateType);
    // Position 1 is slot 3 and position 10 is slot 12. The item text reverses this with index - 2.
    const int slot = nPos + 2;
    bool shown = false;
    if (nType != 0) {
        {
            CAutoLock lock(&g_MicMutex);
            shown = slot == g_nCurrentMicIndex;
            // The shown slot has just lost its host, so the screen falls back to the first public
            // seat. This happens under the same lock as the emptying, so no reader sees the shown
            // slot empty in between.
            if (shown) g_nCurrentMicIndex = 0;
            g_AnchorIDList[slot] = 0;
        }
        if (shown) followShownSlotOnMain();
        reloadCarouselOnMain();
        return;
    }
    {
        CAutoLock lock(&g_MicMutex);
        g_AnchorIDList[slot] = nUserID;
        shown = slot == g_nCurrentMicIndex;
    }
    // The slot number on screen is unchanged but its host is new, so the media connection has to
    // be renewed as well.
    if (shown) followShownSlotOnMain();
    const std::string key = std::to_string(nUserID);
    getShowImage(key);
    m_screen.onMain([this, key] { delayGetShowImage(key); });
}

// The old token is read from the defaults, not the table, so one left from an earlier run is found
// too. It must be read before the new one overwrites it, and the reload comes last so that the
// carousel builds its addresses with the new token.
void AnchorSeats::getShowImage(const std::string& userId) {
    auto& defaults = platform::UserDefaults::standard();
    const std::string old = defaults.stringForKey(userId);
    if (!old.empty()) {
        const std::string address = showImageAddress(userId, old);
        m_screen.onMain([address] { forgetPicture(address); });
    }
    const std::string token = makePictureToken();
    setPictureToken(userId, token);
    defaults.setObjectForKey(platform::Value(token), userId);
    defaults.synchronize();
    reloadCarouselOnMain();
}

void AnchorSeats::delayGetShowImage(const std::string& userId) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Held under the screen, which cancels its delayed calls when it leaves.
    platform::RunLoop::main().performAfter(
        kSecondPictureDelay,
        [this, weak = m_screen.weak(), userId] {
            // This part lives as long as the screen, so the weak screen pointer tells whether
            // "this" may still be used when the delay is over.
            if (weak.lock()) getShowImage(userId);
        },
        m_screen.owner(), "getShowImage");
}

void AnchorSeats::reloadCarouselOnMain() {
    m_screen.onMain([this] {
        // There is no carousel before initCarouselView; seat events arriving earlier lose nothing,
        // since that method ends with a load of its own.
        if (m_carousel) m_carousel->reloadData();
    });
}

// The carousel ------------------------------------------------------------------------------

void AnchorSeats::initCarouselView(ui::View& parent) {
    CORVINA_ASSERT_MAIN_THREAD();
    {
        CAutoLock lock(&g_MicMutex);
        // The public seats 0 to 2 are left alone, as the host list event fills those.
        for (int i = 3; i < kMicSlotCount; ++i) g_AnchorIDList[i] = 0;
    }
    m_carousel = ui::Carousel::make(ui::Rect{55, 180, 280, 50});
    m_carousel->setType(ui::CarouselType::Custom);
    // Held weakly by the carousel: while it asks, the screen (and so this part) stays.
    const auto screen = m_screen.lock();
    // The pointer shares the screen's ownership count but points at this part. A separate
    // shared_ptr made from "this" would try to delete a part that the screen owns.
    m_carousel->setDataSource(std::shared_ptr<ui::CarouselDataSource>(screen, this));
    m_carousel->setDelegate(std::shared_ptr<ui::CarouselDelegate>(screen, this));
    parent.addSubview(m_carousel);
    // Comes after the data source is set, because the reload asks it for the items.
    m_carousel->reloadData();
}

// Both outcomes set the text and the hidden state, since the label may come from a recycled item.
// The name is visible only for an empty slot or a host the room cannot find; a found host's name
// is set but hidden.
void AnchorSeats::showHostOfSlot(int user, ui::WebImageView& picture, ui::Label& name) {
    const auto placeholder = ui::Image::imageNamed("private_logo.png");
    CUserInfo host;
    CRoomInfo* room = user > 0 ? RoomSocket_GetRoomInfo() : nullptr;
    // The record is copied into a local, so the name and picture code does not work on the room's
    // own user entry.
    if (room == nullptr || !room->CopyUser(std::to_string(user), host)) {
        name.setText("暂无");
        name.setHidden(false);
        picture.setImageWithURLPlaceholderImage("", placeholder);
        return;
    }
    name.setText(host.m_sName);
    name.setHidden(true);
    const std::string key = std::to_string(user);
    std::string query = pictureToken(key);
    if (query.empty()) {
        // Needs no lock, unlike the engine in makePictureToken: the item builder calling this
        // checks for the main thread.
        static std::mt19937 engine{std::random_device{}()};
        // Dropping the top bit keeps the number within 0 to 2147483647.
        const uint32_t number = static_cast<uint32_t>(engine()) & 0x7fffffffu;
        const std::string token =
            fmt::format("{}{}", number, platform::formatDate(platform::Clock::current().wall(), "mm"));
        setPictureToken(key, token);
        platform::UserDefaults::standard().setObjectForKey(platform::Value(token), key);
        query = std::to_string(number);
    }
    picture.setImageWithURLPlaceholderImage(showImageAddress(key, query), placeholder);
}

std::shared_ptr<ui::View> AnchorSeats::carouselViewForItemAtIndex(int index, std::shared_ptr<ui::View> view) {
    CORVINA_ASSERT_MAIN_THREAD();
    // There is no slot above 12; returning here also keeps the table read below within range. The
    // view goes back as it came, which may be null.
    if (index > 12) return view;
    const bool landscape = m_layout.isLandscape();
    const double w = landscape ? 150 : 60, h = landscape ? 100 : 45;
    const ui::Size shine = landscape ? ui::Size{180, 130} : ui::Size{74, 59};
    ItemViews item;
    if (!view) {
        view = ui::View::make(ui::Rect{0, 0, w, h});
        item = makeItemViews(*view, w, h, shine);
    } else {
        view->setFrame(ui::Rect{0, 0, w, h});
        item = findItemViews(*view, shine);
    }
    if (item.highlight) item.highlight->setCenter(ui::Point{w / 2, h / 2});
    // Everything below dereferences all four parts, so an incomplete recycled view is returned
    // with just its frames adjusted.
    if (!item.complete()) return view;
    // The view may have shown a host before, so its texts, picture and highlight are all reset.
    if (index < 0) {  // a placeholder
        item.slotLabel->setText("");
        item.nameLabel->setText("");
        item.picture->setImageWithURLPlaceholderImage("", ui::Image::imageNamed("private_logo.png"));
        item.highlight->setHidden(true);
        return view;
    }
    // Index 0 reads 公麦1 and index 2 公麦3; private numbering starts again at 1, so index 3 reads 私麦1
    // and index 12 私麦10.
    if (index <= 2) {
        item.slotLabel->setText(fmt::format("公麦{}", index + 1));
        view->setBackgroundColor(FileHelperAPI::colorWithHexString1("#866e1a"));
    } else {
        item.slotLabel->setText(fmt::format("私麦{}", index - 2));
        view->setBackgroundColor(FileHelperAPI::colorWithHexString1("#737373"));
    }
    int user = 0, shown = 0;
    {
        // Host and shown slot are copied together so that they match each other, and the lock is
        // released before the room lookup and the picture request.
        CAutoLock lock(&g_MicMutex);
        user = g_AnchorIDList[index];
        shown = g_nCurrentMicIndex;
    }
    showHostOfSlot(user, *item.picture, *item.nameLabel);
    item.highlight->setHidden(index != shown);
    return view;
}

// The refusals come first, before any state changes. The floating controls then appear even when
// the tap switches nothing, as with an empty slot or the one already shown.
void AnchorSeats::carouselDidSelectItemAtIndex(int index) {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::logf("index = {} selected", index);
    if (m_calls.refuseWhenElsewhere()) return;
    if (index > 2 && m_calls.vipRefused()) {
        m_calls.showPrivateAlertView();
        return;
    }
    if (m_layout.isLandscape())
        m_calls.lockBtnShow();
    else
        m_calls.floatAppear();
    {
        CAutoLock lock(&g_MicMutex);
        // The range test must stand before the table read, as a placeholder may report an index
        // outside the slots. The test and the change share one lock, so the host cannot leave the
        // slot between them.
        if (index < 0 || index > 12 || index == g_nCurrentMicIndex || g_AnchorIDList[index] < 1) return;
        g_nCurrentMicIndex = index;
    }
    // Runs once the new slot is stored, because it connects whatever slot is shown, and after the
    // lock is released. The reload then moves the highlight.
    m_calls.changAVView();
    reloadCarouselOnMain();
}

int AnchorSeats::numberOfItemsInCarousel(ui::Carousel&) { return kMicSlotCount; }

int AnchorSeats::numberOfVisibleItemsInCarousel(ui::Carousel&) { return m_layout.isLandscape() ? 3 : 4; }

int AnchorSeats::numberOfPlaceholdersInCarousel(ui::Carousel&) { return m_layout.isLandscape() ? 3 : 4; }

std::shared_ptr<ui::View> AnchorSeats::carouselViewForItemAtIndexReusingView(ui::Carousel&, int index,
                                                                             std::shared_ptr<ui::View> view) {
    return carouselViewForItemAtIndex(index, std::move(view));
}

std::shared_ptr<ui::View> AnchorSeats::carouselPlaceholderViewAtIndexReusingView(ui::Carousel&, int,
                                                                                 std::shared_ptr<ui::View> view) {
    // Built like an item view, without a slot of its own.
    return carouselViewForItemAtIndex(-1, std::move(view));
}

// Each width is 5 more than the item view's own (150 or 60), which leaves a gap between
// neighbours.
double AnchorSeats::carouselItemWidth(ui::Carousel&) { return m_layout.isLandscape() ? 155 : 65; }

// The carousel's proposed value is ignored: the slots run round in a ring.
bool AnchorSeats::carouselShouldWrap(ui::Carousel&, bool) { return true; }

// Items fade evenly to both sides of the centre: offset 0 gives 1, offset -0.25 gives 0.75, and
// from a distance of 1 on the item is fully transparent.
double AnchorSeats::carouselItemAlphaForOffset(ui::Carousel&, double offset) {
    return 1.0 - std::clamp(std::fabs(offset), 0.0, 1.0);
}

void AnchorSeats::carouselDidScroll(ui::Carousel&) {
    // Scrolling brings up the controls of the current orientation, as a tap does. The orientation
    // is read when the queued call runs, not when the scroll is reported.
    m_screen.onMain([this] {
        if (m_layout.isLandscape())
            m_calls.lockBtnShow();
        else
            m_calls.floatAppear();
    });
}

void AnchorSeats::carouselDidSelectItemAtIndex(ui::Carousel&, int index) { carouselDidSelectItemAtIndex(index); }

void AnchorSeats::microphoneRefused(int result, int userId) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    if (RoomSocket_FindUser(userId) == nullptr) return;
    // Stays in place for every result without a case below, for example 1, 2 or 4.
    const char* line = "上麦失败，未知错误";
    switch (result) {
        case 0: line = "您被拒绝上麦"; break;
        case 3: line = "上麦失败请重试"; break;
        case 5: line = "室长禁止了虚拟视频，不能上麦"; break;
        case 6: line = "该房间关闭了自由排麦功能，请向室主要求开放此项功能"; break;
        default: break;
    }
    m_chatLines.displaySystemInfo(fmt::format("<font style=\"color:#7d899f;font-size:12px\">{}</font>", line));
}
