// Debate requests from the debate screen: the bridge answers as the debate screen's delegate,
// leads its requests to the room server through the room client, picks and fits
// the photos of photo posts, opens the profile, prop and final-vote screens, and takes the
// final vote of the vote popup. Main thread, where the debate screen calls.

#include "room/debate/AnchorDebateBridge.h"

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PhotoBrowser.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/Image.h"
#include "protocol/room/CVoiceInfo.h"
#include "protocol/room/RoomSocket.h"
#include "room/ScreenHold.h"
#include "room/life/AnchorEntry.h"
#include "room/life/AnchorLeave.h"
#include "shell/AppDelegate.h"
#include "shell/IBriskoChatsController.h"
#include "shell/IBriskoPropController.h"
#include "shell/IBriskoVoteView.h"
#include "shell/IPersonalInfo.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/ShellTexts.h"
#include "shell/menu/MeunViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace ui = platform::ui;

namespace {

// The box, in points, that a posted photo is fitted into. kWideRatio is the box's own ratio, 280 /
// 200, so the three values must change together.
constexpr double kPhotoWidth = 280;
constexpr double kPhotoHeight = 200;
constexpr double kWideRatio = 1.4;
// Sent as the bag index with the count chosen on the prop screen.
constexpr int kPropBagIndex = 4;

// The whole decimal text as an int; false for anything else.
bool parseInt(const std::string& text, int& out) {
    // from_chars takes no leading blanks or plus sign and reports overflow as an error; comparing
    // ptr with end rejects trailing text. For "12a" the result is false although out already holds
    // 12, so callers must test the result before using out.
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

// The image picker's delegate answers, handed to the debate bridge while the room screen lives.
class AnchorDebateAdapter final : public ui::ImagePickerControllerDelegate {
public:
    // The bridge is held by plain reference, which is good just while the room screen lives. Each
    // callback therefore checks the weak owner before touching it, since a picker may answer after
    // the room has closed.
    AnchorDebateAdapter(std::weak_ptr<ui::ViewController> owner, AnchorDebateBridge& bridge)
        : m_owner(std::move(owner)), m_bridge(bridge) {}
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::ImagePickerMediaInfo& info) override {
        // The picker allows editing, so the user's crop wins over the original. Both may be
        // missing; photoPicked deals with a null image.
        if (m_owner.lock()) m_bridge.photoPicked(picker, info.editedImage ? info.editedImage : info.originalImage);
    }
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override {
        if (m_owner.lock()) m_bridge.photoCancelled(picker);
    }

private:
    std::weak_ptr<ui::ViewController> m_owner;
    AnchorDebateBridge& m_bridge;
};

AnchorDebateBridge::AnchorDebateBridge(const ScreenHold& screen, AnchorChatPanels& chatPanels, AnchorLayout& layout,
                                       AnchorLeave& leave, AnchorEntry& entry, AnchorSeats& seats,
                                       AnchorVideoArea& videoArea, AnchorMedia& media)
    : m_screen(screen),
      m_chatPanels(chatPanels),
      m_layout(layout),
      m_leave(leave),
      m_entry(entry),
      m_seats(seats),
      m_videoArea(videoArea),
      m_media(media) {}

AnchorDebateBridge::~AnchorDebateBridge() = default;

// The vote popup opened by briskoChatsControllerHandlerWithTypeUserID answers through this
// notification, so its votes reach the server only after this registration.
void AnchorDebateBridge::observeDebateRequests() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_screen.observeOnMain(notification::kBriskoChatsFinalVote,
                           [this](const platform::Notification& n) { briskoFinalvote(n); });
}

// ---- the delegate -----------------------------------------------------------------------

std::optional<int> AnchorDebateBridge::BriskoChatsSendVoiceMessage(IBriskoChatsController&,
                                                                   const std::shared_ptr<BriskoChatMessage>& message) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Checked before a post is built, so nothing is sent to the room server from a session that
    // has been taken over elsewhere.
    if (m_entry.isLoginInOtherPlace()) {
        ui::Toast::showText(texts::kLoggedInElsewhere);
        // Refused: the debate screen must not count the post as sent.
        return -1;
    }
    return sendBriskoMessage(message);
}

