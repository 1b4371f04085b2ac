/*
 * Runs the input controls of a debate chat screen: the expanding menu, the tool bar for addressing
 * a user, the sliding user list, sharing and the photo entry. Menu taps pass login, level and
 * debate-state checks before they reach the action, and a refusal ends in a toast or an alert.
 * Sharing joins two paths: fetchSharePicture settles the picture address ahead of time, and
 * customShareMenuClickHandler later combines it with a link built from the room and its posts. The
 * selected user's name and id, the share mode and the screen's sending flag are the state these
 * paths have in common. loadMenuMask has to run before the expanding bar can open, because the
 * bar's callbacks use the mask without a null check. Work is expected on the main thread, and
 * callbacks that may outlive the object hold weak pointers.
 */
#include "debate/chats/BriskoChatsInput.h"

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "debate/DebateTexts.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsSession.h"
#include "debate/chats/BriskoChatsVoiceRoad.h"
#include "debate/chats/BriskoGrayViewController.h"
#include "debate/views/BriskoToolBarView.h"
#include "debate/views/BriskoUsersListView.h"
#include "debate/views/NotiView.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/composites/ExpandingButtonBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/IAppearViewController.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/common/ColorHex.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// Width of the user list on the 320-point layout: opened, it starts at x = 320 - 250 = 70, while
// the view beside it moves to x = -250.
constexpr double kSlideWidth = 250;

// VIP, or a debate level above `above`.
bool levelAbove(int above) {
    auto status = UserStatus::getGlobalUserStatus();
    // The comparison is strict, so callers pass one less than the level they require:
    // levelAbove(3) refuses level 3 and admits level 4, which is why the matching alert names 4.
    return status->isVIP() || status->bkLevel() > above;
}

// Keeps the leading whole number of the recorded time: "12.7" gives "12". Text that does not start
// with a number, an empty string or a value too large for int gives "0", because from_chars then
// leaves the initial zero untouched.
std::string lengthText(const std::string& recordTime) {
    int seconds = 0;
    std::from_chars(recordTime.data(), recordTime.data() + recordTime.size(), seconds);
    return fmt::format("{}", seconds);
}

// Accepts a null view, so results of slidAside can be passed on unchecked when there is no app or
// controller.
void moveX(const std::shared_ptr<View>& view, double x) {
    if (!view) return;
    Rect f = view->frame();
    f.origin.x = x;
    view->setFrame(f);
}

}  // namespace

BriskoChatsInput::BriskoChatsInput(BriskoChatsController& screen) : m_screen(screen) { m_photoButn = Button::make(); }

BriskoChatsInput::~BriskoChatsInput() {
    // Stops a request still running; its callbacks and the timeout hold weak pointers, so one that
    // fires later finds nothing to update.
    if (m_shareFetch) m_shareFetch->cancel();
}

// The path is appended without a separator, so the picture host has to end in a slash.
std::string BriskoChatsInput::defaultShareUrl() { return ServiceRoots::pictureHost() + "images/brisko_share.png"; }

// The button already exists from the constructor, so this adds its picture, tap handler and place
// in the view. The handler captures a weak pointer because the button is a member, and a strong
// capture would make the two keep each other alive.
void BriskoChatsInput::loadPhotoButton(View& root) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_photoButn->setBackgroundImageForState(Image::imageNamed("sendPhotoBtnBG"), ControlStates::Normal);
    auto self = m_screen.share(*this);
    std::weak_ptr<BriskoChatsInput> weak = self;
    m_photoButn->addTarget(
        self,
        [weak](const std::shared_ptr<Control>&) {
            if (auto s = weak.lock()) s->buttonAction();
        },
        ControlEvent::TouchUpInside);
    root.addSubview(m_photoButn);
}

