/*
 * Takes a recharge from a tier tap to a result popup. The button's tag goes to rechangeButton,
 * which asks the web service first; a positive answer leads to buyProductWithIndex, and the shared
 * store manager then reports back through the delegate methods. Those steps share the progress
 * indicator: starting work puts it up, and the answer that ends the work must take it down. The
 * store manager is attached in viewWillAppear and released in viewWillDisappear. Profile data
 * travels separately, from loadUserData into the labels built in viewDidLoad.
 */
#include "account/purchase/AppleIAPViewController.h"

#include "account/AccountSettingsKeys.h"
#include "account/AccountTexts.h"
#include "account/purchase/CBiOSStoreManager.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/util/OutsideAddress.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/PlatformTexts.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/AdTracking.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopupPresenter.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ServiceContacts.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/menu/MeunViewController.h"
#include "shell/views/PopupViewController.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

using namespace platform::ui;
using platform::Value;

namespace {

constexpr double kLevelIconSize = 12;

// Fills each "%@" with the next value, left to right: "%@(%@)" with {"Tom", "42"} gives "Tom(42)".
// A placeholder beyond the last value becomes empty text, and surplus values are ignored. Inserted
// values are not scanned again, so a "%@" inside a user name stays as it is.
std::string formatted(std::string_view pattern, const std::vector<std::string>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%@") == 0) {
            out += next < values.size() ? values[next] : std::string();
            ++next;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<AppleIAPViewController> AppleIAPViewController::make() {
    return std::make_shared<AppleIAPViewController>();
}

std::shared_ptr<AppleIAPViewController> AppleIAPViewController::self() {
    return std::static_pointer_cast<AppleIAPViewController>(shared_from_this());
}

void AppleIAPViewController::loadView() { setView(View::make(Screen::mainScreen().bounds())); }

// Builds the screen and then schedules the first profile load. The menu flag must be set before
// this runs, since it decides whether a back button is added. The callbacks hold the screen
// weakly, so neither the bar button nor the delayed task keeps it alive.
void AppleIAPViewController::viewDidLoad() {
    custom::SetSubViewExternNone(*this);
    if (auto navigation = navigationController()) navigation->navigationBar()->setAlpha(1);
    std::weak_ptr<AppleIAPViewController> weak = self();
    if (!m_isFromMenuView) {
        navigationItem().setLeftBarButtonItem(
            custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const auto&) {
                if (auto screen = weak.lock()) screen->backAction();
            }));
    }
    custom::customTitle(*this, "充值");
    view()->setBackgroundColor(custom::setViewControlBackGroundColor(*this));

    m_scrollView = ScrollView::make(view()->bounds());
    m_scrollView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);  // it ends where the view ends
    // The tiers' background ends at 130 + 380 = 510, so a height of 520 leaves 10 points below it.
    m_scrollView->setContentSize({320, 520});
    view()->addSubview(m_scrollView);

    // The reminder.
    m_remindLabel = Label::make({10, 5, 300, 48});
    m_remindLabel->setNumberOfLines(3);
    m_remindLabel->setFont(Font::systemFontOfSize(12));
    m_remindLabel->setText(
        std::string("温馨提示：充值时请保持网络畅通、电量充足，不要退出应用，以免金币到账延迟。客服电话：") +
        kCustomerServicePhone);
    m_scrollView->addSubview(m_remindLabel);
    addUserPanel();
    addTiers();
    // The labels exist by now, so the reply has something to fill. The load is dropped if the
    // screen has gone within the 200 ms.
    platform::dispatch::after(std::chrono::milliseconds(200), platform::dispatch::mainQueue(), [weak] {
        if (auto screen = weak.lock()) screen->loadUserData();
    });
}