// The result of the request is dropped; the debate screen gets no failure code from this call.
void AnchorDebateBridge::BriskoChatsLoadMoreMessageWithTopicStartIndexEndIndex(IBriskoChatsController&, int32_t topicId,
                                                                               int32_t startIndex, int32_t endIndex) {
    platform::logf("topic:{}   sIndex:{}  eIndex:{}", topicId, startIndex, endIndex);
    loadMoreBriskoMessageStartIndexEndIndex(topicId, startIndex, endIndex);
}

void AnchorDebateBridge::BriskoChatsSelectPhotoFromType(IBriskoChatsController&, int type) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Type 2 means the camera; any other value falls to the photo library.
    const bool camera = type == 2;
    const auto source = camera ? ui::ImagePickerSourceType::Camera : ui::ImagePickerSourceType::PhotoLibrary;
    if (!ui::ImagePickerController::isSourceTypeAvailable(source)) {
        // No picker comes, so no photo is under way: the debate screen set its sending flag for
        // the choice, and left set it would hold the room (its back button, Escape) for good.
        clearSending();
        auto alert = ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "", camera ? "相机不可用" : "相册不可用", nullptr, "确定");
        alert->show();
        return;
    }
    // Made on first use and kept in a member, so it outlives this call and serves later pickers
    // too.
    if (!m_debateAdapter) m_debateAdapter = std::make_shared<AnchorDebateAdapter>(m_screen.weak(), *this);
    auto picker = ui::ImagePickerController::make();
    picker->setSourceType(source);
    picker->setAllowsEditing(true);
    picker->setDelegate(m_debateAdapter);
    m_screen.controller().presentViewControllerAnimatedCompletion(picker, true);
}

// Fits a photo into the 280 by 200 box, keeping its ratio and not enlarging it, and gives the
// margins that centre it. Returns false and leaves fit untouched for zero or negative sizes; the
// negated tests also catch NaN.
bool AnchorDebateBridge::fitBriskoPhoto(double w, double h, PhotoFit& fit) {
    if (!(w > 0) || !(h > 0)) return false;
    const double r = w / h;
    double fw = w, fh = h;
    // A wide photo is bound by the width: 560 by 280 has ratio 2 and becomes 280 by 140, with
    // height margin 30 and width margin 0. Others are bound by the height: 300 by 400 has ratio
    // 0.75 and becomes 150 by 200, with width margin 65. A small one, such as 100 by 50, matches
    // neither branch and keeps its size, with margins 90 and 75.
    if (r > kWideRatio && w > kPhotoWidth) {
        fw = kPhotoWidth;
        fh = std::roundf(static_cast<float>(kPhotoWidth / r));
    } else if (r <= kWideRatio && h > kPhotoHeight) {
        fw = std::roundf(static_cast<float>(r * kPhotoHeight));
        fh = kPhotoHeight;
    }
    fit.width = static_cast<int>(fw);
    fit.height = static_cast<int>(fh);
    // The cast drops the fraction: a fitted height of 141 leaves 59 spare, half is 29.5, and the
    // margin becomes 29.
    fit.heightMargin = static_cast<int>((kPhotoHeight - fh) * 0.5);
    fit.widthMargin = static_cast<int>((kPhotoWidth - fw) * 0.5);
    return true;
}

void AnchorDebateBridge::photoPicked(ui::ViewController& picker, const std::shared_ptr<ui::Image>& image) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Stored even when null, so an earlier photo does not linger after a pick that brought no
    // image.
    m_inserImage = image;
    picker.dismissViewControllerAnimatedCompletion(true);
    PhotoFit fit;
    // The null test comes first because the size is read from the image. Past this point fit is
    // filled in.
    if (!image || !fitBriskoPhoto(image->size().width, image->size().height, fit)) {
        // Nothing to upload, so nothing under way.
        platform::log("picked photo without size: ignored");
        clearSending();
        return;
    }
    // The margins go in the order height, then width; the fitted size itself is not passed on. If
    // the debate screen is gone, the cast gives null and nothing is uploaded.
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_screen.debateScreen()))
        debate->uploadBriskoPhotoHeightWidth(image, fit.heightMargin, fit.widthMargin);
}