// Builds a clear button covering the screen that catches taps outside the open menu. It must join
// the root before the expanding bar does; added later, it would lie over the bar and take the taps
// meant for the menu items.
void BriskoChatsInput::loadMenuMask(View& root) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_menuMaskBtn = Button::make();
    m_menuMaskBtn->setBackgroundColor(Color::clearColor());
    m_menuMaskBtn->setHidden(true);
    auto self = m_screen.share(*this);
    std::weak_ptr<BriskoChatsInput> weak = self;
    m_menuMaskBtn->addTarget(
        self,
        [weak](const std::shared_ptr<Control>&) {
            if (auto s = weak.lock()) s->menuMaskBtnAction();
        },
        ControlEvent::TouchUpInside);
    root.addSubview(m_menuMaskBtn);
}

// Repositions whatever has been created so far for a view of height h. With h = 480 the bar's
// centre is at y = 410 and the tool bar covers 391 to 480. The same offsets are used where those
// views are created, so both places must change together.
void BriskoChatsInput::layout(double h) {
    CORVINA_ASSERT_MAIN_THREAD();
    // An empty frame leaves the photo button no area to tap; the photo entry is reached from
    // menuImageAction, which calls buttonAction directly.
    m_photoButn->setFrame({});
    if (m_menuMaskBtn) m_menuMaskBtn->setFrame({0, 0, 320, h});
    if (m_rneBar) m_rneBar->setCenter({282, h - 70});
    if (m_bkToolbarView) m_bkToolbarView->setFrame({0, h - 89, 320, 89});
}

// Settles m_shareUrl by trying the room's picture: the address is kept if it answers, and the
// default picture replaces it on failure or timeout. The downloaded body merely proves that the
// picture exists and is not stored.
void BriskoChatsInput::fetchSharePicture() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto app = AppDelegate::shared();
    if (!app || !app->appCon()) return;
    // Stays empty while the request runs, so a share made in that interval passes on an empty
    // picture address.
    m_shareUrl.clear();
    auto room = UserStatus::getGlobalUserStatus()->selRoom();
    std::string address;
    // The room's bkIconUrl wins over its iconUrl. With no room, or with both empty, the default is
    // used at once and no request starts.
    if (room) address = !room->bkIconUrl().empty() ? room->bkIconUrl() : room->iconUrl();
    if (address.empty()) {
        m_shareUrl = defaultShareUrl();
        return;
    }
    // Fetched in the background with a bound, so that a silent server cannot hold the screen.
    auto request = platform::http::get(address);
    request.timeout = kShareFetchTimeout;
    std::weak_ptr<BriskoChatsInput> weak = m_screen.share(*this);
    platform::http::Callbacks callbacks;
    callbacks.onFailure = [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        platform::logf("BriskoChatsController: share picture failed: {}", error);
        self->m_shareUrl = defaultShareUrl();
    };
    callbacks.onFinish = [weak, address](const platform::http::Response& response, const std::string& body) {
        auto self = weak.lock();
        if (!self) return;
        // A success status with an empty body, such as 204, counts as a failure and leads to the
        // default picture.
        const bool ok = response.status >= 200 && response.status < 300 && !body.empty();
        self->m_shareUrl = ok ? address : defaultShareUrl();
    };
    m_shareFetch = platform::http::start(std::move(request), std::move(callbacks));
    // The bound follows the program's clock, so a silent server gives up on time.
    platform::RunLoop::main().performAfter(
        kShareFetchTimeout,
        [weak] {
            auto self = weak.lock();
            if (!self || !self->m_shareFetch || self->m_shareFetch->isFinished()) return;
            self->m_shareFetch->cancel();
            platform::log("BriskoChatsController: share picture timed out");
            // Set here directly, so the outcome does not depend on whether cancelling also reports
            // a failure.
            self->m_shareUrl = defaultShareUrl();
        },
        &m_screen, "shareFetchTimeout");
}

// ---- Expanding menu ---------------------------------------------------------------------------