// The user's face, name and number; the VIP, level, coin and score labels filled when the data come.
void AppleIAPViewController::addUserPanel() {
    auto status = UserStatus::getGlobalUserStatus();
    m_userFaceImageView = WebImageView::make({10, 60, 60, 60});
    m_userFaceImageView->setCornerRadius(3);
    const std::string face = status->faceImageUrl().value_or("");
    if (face.empty()) {
        m_userFaceImageView->setImage(Image::imageNamed("main_head_profile.png"));
    } else {
        m_userFaceImageView->setImageWithURLPlaceholderImage(face, Image::imageNamed("main_head_profile.png"));
    }
    m_scrollView->addSubview(m_userFaceImageView);
    m_nameLabel = Label::make({80, 60, 230, 18});
    m_nameLabel->setText(formatted("%@(%@)", {status->username().value_or(""), status->userid().value_or("")}));
    m_nameLabel->setTextColor(FileHelperAPI::colorWithHexString1("#7c8087"));
    m_scrollView->addSubview(m_nameLabel);
    m_vipLabel = Label::make({80, 80, 100, 18});
    m_scrollView->addSubview(m_vipLabel);
    // A provisional place: loadUserDidFinishLoadingWithResult moves the icon to the end of the
    // level text once the text's width is known.
    m_userLevelLogo = ImageView::make({180, 83, kLevelIconSize, kLevelIconSize});
    m_scrollView->addSubview(m_userLevelLogo);
    m_coinLabel = Label::make({80, 100, 110, 18});
    m_scrollView->addSubview(m_coinLabel);
    m_scoreLabel = Label::make({200, 100, 110, 18});
    m_scrollView->addSubview(m_scoreLabel);
}

// The tiers, top to bottom, over the background that shows them.
void AppleIAPViewController::addTiers() {
    std::weak_ptr<AppleIAPViewController> weak = self();
    auto tiers = ImageView::make({10, 130, 300, 380});
    tiers->setImage(Image::imageNamed("rechargeBg.png"));
    m_scrollView->addSubview(tiers);
    // The tag doubles as the tier number that amountForTier and productIdentifierForTier take, so
    // it has to run from 1 to 6. Rows are 62 points apart: tag 1 sits at y 140, tag 6 at 130 + 10
    // + 5 * 62 = 450.
    for (int tag = 1; tag <= 6; ++tag) {
        auto button = Button::make({220, 130 + 10 + (tag - 1) * 62.0, 80, 44});
        button->setTag(tag);
        button->setImageForState(Image::imageNamed("rechargeBtn.png"), ControlStates::Normal);
        button->addAction(
            [weak](const std::shared_ptr<Control>& sender) {
                if (auto screen = weak.lock()) screen->rechangeButton(std::static_pointer_cast<Button>(sender));
            },
            ControlEvent::TouchUpInside);
        m_scrollView->addSubview(button);
        m_tierButtons.push_back(button);
    }
}

// Pairs with viewWillDisappear, whose releaseStore clears the delegate; that is why the delegate
// is set again at each appearance. It also has to happen before viewDidAppear offers a pending
// receipt, whose outcome is reported through it.
void AppleIAPViewController::viewWillAppear(bool) {
    auto& store = CBiOSStoreManager::sharedInstance();
    store.initialStore();
    store.setDelegate(self());
}

void AppleIAPViewController::viewDidAppear(bool) { checkLastIAP(); }

// A receipt post still running goes on in the store manager and updates the pending list, but
// without a delegate its outcome is not shown.
void AppleIAPViewController::viewWillDisappear(bool) { CBiOSStoreManager::sharedInstance().releaseStore(); }

void AppleIAPViewController::backAction() { custom::backAction(*this); }

// Levels below 100 use the "lv" pictures, the rest "ld": 11 gives "lv11.png", 100 gives
// "ld100.png".
std::string AppleIAPViewController::getImageNameWith(int level) {
    return std::string(level < 100 ? "lv" : "ld") + std::to_string(level) + ".png";
}