void AnchorDebateBridge::photoCancelled(ui::ViewController& picker) {
    // The choice of a photo set the sending flag, so backing out has to release it, just as when
    // the source is unavailable.
    clearSending();
    picker.dismissViewControllerAnimatedCompletion(true);
}

// Ends the debate screen's sending state. It does nothing when there is no debate screen or the
// screen is of another type.
void AnchorDebateBridge::clearSending() {
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_screen.debateScreen()))
        debate->setIsSendIng(false);
}

void AnchorDebateBridge::BriskoChatsShowBigImageViewImageView(IBriskoChatsController&, const std::string& url,
                                                              const std::shared_ptr<ui::View>&) {
    ui::Photo photo;
    photo.url = url;
    auto browser = ui::PhotoBrowser::make({photo});
    // The browser holds this single photo, so it opens at index 0.
    browser->show(0);
}

// The request's result goes back to the debate screen, unlike the follow requests below, which
// drop theirs.
std::optional<int> AnchorDebateBridge::BriskoChatsDoTalkVoteTopicIDUserIDVote(IBriskoChatsController&, int32_t topicId,
                                                                              int32_t userId, int32_t vote) {
    return DoTalkVoteWithTopicIdUserIDNVote(topicId, userId, vote);
}

void AnchorDebateBridge::BriskoChatsFollowUserID(IBriskoChatsController&, int64_t userId) {
    // The room request takes a 32-bit id while the debate screen hands over 64 bits, so ids must
    // fit in 32 bits.
    DoTalkFansWithUserID(static_cast<int32_t>(userId));
}

void AnchorDebateBridge::BriskoChatsUpdateFollowID(IBriskoChatsController&, int64_t userId) {
    DoGetTalkFansInfoWithUserID(static_cast<int32_t>(userId));
}

void AnchorDebateBridge::BriskodidSelectedUserUserNameAvatarUrl(int64_t userId, const std::string&,
                                                                const std::string& avatarUrl) {
    auto status = UserStatus::getGlobalUserStatus();
    // In review mode a tap on a user opens no profile.
    if (status->isCheck()) return;
    auto screen = ScreenRegistry::makeViewController("PersonalInfo");
    // The registry finds the screen by name and the cast gives its profile interface. Both
    // pointers refer to one object: info is used to fill it in, screen to push it.
    auto info = std::dynamic_pointer_cast<IPersonalInfo>(screen);
    if (!info) {
        platform::log("PersonalInfo: no profile screen");
        return;
    }
    // The tapped user goes into setSelfId and the logged-in user into setOtherId, which gets an
    // empty string when there is no user id. All fields are set before the push.
    info->setSelfId(std::to_string(userId));
    info->setOtherId(status->userid().value_or(""));
    info->setUserFaceUrl(avatarUrl);
    if (auto nav = m_screen.controller().navigationController()) nav->pushViewControllerAnimated(screen, true);
}

void AnchorDebateBridge::BriskoChatsGetCoinBagInfo() { DoGetBagInfo(); }

void AnchorDebateBridge::BriskoChatsSowProp(IBriskoChatsController&) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto screen = ScreenRegistry::makeViewController("BriskoPropController");
    auto prop = std::dynamic_pointer_cast<IBriskoPropController>(screen);
    if (!prop) {
        platform::log("BriskoPropController: no prop screen");
        return;
    }
    // Captures a weak screen reference and not this, so the handler may outlive the room. It gives
    // -1 for any tag other than 1 or once the room is gone; otherwise the count is sent and the
    // request's result is returned.
    prop->setSelectHandler([weak = m_screen.weak()](int tag, int count) {
        platform::logf("tag:{}  count:{}", tag, count);
        auto s = weak.lock();
        if (tag != 1 || !s) return -1;
        return DoTalkCoinBagNBagIdx(count, kPropBagIndex);
    });
    // Wrapped in its own navigation controller because it is presented over the room and not
    // pushed onto the room's stack.
    m_screen.controller().presentViewControllerAnimatedCompletion(
        ui::NavigationController::initWithRootViewController(screen), true);
}