void BriskoChatsInput::loadToolBarItem() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_rneBar) return;
    std::weak_ptr<BriskoChatsInput> weak = m_screen.share(*this);
    // Makes one 36-point menu button and binds it to a member function. The weak pointer matters
    // because the bar, a member, holds these buttons.
    auto item = [&](const char* picture, void (BriskoChatsInput::*action)()) {
        auto button = Button::make({0, 0, 36, 36});
        button->setBackgroundImageForState(Image::imageNamed("bg_menuitem"), ControlStates::Normal);
        button->setImageForState(Image::imageNamed(picture), ControlStates::Normal);
        button->addAction(
            [weak, action](const std::shared_ptr<Control>&) {
                if (auto self = weak.lock()) ((*self).*action)();
            },
            ControlEvent::TouchUpInside);
        return button;
    };
    std::vector<std::shared_ptr<Button>> items{item("bkMenuShare", &BriskoChatsInput::menuShareAction),
                                               item("bkMenuImage", &BriskoChatsInput::menuImageAction),
                                               item("bkMenuAt", &BriskoChatsInput::menuAtAction)};
    m_rneBar =
        ExpandingButtonBar::make(Image::imageNamed("briskoMenuAllAdd"), Image::imageNamed("briskoMenuAllAddSelected"),
                                 Image::imageNamed("briskoMenuAllAdd"), Image::imageNamed("briskoMenuAllAddSelected"),
                                 std::move(items), {282, m_screen.tFrame().size.height - 70});
    m_rneBar->setSpin(true);
    m_rneBar->setOpensUpwards(true);
    m_rneBar->setDelegate(weak.lock());
    m_rneBar->setHidden(true);
    m_screen.view()->addSubview(m_rneBar);
    if (auto nav = m_screen.navigationController()) nav->setNavigationBarHidden(false);
}

// Does nothing until loadToolBarItem has built the bar, so the menu actions can call it when they
// were not started from the menu.
void BriskoChatsInput::closeMenu(bool animated) {
    if (m_rneBar) m_rneBar->hideButtonsAnimated(animated);
}

// A tap outside the menu closes it without animation and hides the mask at once, rather than
// relying on the bar's callbacks to do so.
void BriskoChatsInput::menuMaskBtnAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    closeMenu(false);
    m_menuMaskBtn->setHidden(true);
}

// The mask goes up before the items appear, so taps are already caught during the opening
// animation.
void BriskoChatsInput::expandingBarWillAppear(ExpandingButtonBar& /*bar*/) { m_menuMaskBtn->setHidden(false); }
void BriskoChatsInput::expandingBarDidAppear(ExpandingButtonBar& /*bar*/) {}
// Hides the mask as closing begins, so the chat takes taps again during the animation; the hide in
// expandingBarDidDisappear then merely repeats this.
void BriskoChatsInput::expandingBarWillDisappear(ExpandingButtonBar& /*bar*/) { m_menuMaskBtn->setHidden(true); }
void BriskoChatsInput::expandingBarDidDisappear(ExpandingButtonBar& /*bar*/) { m_menuMaskBtn->setHidden(true); }

// ---- Menu items -------------------------------------------------------------------------------

void BriskoChatsInput::menuShareAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_screen.isLoginInOtherPlace()) {
        Toast::showText(texts::kLoggedInElsewhere);
        return;
    }
    if (!m_screen.lists().wholeChatEntries().empty()) {
        // Mode 1 shares the room as a whole; mode 2 would also require a selected voice post. It
        // must be set before the next call, which reads it there and again while building the
        // link.
        m_shareTpye = 1;
        customShareMenuClickHandler();
        closeMenu(true);
    } else {
        closeMenu(true);
        Toast::showText("暂时不能分享");
    }
}

void BriskoChatsInput::menuImageAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_screen.isLoginInOtherPlace()) {
        Toast::showText(texts::kLoggedInElsewhere);
        return;
    }
    if (!levelAbove(3)) {
        showTangLevelRestrictAlertView(4);
        closeMenu(true);
        return;
    }
    // A photo is not addressed to a user, so an earlier selection is dropped before the sheet can
    // appear.
    m_currentAtName.clear();
    m_currentAtUid.clear();
    if (m_screen.briskoStatus() == 3) {
        Toast::showText(texts::kDebateOver);
        closeMenu(true);
        return;
    }
    closeMenu(true);
    // Tested after the menu is closed, so a tap during a running send still folds the menu away.
    if (m_screen.isSendIng()) return;
    buttonAction();
}

