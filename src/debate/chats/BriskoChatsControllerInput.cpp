// The debate screen's input side besides recording: the expanding menu (share, photo,
// mention) with its mask, the mention tool bar and the user list, sharing a topic or a
// voice post, the level alert, the screen's alert answers and the score animation.

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoGrayViewController.h"
#include "debate/views/BriskoToolBarView.h"
#include "debate/views/BriskoUsersListView.h"
#include "debate/views/NotiView.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/ExpandingButtonBar.h"
#include "shell/AppDelegate.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/IAppearViewController.h"
#include "shell/ShellNotifications.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// The menu items and the mention path share one pattern: a tap passes its gates (login elsewhere,
// level, topic ended), closes the menu and then acts. A mention runs from menuAtAction to the tool
// bar, from there to the user list, and back through menuAtActionWithName, with the chosen user
// kept in m_currentAtName and m_currentAtUid. Sharing reads m_shareTpye, which has to be set
// before customShareMenuClickHandler runs; that method has getShareContont build the address and
// then posts the share notification. Alert answers come back by tag and may re-enter the same
// methods.
constexpr const char* kLoggedInElsewhere = " 您的帐号在另一地点重复登录，请退出房间后重新进入房间";
constexpr const char* kEnded = "Brisko已经结束了！";
// Both the width of the user list and the distance the view beside it moves left. In the 320-wide
// layout the list ends at x = 320 - 250 = 70.
constexpr double kSlideWidth = 250;

// VIP, or a debate level above `above`.
bool levelAbove(int above) {
    // The comparison is strict, so callers pass one less than the level they name in the alert:
    // levelAbove(3) goes with showTangLevelRestrictAlertView(4). A VIP passes at any level.
    auto status = UserStatus::getGlobalUserStatus();
    return status->isVIP() || status->bkLevel() > above;
}

// Reads the leading digits and drops the rest: "12.7" gives "12". Text without leading digits, or
// a number too large for an int, gives "0".
std::string lengthText(const std::string& recordTime) {
    int seconds = 0;
    std::from_chars(recordTime.data(), recordTime.data() + recordTime.size(), seconds);
    return fmt::format("{}", seconds);
}

// Does nothing for a null view, so the slide animations can pass the view they move without
// checking that the app had one.
void moveX(const std::shared_ptr<View>& view, double x) {
    if (!view) return;
    Rect f = view->frame();
    f.origin.x = x;
    view->setFrame(f);
}

}  // namespace

// ---- Expanding menu ---------------------------------------------------------------------------