// The meaning of value depends on type: for 2 it is the user id whose level is updated, for 3 the
// topic id of the final vote, and for 4 it is just logged. Unknown types are ignored.
void AnchorDebateBridge::briskoChatsControllerHandlerWithTypeUserID(int type, int64_t value) {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::logf("DoUpdateTalkLevel:{}", value);
    switch (type) {
        case 2: DoUpdateTalkLevel(static_cast<int32_t>(value)); break;
        case 3: {
            // Sized to the whole room view. The popup's choice does not return through this call;
            // it arrives later as a notification in briskoFinalvote.
            auto popup = ScreenRegistry::makeView("BriskoVoteView", m_screen.view()->bounds());
            auto vote = std::dynamic_pointer_cast<IBriskoVoteView>(popup);
            if (!vote) {
                platform::log("BriskoVoteView: no vote popup");
                break;
            }
            const auto info = bkRoomInfo();
            // Stays 0 if there is no debate screen to ask; likewise the final time is an empty
            // string without room info.
            double timestamp = 0;
            if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_screen.debateScreen()))
                timestamp = debate->timestamp();
            vote->startWithFinalTimeTimestamp(info ? info->time2 : std::string(), timestamp);
            vote->setTopicID(static_cast<int32_t>(value));
            m_screen.view()->addSubview(popup);
            break;
        }
        case 4: {
            auto app = AppDelegate::shared();
            auto window = m_screen.view()->window();
            // Added to the window and not to the room's view, so it covers the whole room screen.
            // Without a window or app controller nothing happens.
            if (app && app->appCon() && window) window->addSubview(app->appCon()->view());
            break;
        }
        default: break;
    }
}

void AnchorDebateBridge::briskoChatsControllerVoteTopicID(int32_t side, int32_t topicId) {
    // The delegate passes side first and the request takes topic first. Both are int32_t, so the
    // compiler would not catch a swap.
    DoTalkVoteFinalWithTopicIdNVote(topicId, side);
}

// Leaves the room and opens the debate hall with its new-task guide. The hall is checked for
// before any flag is set or the room is quit, so a refusal changes nothing.
void AnchorDebateBridge::briskoChatsControllerShowGuide() {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::logf("isfrommenu = {}", m_screen.isFromMenuView() ? "YES" : "NO");
    auto app = AppDelegate::shared();
    auto root = app ? app->rootViewController() : nullptr;
    auto bar = root ? root->tabBarView() : nullptr;
    // The task is done in the debate hall: without it there is nowhere to go, and the room stays.
    if (!bar || !bar->itemAtIndex(IRootViewController::kDebateTab)) {
        platform::log("briskoChatsControllerShowGuide: no debate hall to open the guide in");
        return;
    }
    // Quitting and popping may drop the last other reference to the room screen, and m_screen is
    // still used after both. This strong reference keeps the screen alive to the end of the
    // method.
    auto keep = m_screen.lock();
    auto& defaults = platform::UserDefaults::standard();
    // Must be set before the tab is selected, because a hall made by that selection reads the flag
    // while loading.
    defaults.setBoolForKey(true, settings::kShowNewTask);
    m_leave.quitRoom();
    defaults.setBoolForKey(true, settings::kHasOutRoom);
    if (auto nav = m_screen.controller().navigationController()) nav->popToRootViewControllerAnimated(true);
    if (m_screen.isFromMenuView()) {
        // app cannot be null here, since the tab bar checked above was reached through it. A room
        // entered from the side menu also has that menu closed and sent back to the hall.
        if (auto menu = app->menuController()) {
            menu->showLeftController(false);
            if (auto left = std::dynamic_pointer_cast<MeunViewController>(menu->leftViewController()))
                left->backToHall();
        }
    }
    // A debate hall made now opens the guide as it loads (and clears the flag); one already
    // made is asked.
    bar->selectedAtIndex(IRootViewController::kDebateTab);
    if (defaults.boolForKey(settings::kShowNewTask))
        platform::NotificationCenter::defaultCenter().post(notification::kShowNewTask);
}

// ---- the requests -----------------------------------------------------------------------