void BriskoChatsInput::menuAtAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_screen.isLoginInOtherPlace()) {
        Toast::showText(texts::kLoggedInElsewhere);
        return;
    }
    if (!levelAbove(2)) {
        showTangLevelRestrictAlertView(3);
        closeMenu(true);
        return;
    }
    if (m_screen.briskoStatus() == 3) {
        Toast::showText(texts::kDebateOver);
        closeMenu(true);
        return;
    }
    closeMenu(true);
    // A null title lets showToolBar keep the name of a user selected earlier.
    showToolBar(true, nullptr);
}

// Entered once a user has been selected in the list. It repeats the level check but not the login
// and debate-state checks of menuAtAction. The false it passes matters only if the tool bar does
// not exist yet.
void BriskoChatsInput::menuAtActionWithName(const std::string& name) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!levelAbove(2)) {
        closeMenu(true);
        showTangLevelRestrictAlertView(3);
        return;
    }
    closeMenu(true);
    showToolBar(false, &name);
}

// ---- Tool bar and user list ---------------------------------------------------------------------

void BriskoChatsInput::showToolBar(bool variantA, const std::string* title) {
    auto root = m_screen.view();
    if (!m_bkToolbarView) {
        std::weak_ptr<BriskoChatsInput> weak = m_screen.share(*this);
        // The variant of the first creation stays for the screen's life.
        m_bkToolbarView = BriskoToolBarView::initWithFrameCloseHandler({0, m_screen.tFrame().size.height - 89, 320, 89},
                                                                       [weak, variantA](int tag) {
                                                                           if (auto self = weak.lock())
                                                                               self->onToolBarClose(tag, variantA);
                                                                       });
    }
    const auto& speak = m_screen.voiceRoad().speakButn();
    // The speak button belongs to the voice part and is moved into the bar on each call. At y = 40
    // with height 49 it ends at 89, flush with the bar's lower edge, and x = 35 centres its 250
    // points in 320.
    speak->setFrame({35, 40, 250, 49});
    m_bkToolbarView->addSubview(speak);
    m_bkToolbarView->setHidden(false);
    m_bkToolbarView->setIsShowAt(true);
    // A given name is shown as it is. Without one, the placeholder appears only if no user is
    // selected; otherwise the button keeps its present text.
    if (title)
        m_bkToolbarView->setSelBtnTitle(*title);
    else if (m_currentAtName.empty())
        m_bkToolbarView->setSelBtnTitle("选择用户");
    // Below the recording overlay when there is one; on top otherwise.
    const auto& overlay = m_screen.voiceRoad().notiView();
    // Inserting below the overlay needs it to be a direct child of this root, hence the superview
    // test.
    if (overlay && overlay->superview() == root)
        root->insertSubviewBelowSubview(m_bkToolbarView, overlay);
    else
        root->addSubview(m_bkToolbarView);
}

// Tag 1 hides the bar but keeps it for the next showToolBar, and tag 2 opens the user list; other
// tags are ignored.
void BriskoChatsInput::onToolBarClose(int tag, bool variantA) {
    if (tag == 1) {
        m_bkToolbarView->setHidden(true);
    } else if (tag == 2) {
        openUsersList(variantA);
    }
}

// The view the list slides aside: the side-menu container under the grey overlay (variant A),
// else the tab bar controller's view.
std::shared_ptr<View> BriskoChatsInput::slidAside(bool variantA) {
    auto app = AppDelegate::shared();
    if (variantA) return app && app->menuController() ? app->menuController()->view() : nullptr;
    return app && app->tabBarController() ? app->tabBarController()->view() : nullptr;
}