// Escapes byte by byte, so a multi-byte character becomes several escapes. User "a_1" with amount
// "30" ends in "?userid=a%5F1&amount=30". The amount goes in unescaped, which suits the plain
// digits of amountForTier.
std::string AppleIAPViewController::checkURL(const std::string& userName, const std::string& amount) {
    std::string escaped;
    // Unsigned, because isalnum is undefined for negative values and a sign-extended byte would
    // print more than two hex digits.
    for (const unsigned char c : userName) {
        if (std::isalnum(c) != 0) {
            escaped += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(c));
            escaped += hex;
        }
    }
    return ServiceRoots::webRoot() + kCheckPath + "?userid=" + escaped + "&amount=" + amount;
}

// Asks the web service about the tapped tier and buys it if the answer is positive. The tier
// travels in the closure, since the reply is not read for it.
void AppleIAPViewController::rechangeButton(const std::shared_ptr<Button>& button) {
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    // A null button becomes tier 0, which has no amount, so the method ends before the indicator
    // goes up.
    const int tier = button ? button->tag() : 0;
    const std::string amount = CBiOSStoreManager::amountForTier(tier);
    if (amount.empty()) return;
    custom::addProgressingViewToNavigationViewWithMessage(*this, texts::kLoading);
    auto request = platform::http::get(checkURL(UserStatus::getGlobalUserStatus()->username().value_or(""), amount));
    request.timeout = std::chrono::seconds(5);
    std::weak_ptr<AppleIAPViewController> weak = self();
    // A second tap replaces the pre-check still running, so two answers do not start two
    // purchases.
    if (m_check) m_check->cancel();
    m_check = platform::http::start(
        std::move(request), {.onFailure =
                                 [weak](const std::string& error) {
                                     auto screen = weak.lock();
                                     if (!screen) return;
                                     Toast::showText(kRequestFailed);
                                     custom::removeProgressingView1(*screen);
                                     platform::logf("recharge pre-check failed: {}", error);
                                 },
                             .digest = platform::http::readJson(
                                 [weak, tier](const platform::http::Response&, platform::http::JsonReply& json) {
                                     auto screen = weak.lock();
                                     if (!screen) return;
                                     const auto& reply = json.json;
                                     // Without a JSON object there is no code to read, so this
                                     // counts as a failed request.
                                     if (!reply || !reply->isDictionary()) {
                                         Toast::showText(kRequestFailed);
                                         custom::removeProgressingView1(*screen);
                                         return;
                                     }
                                     const std::string code = reply->get("code").stringValue();
                                     custom::removeProgressingView1(*screen);
                                     if (ReplyEnvelope::succeeded(*reply)) {
                                         screen->buyProductWithIndex(tier);
                                     } else if (code == "A40000" || code == "A40001") {
                                         Toast::showText(reply->get("msg").stringValue());
                                     }
                                 })});
}

// Checks the network again, because the pre-check's answer may come seconds after the tap. The
// indicator then stays up until a store callback takes it down, so a new way for the store manager
// to end a purchase needs a callback here too.
void AppleIAPViewController::buyProductWithIndex(int tier) {
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    const std::string product = CBiOSStoreManager::productIdentifierForTier(tier);
    if (product.empty()) return;
    custom::addProgressingViewToNavigationViewWithMessage(*this, "支付中...");
    CBiOSStoreManager::sharedInstance().buyAmount(product, CBiOSStoreManager::amountForTier(tier));
}

// The store manager writes kLastIAP along with its pending list and removes both when the list
// empties, so a dictionary here means a receipt still waits for an answer.
void AppleIAPViewController::checkLastIAP() {
    if (!platform::UserDefaults::standard().objectForKey(settings::kLastIAP).isDictionary()) return;
    auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("", kPendingOffer, self(),
                                                                                           "取消", {"好的"});
    alert->setTag(kPendingAlertTag);
    alert->show();
}