int AnchorDebateBridge::sendBriskoMessage(const std::shared_ptr<BriskoChatMessage>& message) {
    // Gives the same -1 that the delegate uses for a refused post, so callers handle one failure
    // value.
    if (!message) return -1;
    auto status = UserStatus::getGlobalUserStatus();
    CVoiceInfo post;
    post.m_sUserID = status->userid().value_or("");
    post.m_sUserName = status->nickname().value_or("");
    post.m_nTopicID = message->topicID;
    post.m_nParent = message->parent;
    post.m_sAtUserID = message->atUseridx;
    post.m_sAtUserName = message->atUserName;
    // Show type 2 is a photo post: it goes out as type 3 with the picture's size and the message
    // content as text. Everything else goes out as type 1, without these fields being filled in
    // here.
    if (message->showType == 2) {
        post.m_nType = 3;
        post.m_nWidth = message->picWidth;
        post.m_nHeight = message->picHeight;
        post.m_sTxt = message->messageContent;
        // Must come before m_sUrl is read below, so a photo post carries an empty voice URL. The
        // message is shared, so the caller's object is changed as well.
        message->voiceURL.clear();
    } else {
        post.m_nType = 1;
    }
    post.m_sUrl = message->voiceURL;
    post.m_sDate = message->date;
    // The message's one date fills both time fields.
    post.m_sTime2 = message->date;
    post.m_sSeconds = message->recordTime;
    post.m_sImage = status->faceImageUrl().value_or("");
    const CVoiceInfo copy(post);
    return RoomSocket_SendTalkMessage(copy);
}

int AnchorDebateBridge::loadMoreBriskoMessageStartIndexEndIndex(int32_t topicId, int32_t startIndex, int32_t endIndex) {
    // Like the other requests below, this passes its arguments straight to the room client and
    // hands back the client's result unchanged.
    return RoomSocket_LoadMoreTalkMessage(topicId, startIndex, endIndex);
}

int AnchorDebateBridge::DoTalkVoteWithTopicIdUserIDNVote(int32_t topicId, int32_t userId, int32_t vote) {
    return RoomSocket_DoTalkVote(topicId, userId, vote);
}

int AnchorDebateBridge::DoTalkVoteFinalWithTopicIdNVote(int32_t topicId, int32_t vote) {
    return RoomSocket_DoTalkVoteFinal(topicId, vote);
}

int AnchorDebateBridge::DoGetTalkFansInfoWithUserID(int32_t userId) { return RoomSocket_DoGetTalkFansInfo(userId); }

int AnchorDebateBridge::DoTalkFansWithUserID(int32_t userId) { return RoomSocket_DoTalkFans(userId); }

int AnchorDebateBridge::DoTalkCoinBagNBagIdx(int32_t count, int32_t bagIndex) {
    return RoomSocket_DoTalkCoinBag(count, bagIndex);
}

int AnchorDebateBridge::DoGetBagInfo() { return RoomSocket_DoGetBagInfo(); }

int AnchorDebateBridge::DoUpdateTalkLevel(int32_t userId) { return RoomSocket_DoUpdateTalkLevel(userId); }

int AnchorDebateBridge::DoGetGangzhuFans(int32_t userId) { return RoomSocket_DoGetGangzhuFans(userId); }

void AnchorDebateBridge::briskoFinalvote(const platform::Notification& notification) {
    // The popup posts {side: topic id} ("1" blue, "2" red; the topic id as decimal text).
    const platform::Value* dic = notification.objectAs<platform::Value>();
    // The pointer is null when the notification carries no value of this type. The empty test is
    // needed because entryAt(0) below takes the first entry without asking.
    if (dic == nullptr || !dic->isDictionary() || dic->dictionaryValue().empty()) {
        platform::log("briskoFinalvote: no vote");
        return;
    }
    const auto& entry = dic->dictionaryValue().entryAt(0);
    int topic = 0, side = 0;
    const platform::Value& value = entry.second;
    // The topic id is accepted as decimal text or as an integer; in the integer case the comma
    // expression stores the value and yields true. Both {"2": "15"} and {"2": 15} give side 2 and
    // topic 15.
    const bool topicOk = value.isString()
                             ? parseInt(value.stringValue(), topic)
                             : (value.isInteger() ? (topic = static_cast<int>(value.intValue()), true) : false);
    // The side comes from the key and must be a whole number in text. If either part fails to
    // parse, no vote is sent, so a half-read value does not reach the server.
    if (!parseInt(entry.first, side) || !topicOk) {
        platform::log("briskoFinalvote: not a vote");
        return;
    }
    DoTalkVoteFinalWithTopicIdNVote(topic, side);
}