// Opens one user list at a time. The grey controller is created only for variant A, and its
// presence later tells the closing code which view was moved, so the two members have to be set
// and cleared together.
void BriskoChatsInput::openUsersList(bool variantA) {
    if (m_usersListView) return;
    auto app = AppDelegate::shared();
    std::weak_ptr<BriskoChatsInput> weak = m_screen.share(*this);
    // Shared by the list and the grey overlay. Whichever fires first clears m_usersListView, so a
    // second call returns without starting another slide.
    auto closing = [weak] {
        auto self = weak.lock();
        if (!self || !self->m_usersListView) return;
        self->showRootViewControllerWithWithWith(self->m_usersListView, self->m_grayController);
    };
    auto list = BriskoUsersListView::initWithUsersArrayComplete(m_screen.lists().usersArray(), closing);
    list->setSelectUser([weak](const BriskoChatsUser& user) {
        auto self = weak.lock();
        if (!self) return;
        // The name and id are stored before the tool bar is shown, so the bar's title and the
        // stored recipient agree.
        self->m_currentAtName = user.userName;
        self->m_currentAtUid = user.userIdx;
        self->menuAtActionWithName(user.userName);
    });
    // Must be set before the animation starts, since its completion compares this member with the
    // list it slid in.
    m_usersListView = list;
    std::shared_ptr<Window> window = app ? app->window() : nullptr;
    if (!window) window = m_screen.view()->window();
    if (window) window->addSubview(list);

    const double height = Screen::mainScreen().bounds().height();
    if (variantA) m_grayController = BriskoGrayViewController::initWithCompelte(closing);
    const auto moved = slidAside(variantA);
    auto gray = m_grayController;
    View::animateWithDurationAnimationsCompletion(
        variantA ? 0.3 : 0.5,
        [moved, list, height] {
            moveX(moved, -kSlideWidth);
            list->setFrame({320 - kSlideWidth, 0, kSlideWidth, height});
        },
        [weak, moved, list, gray](bool) {
            // The overlay goes on only while this list is still open (not closed or dropped
            // during the slide).
            auto self = weak.lock();
            if (gray && moved && self && self->m_usersListView == list) moved->addSubview(gray->view());
        });
}

void BriskoChatsInput::showRootViewControllerWithWithWith(const std::shared_ptr<BriskoUsersListView>& listRef,
                                                          const std::shared_ptr<BriskoGrayViewController>& grayRef) {
    // Copies: the references may be the screen's own members, released below.
    const auto list = listRef;
    const auto gray = grayRef;
    if (!list) return;
    // The variant is derived from the grey controller rather than passed in: with one, the
    // side-menu container slides back, without one the tab bar's view does.
    const auto moved = slidAside(gray != nullptr);
    // Released before the animation, so a repeated close finds nothing and a new list may open
    // during the slide. The local copies keep both objects alive until the completion removes
    // them.
    m_usersListView.reset();
    m_grayController.reset();
    View::animateWithDurationAnimationsCompletion(
        gray ? 0.3 : 0.5,
        [moved, list] {
            moveX(moved, 0);
            moveX(list, 320);
        },
        [list, gray](bool) {
            list->removeFromSuperview();
            // The overlay's view is first requested when the opening slide ends; a list closed
            // before that may have none, and asking for it here would load it just to remove it.
            if (gray && gray->isViewLoaded()) gray->view()->removeFromSuperview();
        });
}

// Closes the list at once, without a slide, restoring the moved view and announcing "close"
// itself. Does nothing when no list is open.
void BriskoChatsInput::dropUsersList() {
    const auto list = m_usersListView;
    if (!list) return;
    const auto gray = m_grayController;
    m_usersListView.reset();
    m_grayController.reset();
    moveX(slidAside(gray != nullptr), 0);
    list->removeFromSuperview();
    if (gray && gray->isViewLoaded()) gray->view()->removeFromSuperview();
    BriskoUsersListView::postState("close");
}

// ---- Sharing ------------------------------------------------------------------------------------

std::pair<std::string, std::string> BriskoChatsInput::shareRates(int32_t voteBlue, int32_t voteRed) {
    const auto b = static_cast<float>(voteBlue);
    const auto r = static_cast<float>(voteRed);
    // Nobody voted: no share to speak of, rather than a division by zero.
    if (b + r == 0.0f) return {"0.0", "0.0"};
    const float blue = b / (r + b) * 100.0f;
    const float red = std::round(r / (b + r) * 1000.0f) / 10.0f;
    return {fmt::format("{:1.1f}", static_cast<double>(blue)), fmt::format("{:1.1f}", static_cast<double>(red))};
}