// Index 1 is the "好的" button. Declining leaves the entry pending, so the offer returns at the next
// appearance.
void AppleIAPViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    if (alert.tag() != kPendingAlertTag || index != 1) return;
    custom::addProgressingViewToNavigationViewWithMessage(*this, "验证中...");
    CBiOSStoreManager::sharedInstance().verifyLastIAPFromSelfServer();
}

// Asks for the user's own profile by passing one number as both ids. It runs once the screen is
// built and again after a confirmed payment, to show the new balance. The BKUser is made once and
// reused.
void AppleIAPViewController::loadUserData() {
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    if (!m_user) {
        m_user = std::make_shared<BKUser>();
        m_user->setDelegate(self());
    }
    const std::string id = UserStatus::getGlobalUserStatus()->userid().value_or("");
    m_user->getUserInfoWithSelfIdOtherId(id, id);
}

void AppleIAPViewController::showAlert(const std::string& title, const std::string& message,
                                       const std::string& button) {
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(title, message, nullptr, button)->show();
}

// Shows an outcome with two choices, answered in leftButtonClick and rightButtonClick. The right
// button's text is more than display: rightButtonClick compares it to pick the action.
void AppleIAPViewController::showPopup(const std::string& title, const std::string& message, const std::string& left,
                                       const std::string& right) {
    auto popup = PopupViewController::initWithNibNameBundle(PopupViewController::kNibName);
    popup->setTitleMessageLeftButtonNameRightButtonName(title, message, left, right);
    popup->setDelegate(self());
    PopupPresenter::presentPopupViewControllerAnimationType(self(), popup, PopupAnimationType::Fade);
}

void AppleIAPViewController::closePopup() {
    PopupPresenter::dismissPopupViewControllerWithAnimationType(self(), PopupAnimationType::Fade);
}

// Comes from buyAmount before a product is requested, so no transaction exists yet.
void AppleIAPViewController::canntMakePayments() {
    custom::removeProgressingView1(*this);
    showAlert("失败", "用户禁止了应用内付费购买...", "取消");
}

void AppleIAPViewController::productUpdateRequestFailed() {
    custom::removeProgressingView1(*this);
    showAlert("失败", "无法获取产品信息，购买失败...", "取消");
}

void AppleIAPViewController::productUpdateRequestSuccessed(const std::vector<platform::services::Product>& products) {
    custom::removeProgressingView1(*this);
    m_objects = products;
    std::stable_sort(m_objects.begin(), m_objects.end(),
                     [](const auto& a, const auto& b) { return a.price < b.price; });
}

void AppleIAPViewController::productTranscationSuccessed() {
    // The indicator stays until the receipt check ends.
}

void AppleIAPViewController::productTranscationFailed() {
    custom::removeProgressingView1(*this);
    showAlert("失败", "交易请求失败或您已取消了交易，请稍后再试...", "取消");
}

// Reached when the store manager has used up its retries. The receipt stays in the pending list,
// so checkLastIAP can offer it again.
void AppleIAPViewController::canntVerifyreceipt() {
    custom::removeProgressingView1(*this);
    Toast::showText(kCannotVerify);
}

// The entry is already off the pending list here. Reloading the profile updates the coin and level
// labels behind the popup.
void AppleIAPViewController::verifyreceiptSuccessed(const Value& reply) {
    custom::removeProgressingView1(*this);
    loadUserData();
    // The amount comes from the reply, not from a tapped tier, because a receipt of an earlier
    // purchase can be confirmed here too.
    platform::services::AdTracking::onPay(UserStatus::getGlobalUserStatus()->userid().value_or(""),
                                          reply.get("billno").stringValue(), reply.get("amount").longLongValue(),
                                          "CNY");
    showPopup(texts::kPaymentSucceeded,
              formatted("订单号:%@ 支付成功\n账户余额:%@ 账户类型:%@",
                        {reply.get("billno").stringValue(), reply.get("lastCoin").stringValue(),
                         reply.get("lastLevel").stringValue()}),
              texts::kRechargeAgain, "返回");
}