void BriskoChatsController::loadToolBarItem() {
    // The bar is built once. Later calls keep it, together with the position taken from m_tFrame
    // at the first call, so the frame has to be set before this runs.
    if (m_rneBar) return;
    // The screen keeps the bar and the bar keeps its buttons; a strong handle in their actions
    // would close that circle and keep the screen alive.
    std::weak_ptr<BriskoChatsController> weak = weakSelf();
    // Makes one menu button that calls the given member function. The helper captures by reference
    // and is used only inside this method, while the button's action copies what it needs.
    auto item = [&](const char* picture, void (BriskoChatsController::*action)()) {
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
    std::vector<std::shared_ptr<Button>> items{item("bkMenuShare", &BriskoChatsController::menuShareAction),
                                               item("bkMenuImage", &BriskoChatsController::menuImageAction),
                                               item("bkMenuAt", &BriskoChatsController::menuAtAction)};
    m_rneBar = ExpandingButtonBar::make(Image::imageNamed("briskoMenuAllAdd"), Image::imageNamed("briskoMenuAllAddSelected"),
                                        Image::imageNamed("briskoMenuAllAdd"), Image::imageNamed("briskoMenuAllAddSelected"),
                                        std::move(items), {282, m_tFrame.size.height - 70});
    m_rneBar->setSpin(true);
    m_rneBar->setOpensUpwards(true);
    m_rneBar->setDelegate(weak.lock());
    m_rneBar->setHidden(true);
    view()->addSubview(m_rneBar);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
}

// May be called before loadToolBarItem has made the bar; it then does nothing.
void BriskoChatsController::closeMenu(bool animated) {
    if (m_rneBar) m_rneBar->hideButtonsAnimated(animated);
}

// Closes without animation and hides the mask itself, so the mask does not depend on the bar's
// callbacks here.
void BriskoChatsController::menuMaskBtnAction() {
    closeMenu(false);
    m_menuMaskBtn->setHidden(true);
}

// The mask follows the bar: shown as the bar starts to open, hidden when it starts to close and
// once more when it has closed. These callbacks use m_menuMaskBtn unchecked, so it must exist
// before the bar can open.
void BriskoChatsController::expandingBarWillAppear(ExpandingButtonBar& /*bar*/) { m_menuMaskBtn->setHidden(false); }
void BriskoChatsController::expandingBarDidAppear(ExpandingButtonBar& /*bar*/) {}
void BriskoChatsController::expandingBarWillDisappear(ExpandingButtonBar& /*bar*/) { m_menuMaskBtn->setHidden(true); }
void BriskoChatsController::expandingBarDidDisappear(ExpandingButtonBar& /*bar*/) { m_menuMaskBtn->setHidden(true); }

// ---- Menu items -------------------------------------------------------------------------------

void BriskoChatsController::menuShareAction() {
    // Leaves before the menu is closed, so after this toast the menu stays as it was; the other
    // exits of this method close it.
    if (m_isLoginInOtherPlace) {
        Toast::showText(kLoggedInElsewhere);
        return;
    }
    if (!m_wholeChatArray.empty()) {
        // Type 1 shares the topic, type 2 the selected voice post. It is set first because both
        // the handler and getShareContont branch on it.
        m_shareTpye = 1;
        customShareMenuClickHandler();
        closeMenu(true);
    } else {
        closeMenu(true);
        Toast::showText("暂时不能分享");
    }
}

void BriskoChatsController::menuImageAction() {
    if (m_isLoginInOtherPlace) {
        Toast::showText(kLoggedInElsewhere);
        return;
    }
    // Photos need level 4 or VIP. This gate comes before the mention is cleared, so a refused user
    // keeps the mention chosen earlier.
    if (!levelAbove(3)) {
        showTangLevelRestrictAlertView(4);
        closeMenu(true);
        return;
    }
    // The chosen mention is dropped before the ended check, so it is gone even when the topic
    // turns out to be over and no photo follows.
    m_currentAtName.clear();
    m_currentAtUid.clear();
    if (m_briskoStatus == 3) {
        Toast::showText(kEnded);
        closeMenu(true);
        return;
    }
    closeMenu(true);
    // While a send is in progress the menu still closes, but no second photo is started and no
    // message is shown.
    if (m_isSendIng) return;
    buttonAction();
}

void BriskoChatsController::menuAtAction() {
    if (m_isLoginInOtherPlace) {
        Toast::showText(kLoggedInElsewhere);
        return;
    }
    // Mentions need level 3 or VIP, one level less than photos.
    if (!levelAbove(2)) {
        showTangLevelRestrictAlertView(3);
        closeMenu(true);
        return;
    }
    if (m_briskoStatus == 3) {
        Toast::showText(kEnded);
        closeMenu(true);
        return;
    }
    closeMenu(true);
    // No name is passed, so a user chosen earlier stays on the bar's button; see the title rule in
    // showToolBar.
    showToolBar(true, nullptr);
}

// Reached from the user list and from a post's own mention button. Both store the name and the id
// first; this method only checks the level and shows the bar with the name.
void BriskoChatsController::menuAtActionWithName(const std::string& name) {
    if (!levelAbove(2)) {
        closeMenu(true);
        showTangLevelRestrictAlertView(3);
        return;
    }
    closeMenu(true);
    showToolBar(false, &name);
}

// ---- Tool bar and user list ---------------------------------------------------------------------

void BriskoChatsController::showToolBar(bool variantA, const std::string* title) {
    auto root = view();
    // The bar is made on first use and then only hidden and shown. If the first opening came from
    // a post with a name, variantA is false in the handler, and a later opening from the menu
    // still slides the tab bar's view.
    if (!m_bkToolbarView) {
        std::weak_ptr<BriskoChatsController> weak = weakSelf();
        // The variant of the first creation stays for the screen's life.
        m_bkToolbarView = BriskoToolBarView::initWithFrameCloseHandler({0, m_tFrame.size.height - 89, 320, 89}, [weak, variantA](int tag) {
            if (auto self = weak.lock()) self->onToolBarClose(tag, variantA);
        });
    }
    // The frame is in the bar's coordinates: 40 + 49 = 89, so the speak button ends at the bottom
    // edge of the 89-high bar.
    m_speakButn->setFrame({35, 40, 250, 49});
    m_bkToolbarView->addSubview(m_speakButn);
    m_bkToolbarView->setHidden(false);
    m_bkToolbarView->setIsShowAt(true);
    // A given name wins. Without one, the prompt to choose a user appears only when no mention is
    // pending; otherwise the title already on the button is left alone.
    if (title) m_bkToolbarView->setSelBtnTitle(*title);
    else if (m_currentAtName.empty()) m_bkToolbarView->setSelBtnTitle("选择用户");
    // Below the recording overlay when there is one; on top otherwise.
    if (m_notiView && m_notiView->superview() == root) root->insertSubviewBelowSubview(m_bkToolbarView, m_notiView);
    else root->addSubview(m_bkToolbarView);
}

// Tag 1 hides the bar but keeps it and the chosen mention for the next opening. Tag 2 opens the
// user list; other tags do nothing.
void BriskoChatsController::onToolBarClose(int tag, bool variantA) {
    if (tag == 1) {
        m_bkToolbarView->setHidden(true);
    } else if (tag == 2) {
        openUsersList(variantA);
    }
}

void BriskoChatsController::openUsersList(bool variantA) {
    // The member doubles as the open flag: a second request while the list is up is ignored, and
    // closing resets it so that the list can be opened again.
    if (m_usersListView) return;
    auto app = AppDelegate::shared();
    std::weak_ptr<BriskoChatsController> weak = weakSelf();
    // Shared by the list and the gray view. Whichever calls it first resets m_usersListView, so a
    // further call ends at the check and the closing animation is not started twice.
    auto closing = [weak] {
        auto self = weak.lock();
        if (!self || !self->m_usersListView) return;
        self->showRootViewControllerWithWithWith(self->m_usersListView, self->m_grayController);
    };
    auto list = BriskoUsersListView::initWithUsersArrayComplete(m_usersArray, closing);
    // Stores the chosen user before menuAtActionWithName puts the name on the bar. This handler
    // does not close the list itself.
    list->setSelectUser([weak](const BriskoChatsUser& user) {
        auto self = weak.lock();
        if (!self) return;
        self->m_currentAtName = user.userName;
        self->m_currentAtUid = user.userIdx;
        self->menuAtActionWithName(user.userName);
    });
    m_usersListView = list;
    std::shared_ptr<Window> window = app ? app->window() : nullptr;
    if (!window) window = view()->window();
    if (window) window->addSubview(list);

    const double height = Screen::mainScreen().bounds().height();
    std::shared_ptr<View> moved;
    // The view that makes room for the list: the side menu's in variant A, the tab bar's
    // otherwise. It stays null when the app has no such controller, and then only the list moves.
    if (variantA) {
        // Only variant A makes the gray controller. Its presence later tells the closing method
        // which view to move back and how long the animation takes.
        m_grayController = BriskoGrayViewController::initWithCompelte(closing);
        if (app && app->menuController()) moved = app->menuController()->view();
    } else if (app && app->tabBarController()) {
        moved = app->tabBarController()->view();
    }
    auto gray = m_grayController;
    View::animateWithDurationAnimationsCompletion(
        variantA ? 0.3 : 0.5,
        [moved, list, height] {
            // The moved view and the list end side by side: the first shifts to x = -250 and
            // leaves 70 points visible, where the list begins.
            moveX(moved, -kSlideWidth);
            list->setFrame({320 - kSlideWidth, 0, kSlideWidth, height});
        },
        [moved, gray](bool) {
            // The gray view is added once the slide is over, as a child of the moved view, so it
            // travels back with that view on closing.
            if (gray && moved) moved->addSubview(gray->view());
        });
}

void BriskoChatsController::showRootViewControllerWithWithWith(const std::shared_ptr<BriskoUsersListView>& listRef,
                                                                const std::shared_ptr<BriskoGrayViewController>& grayRef) {
    // Copies: the references may be the screen's own members, released below.
    const auto list = listRef;
    const auto gray = grayRef;
    if (!list) return;
    auto app = AppDelegate::shared();
    // The variant is read from the gray controller instead of being passed in, so the list and the
    // gray controller must be handed over as the pair openUsersList made.
    const bool variantA = gray != nullptr;
    std::shared_ptr<View> moved;
    if (variantA && app && app->menuController()) moved = app->menuController()->view();
    else if (!variantA && app && app->tabBarController()) moved = app->tabBarController()->view();
    // Both members are released before the animation starts, which ends repeated closing calls.
    // The copies held by the closures keep the list and the gray view alive until they are taken
    // down.
    m_usersListView.reset();
    m_grayController.reset();
    View::animateWithDurationAnimationsCompletion(
        variantA ? 0.3 : 0.5,
        [moved, list] {
            moveX(moved, 0);
            moveX(list, 320);
        },
        [list, gray](bool) {
            // The gray view is removed only if it was loaded, so closing does not touch a view
            // that was never made.
            list->removeFromSuperview();
            if (gray && gray->isViewLoaded()) gray->view()->removeFromSuperview();
        });
}

// ---- Sharing ------------------------------------------------------------------------------------

std::pair<std::string, std::string> BriskoChatsController::shareRates(int32_t voteBlue, int32_t voteRed) {
    const auto b = static_cast<float>(voteBlue);
    const auto r = static_cast<float>(voteRed);
    // Nobody voted: no share to speak of, rather than a division by zero.
    if (b + r == 0.0f) return {"0.0", "0.0"};
    const float blue = b / (r + b) * 100.0f;
    const float red = std::round(r / (b + r) * 1000.0f) / 10.0f;
    return {fmt::format("{:1.1f}", static_cast<double>(blue)), fmt::format("{:1.1f}", static_cast<double>(red))};
}

namespace {

// The selected post of the visible list for a voice-post share, or null.
std::shared_ptr<BriskoChatMessage> selectedPost(const IBriskoChatsController::MessageList& list, int32_t selected) {
    // A selection of -1 means none. A row at or past the end, as after the list was emptied, also
    // counts as none.
    if (selected < 0 || static_cast<size_t>(selected) >= list.size()) return nullptr;
    return list[static_cast<size_t>(selected)];
}

}  // namespace

void BriskoChatsController::customShareMenuClickHandler() {
    // Only type 2 needs a selected post. It is looked up in the list on display and must be a
    // voice post (showType 0); otherwise the share ends here without a notification.
    if (m_shareTpye == 2) {
        const auto& list = m_style == 0 ? m_wholeChatArray.messages : m_myChatArray.messages;
        const auto post = selectedPost(list, m_style == 0 ? m_allSelIndexPath : m_selfSelIndexPath);
        if (!post || post->showType != 0) {
            Toast::showText("只能分享语音消息");
            return;
        }
    }
    auto app = AppDelegate::shared();
    // Null when there is no app object or its controller is not of this kind. The address is then
    // not built, but the notification is still posted.
    auto share = app ? std::dynamic_pointer_cast<IAppearViewController>(app->appCon()) : nullptr;
    if (share) {
        share->setImagUrl(m_shareUrl);
        const int plat = share->platType();
        const bool weChat = plat == IAppearViewController::kPlatWeChatSession || plat == IAppearViewController::kPlatWeChatTimeline;
        // The platform type must be known first, because it decides which share page the address
        // points to.
        share->setAppearUrl(getShareContont(weChat));
    }
    // Posted last, so whoever answers it finds the picture and the address already set.
    platform::NotificationCenter::defaultCenter().post(notification::kPopShareGui);
}

// Turns the room and its posts into JSON, then Base64, then an escaped query value on the share
// host. Without a room record an empty one is used, which gives empty titles and rates of "0.0".
// The result is empty when a voice-post share has no selected post.
std::string BriskoChatsController::getShareContont(bool weChat) {
    const BriskoRoomInfo empty;
    const BriskoRoomInfo& info = m_briRoomInfo ? *m_briRoomInfo : empty;
    const auto [blueRate, redRate] = shareRates(info.voteBlue, info.voteRed);

    auto owner = platform::Value::dictionary({{"name", info.name}});
    // The voice of the owner entry comes from the first row of the whole list, which updateListUI
    // keeps in place when older pages are merged. With an empty list the entry holds only the
    // name.
    if (!m_wholeChatArray.empty()) {
        const BriskoChatMessage& first = *m_wholeChatArray.messages.front();
        owner.set("faceUrl", first.avatarUrl);
        owner.set("voiceUrl", first.voiceURL);
        owner.set("voiceLength", lengthText(first.recordTime));
    }
    auto description = platform::Value::dictionary(
        {{"title", info.title},
         {"sides", platform::Value::array({platform::Value::dictionary({{"name", "蓝方"}, {"title", info.titleBlue}, {"rate", blueRate}}),
                                           platform::Value::dictionary({{"name", "红方"}, {"title", info.titleRed}, {"rate", redRate}})})},
         {"owner", owner}});
    if (m_shareTpye == 2) {
        const auto& list = m_style == 0 ? m_wholeChatArray.messages : m_myChatArray.messages;
        const auto post = selectedPost(list, m_style == 0 ? m_allSelIndexPath : m_selfSelIndexPath);
        if (!post) {
            platform::log("BriskoChatsController: no post selected to share");
            return {};
        }
        auto status = UserStatus::getGlobalUserStatus();
        // The order matters to a reader of the array: the signed-in user who shares comes first,
        // then the author of the post with the voice. Missing profile values become empty text.
        description.set("shares", platform::Value::array({platform::Value::dictionary({{"name", status->nickname().value_or("")},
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
    // Base64 can contain '+', '/' and '=', which have their own meaning in an address; unescaped,
    // a '+' could be read as a blank in the query.
    const std::string escaped = platform::percentEscape(base64, platform::kUrlReservedCharacters);
    const std::string url =
        ServiceRoots::shareHost() + (weChat ? "shares/Share_Weixin.aspx?json=" : "shares/Share_Weibo.aspx?json=") + escaped;
    platform::logf("sendUrl = {}", url);
    return url;
}

// ---- Alerts and the score -----------------------------------------------------------------------

void BriskoChatsController::showTangLevelRestrictAlertView(int level) {
    // Level 4 marks the photo case, with its own text and no delegate, so its answer does not
    // reach alertViewClickedButtonAtIndex. The other case sets the screen as delegate, and its
    // first button leads to the guide.
    const bool photos = level == 4;
    const std::string message =
        photos ? fmt::format("等级不足，需要Brisko等级{}，建议听听其他用户的语音增加经验值，获得发言资格", level)
               : fmt::format("等级不足，需要Brisko等级{}，建议完成新手引导任务，获得发言资格", level);
    std::shared_ptr<AlertViewDelegate> target;
    if (!photos) target = weakSelf().lock();
    m_levelAlert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("", message, target, "", {"去完成", "取消"});
    m_levelAlert->setTag(2);
    m_levelAlert->show();
}

void BriskoChatsController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    // Tag 2 is the level alert made above. Tag 4 goes through menuShareAction, so the login and
    // empty-list checks apply to it as well.
    if (alert.tag() == 2 && index == 0) {
        if (auto d = delegate()) d->briskoChatsControllerShowGuide();
    } else if (alert.tag() == 4 && index == 1) {
        menuShareAction();
    }
}

void BriskoChatsController::showAddScoreImgvWithScore(const std::string& score) {
    auto picture = ImageView::make({160 - 33, 120 - 10, 66, 20});
    // The score is part of the picture's name: "5" loads "5_score", so there has to be a picture
    // for each score passed in.
    picture->setImage(Image::imageNamed(score + "_score"));
    picture->setAlpha(0.3);
    view()->addSubview(picture);
    View::animateWithDurationAnimationsCompletion(
        0.3,
        [picture] {
            // The picture grows around a fixed centre: 127 + 33 and 110 + 50 both give x = 160,
            // and 110 + 10 and 105 + 15 both give y = 120.
            picture->setFrame({160 - 50, 120 - 15, 100, 30});
            picture->setAlpha(1);
        },
        [picture](bool) {
            // The second stage starts from the first one's completion, so growing, then rising 20
            // points while fading, run one after the other. The closures hold only the picture,
            // and the last one takes it off the screen.
            View::animateWithDurationAnimationsCompletion(
                1.5,
                [picture] {
                    Rect f = picture->frame();
                    f.origin.y -= 20;
                    picture->setFrame(f);
                    picture->setAlpha(0);
                },
                [picture](bool) { picture->removeFromSuperview(); });
        });
}