// Hands the picture and link to the app's share controller, then asks for the share panel by
// notification. The values must be set before the post, so that the panel finds them ready.
void BriskoChatsInput::customShareMenuClickHandler() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_shareTpye == 2) {
        const auto post = m_screen.lists().selectedPost();
        // Sharing a single post is limited to showType 0, the kind the toast calls a voice
        // message.
        if (!post || post->showType != 0) {
            Toast::showText("只能分享语音消息");
            return;
        }
    }
    auto app = AppDelegate::shared();
    // If the app controller does not offer the share interface, no link is built, yet the
    // notification is still posted.
    auto share = app ? std::dynamic_pointer_cast<IAppearViewController>(app->appCon()) : nullptr;
    if (share) {
        share->setImagUrl(m_shareUrl);
        const int plat = share->platType();
        const bool weChat =
            plat == IAppearViewController::kPlatWeChatSession || plat == IAppearViewController::kPlatWeChatTimeline;
        share->setAppearUrl(getShareContont(weChat));
    }
    platform::NotificationCenter::defaultCenter().post(notification::kPopShareGui);
}

// Builds the share link: room, sides, rates and owner become JSON, which is base64-encoded,
// percent-escaped and appended to a page address. Mode 2 without a selected post yields an empty
// string.
std::string BriskoChatsInput::getShareContont(bool weChat) {
    CORVINA_ASSERT_MAIN_THREAD();
    const BriskoRoomInfo empty;
    const BriskoRoomInfo& info = m_screen.briRoomInfo() ? *m_screen.briRoomInfo() : empty;
    const auto [blueRate, redRate] = shareRates(info.voteBlue, info.voteRed);

    auto owner = platform::Value::dictionary({{"name", info.name}});
    const auto& posts = m_screen.lists().wholeChatEntries().messages;
    // The first message supplies the owner's face and voice. With no messages these three keys are
    // absent from the JSON, not empty.
    if (!posts.empty()) {
        const BriskoChatMessage& first = *posts.front();
        owner.set("faceUrl", first.avatarUrl);
        owner.set("voiceUrl", first.voiceURL);
        owner.set("voiceLength", lengthText(first.recordTime));
    }
    auto description = platform::Value::dictionary(
        {{"title", info.title},
         {"sides", platform::Value::array(
                       {platform::Value::dictionary({{"name", "蓝方"}, {"title", info.titleBlue}, {"rate", blueRate}}),
                        platform::Value::dictionary({{"name", "红方"}, {"title", info.titleRed}, {"rate", redRate}})})},
         {"owner", owner}});
    if (m_shareTpye == 2) {
        const auto post = m_screen.lists().selectedPost();
        if (!post) {
            platform::log("BriskoChatsController: no post selected to share");
            return {};
        }
        auto status = UserStatus::getGlobalUserStatus();
        // The order carries meaning: the signed-in user who shares comes first, then the author of
        // the selected post with the voice.
        description.set("shares", platform::Value::array(
                                      {platform::Value::dictionary({{"name", status->nickname().value_or("")},
                                                                    {"faceUrl", status->faceImageUrl().value_or("")}}),
                                       platform::Value::dictionary({{"name", post->userName},
                                                                    {"faceUrl", post->avatarUrl},
                                                                    {"voiceUrl", post->voiceURL},
                                                                    {"voiceLength", lengthText(post->recordTime)}})}));
    }
    platform::logf("share dic:{}", description.toJson());
    const std::string json = description.toJson();
    platform::logf("JSONString:{}", json);
    const std::string base64 = platform::base64Encode(json);
    platform::logf("pwdSecBase64 = {}", base64);
    // Base64 can contain '+', '/' and '=', which have their own meaning in a query, so escaping
    // has to follow the encoding.
    const std::string escaped = platform::percentEscape(base64, platform::kUrlReservedCharacters);
    const std::string url = ServiceRoots::shareHost() +
                            (weChat ? "shares/Share_Weixin.aspx?json=" : "shares/Share_Weibo.aspx?json=") + escaped;
    platform::logf("sendUrl = {}", url);
    return url;
}