// Handles a refusal the service has given, with the entry already off the pending list. A40000
// brings finished text in "msg"; for A40001 the text is put together from the order number, the
// amount and "coin".
void AppleIAPViewController::verifyreceiptFailed(const Value& reply) {
    custom::removeProgressingView1(*this);
    const std::string code = reply.get("code").stringValue();
    std::string message;
    if (code == "A40000") {
        message = reply.get("msg").stringValue();
    } else if (code == "A40001") {
        message = formatted(
            "订单号:%@ 支付失败\n充值金额：%@元 充值类型:%@",
            {reply.get("billno").stringValue(), reply.get("amount").stringValue(), reply.get("coin").stringValue()});
    } else {
        return;
    }
    showPopup(texts::kPaymentFailed, message, texts::kPayAgain, "联系客服");
}

void AppleIAPViewController::requestFailWithError(const std::string& error) {
    custom::removeProgressingView1(*this);
    showAlert("提示", error, "Close");
}

void AppleIAPViewController::loadUserDidFailWithError(BKUser&, const std::optional<std::string>&) {
    Toast::showText(texts::kProfileFailed);
}

void AppleIAPViewController::loadUserDidReceiveJsonData(BKUser&, const std::string& json) {
    platform::logf("recharge profile: {}", json);
}

void AppleIAPViewController::loadUserDidFinishLoadingWithResult(BKUser& user,
                                                                const std::optional<std::string>& message) {
    // A message means the profile was refused; the labels keep what they showed before.
    if (message) {
        platform::logf("recharge profile refused: {}", *message);
        return;
    }
    m_coinLabel->setText(std::to_string(user.point));
    m_scoreLabel->setText(std::to_string(user.score));
    m_vipLabel->setText(getStatusStringByLevel(user._level));
    // Raises the session flag from level 11 up; a lower level leaves the flag as it is.
    if (user._level > 10) UserStatus::getGlobalUserStatus()->setIsVIP(true);
    m_userLevelLogo->setImage(Image::imageNamed(getImageNameWith(user._level)));
    // Right after the level text.
    const Size text = m_vipLabel->sizeThatFits({m_vipLabel->frame().size.width, m_vipLabel->frame().size.height});
    const Rect label = m_vipLabel->frame();
    // A text 40 points wide in the label at (80, 80), 18 high, puts the icon at x = 80 + 40 + 2 =
    // 122 and y = 80 + (18 - 12) / 2 = 83.
    m_userLevelLogo->setFrame({label.origin.x + text.width + 2,
                               label.origin.y + (label.size.height - kLevelIconSize) / 2, kLevelIconSize,
                               kLevelIconSize});
}

// Both outcomes label this button as another try; closing the popup is enough, since the tier
// buttons lie underneath.
void AppleIAPViewController::leftButtonClick(const std::shared_ptr<Button>&) { closePopup(); }

// The title tells the two popups apart: "返回" follows a success and leaves the screen, another
// title calls customer service. The literal has to stay equal to the one verifyreceiptSuccessed
// passes. A null button also ends in the call.
void AppleIAPViewController::rightButtonClick(const std::shared_ptr<Button>& button) {
    if (button && button->titleForState(ControlStates::Normal) == "返回") {
        closePopup();
        if (m_isFromMenuView) {
            auto app = AppDelegate::shared();
            if (!app || !app->menuController()) {
                platform::log("AppleIAPViewController: no side-menu container");
                return;
            }
            app->menuController()->showLeftController(false);
            // The menu is shown first, then told to go back to the hall; a left controller of
            // another type gets no such call.
            if (auto menu = std::dynamic_pointer_cast<MeunViewController>(app->leftController())) menu->backToHall();
        } else {
            backAction();
        }
        return;
    }
    // The popup stays open here, so the user can still choose to pay again after the call.
    OutsideAddress::open(std::string("tel://") + kCustomerServicePhone);
}