// ---- Alerts and the score -----------------------------------------------------------------------

void BriskoChatsInput::showTangLevelRestrictAlertView(int level) {
    CORVINA_ASSERT_MAIN_THREAD();
    const bool photos = level == 4;
    const std::string message =
        photos ? fmt::format("等级不足，需要Brisko等级{}，建议听听其他用户的语音增加经验值，获得发言资格", level)
               : fmt::format("等级不足，需要Brisko等级{}，建议完成新手引导任务，获得发言资格", level);
    std::shared_ptr<AlertViewDelegate> target;
    // Level 4 selects the photo wording and gets no delegate, so its buttons do not lead to the
    // guide. For other levels, "去完成" reaches alertViewClickedButtonAtIndex.
    if (!photos) target = m_screen.share(*this);
    m_levelAlert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("", message, target, "",
                                                                                             {"去完成", "取消"});
    m_levelAlert->setTag(2);
    m_levelAlert->show();
}

void BriskoChatsInput::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Tags tell the two alerts apart: 2 is the level alert, whose first button opens the guide,
    // and 4 is the share offer, where index 0 is cancel and 1 is share.
    if (alert.tag() == 2 && index == 0) {
        if (auto d = m_screen.delegate()) d->briskoChatsControllerShowGuide();
    } else if (alert.tag() == 4 && index == 1) {
        menuShareAction();
    }
}

// Offers sharing once per combination of room, user and topic, with topic 0 when no room info is
// loaded. If the store cannot be opened, no offer is made.
void BriskoChatsInput::offerShare() {
    CORVINA_ASSERT_MAIN_THREAD();
    const int32_t topicId = m_screen.briRoomInfo() ? m_screen.briRoomInfo()->topicId : 0;
    PDataBase store;
    if (!store.open()) return;
    const int64_t room = brisko_chats::enteredRoomId();
    const int64_t uid = brisko_chats::signedInUserId();
    if (store.getIsShareRoomIDSetUidSetTopicid(room, uid, topicId) != 1) {
        m_shareAlert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "", "Brisko已结束，是否分享给你的好友？", m_screen.share(*this), "取消", {"分享"});
        m_shareAlert->setTag(4);
        m_shareAlert->show();
        // Recorded when the alert is shown, not when it is answered, so declining also prevents a
        // second offer.
        store.insertBriskoShareRoomIDSetUidSetTopicidIsVote(room, uid, topicId, 1);
    }
    store.close();
}

void BriskoChatsInput::checkPickerPanelDidSelectIndexPath(const IndexPath& indexPath) {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::logf("BriskoChatsController: picker row {}", indexPath.row);
}

// ---- Photo entry --------------------------------------------------------------------------------

void BriskoChatsInput::buttonAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_currentAtName.clear();
    m_currentAtUid.clear();
    if (m_screen.isSendIng()) return;
    if (!m_screen.lists().wholeChatEntries().empty()) {
        m_photoSheet = ActionSheet::initWithTitleDelegateCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
            "", m_screen.share(*this), "取消", "", {"打开相册", "拍照"});
        m_photoSheet->showInView(m_screen.view());
        return;
    }
    const int64_t host = m_screen.briRoomInfo() ? m_screen.briRoomInfo()->userid : 0;
    Toast::showText(host == brisko_chats::signedInUserId() ? "第一条必须是语音消息！" : "等待杠主发言！");
    m_screen.setIsSendIng(false);
}

void BriskoChatsInput::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Ignores a sheet that has since been replaced by a newer one.
    if (&sheet != m_photoSheet.get()) return;
    // Raised before the delegate is called, so further photo taps are turned away meanwhile. It
    // stays set after album (index 0, type 1) or camera (index 1, type 2); cancelling or a missing
    // delegate clears it again.
    m_screen.setIsSendIng(true);
    auto d = m_screen.delegate();
    if (index == 0 && d) {
        d->BriskoChatsSelectPhotoFromType(m_screen, 1);
    } else if (index == 1 && d) {
        d->BriskoChatsSelectPhotoFromType(m_screen, 2);
    } else {
        m_screen.setIsSendIng(false);
    }
}
