/*
 * Ties one screen to four sources of callbacks: the store manager, the profile loader, the
 * two-button popup and the pending-order alert. A purchase goes out through rechangeButton and
 * buyProductWithIndex and comes back through the CBiOSStoreManagerDelegate methods, where a
 * confirmed or refused receipt can open the popup. setIsFromMenuView has to be called before the
 * view loads, because viewDidLoad reads the flag for the back button. The widget pointers stay
 * null until viewDidLoad has run.
 */
#pragma once
// The in-app recharge screen: the signed-in user's panel (avatar, name and number, level
// name and icon, coins, points), a reminder and six tier buttons (tags 1–6). A tap asks the
// web service whether this user may buy the tier now, then buys it through the store
// manager; the receipt check's outcome shows in a two-button popup. A receipt post still
// pending is offered again each time the screen appears. Registered by name; no entry of
// the program opens it. Portrait only; main thread.

#include "account/purchase/CBiOSStoreManagerDelegate.h"
#include "core/models/BKUser.h"
#include "platform/http/Http.h"
#include "platform/ui/alerts/AlertViewDelegate.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "shell/views/PopupViewControllerDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
// Named without their headers, since the class uses them through shared_ptr; the .cpp includes the
// full types.
class Button;
class ImageView;
class Label;
class ScrollView;
class WebImageView;
}  // namespace platform::ui

// Must be owned by a shared_ptr, because self() and the weak captures rest on shared_from_this;
// make() provides that.
class AppleIAPViewController : public platform::ui::ViewController,
                               public CBiOSStoreManagerDelegate,
                               public BKUserDelegate,
                               public PopupViewControllerDelegate,
                               public platform::ui::AlertViewDelegate {
public:
    // Appended straight to the web root, with no slash put in between.
    static constexpr const char* kCheckPath = "iospay/iospaycheck.aspx";
    // Lets alertViewClickedButtonAtIndex tell the pending-order offer from another alert.
    static constexpr int kPendingAlertTag = 100;
    static constexpr const char* kPendingOffer = "您有一笔订单尚未成功充值，现在去验证？";
    static constexpr const char* kRequestFailed = "请求失败...";
    static constexpr const char* kCannotVerify = " 网络或其它原因导致无法验证合法性...";

    static std::shared_ptr<AppleIAPViewController> make();

    bool isFromMenuView() const { return m_isFromMenuView; }
    // When true, no back button is added, and "返回" after a payment opens the side menu and goes to
    // the hall instead of going back one screen.
    void setIsFromMenuView(bool v) { m_isFromMenuView = v; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }
    std::string className() const override { return "AppleIAPViewController"; }

    // Takes the tier from the button's tag; null or a tag outside 1 to 6 starts nothing.
    void rechangeButton(const std::shared_ptr<platform::ui::Button>& button);
    // Goes straight to the store; the web service's consent is obtained by rechangeButton
    // beforehand.
    void buyProductWithIndex(int tier);
    void checkLastIAP();
    // The answer comes later through the BKUserDelegate methods; without a network a message box
    // is shown and nothing is requested.
    void loadUserData();
    void backAction();
    static std::string getStatusStringByLevel(int level) { return BKUser::getStatusStringByLevel(level); }
    static std::string getImageNameWith(int level);
    // The pre-check's address: the user name escaped (letters and digits as they are).
    static std::string checkURL(const std::string& userName, const std::string& amount);

    // CBiOSStoreManagerDelegate
    void canntMakePayments() override;
    void productUpdateRequestFailed() override;
    void productUpdateRequestSuccessed(const std::vector<platform::services::Product>& products) override;
    // The payment went through but its receipt is not yet checked, so this is not the end of a
    // purchase.
    void productTranscationSuccessed() override;
    void productTranscationFailed() override;
    void canntVerifyreceipt() override;
    // The popup reads "billno", "lastCoin" and "lastLevel" from the reply; "amount" goes to the ad
    // tracking.
    void verifyreceiptSuccessed(const platform::Value& reply) override;
    void verifyreceiptFailed(const platform::Value& reply) override;
    void requestFailWithError(const std::string& error) override;

    // BKUserDelegate
    void loadUserDidFailWithError(BKUser& user, const std::optional<std::string>& error) override;
    void loadUserDidReceiveJsonData(BKUser& user, const std::string& json) override;
    // No message means success; a message holds the reason for a refusal.
    void loadUserDidFinishLoadingWithResult(BKUser& user, const std::optional<std::string>& message) override;

    // PopupViewControllerDelegate
    void leftButtonClick(const std::shared_ptr<platform::ui::Button>& button) override;
    void rightButtonClick(const std::shared_ptr<platform::ui::Button>& button) override;

    // AlertViewDelegate
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // Null until loadUserData has first run with a network.
    const std::shared_ptr<BKUser>& user() const { return m_user; }
    const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::ui::Label>& vipLabel() const { return m_vipLabel; }
    const std::shared_ptr<platform::ui::ImageView>& userLevelLogo() const { return m_userLevelLogo; }
    const std::shared_ptr<platform::ui::Label>& coinLabel() const { return m_coinLabel; }
    const std::shared_ptr<platform::ui::Label>& scoreLabel() const { return m_scoreLabel; }
    const std::shared_ptr<platform::ui::WebImageView>& userFaceImageView() const { return m_userFaceImageView; }
    const std::shared_ptr<platform::ui::Label>& remindLabel() const { return m_remindLabel; }
    // In tag order, so the button of tier n is at index n - 1.
    const std::vector<std::shared_ptr<platform::ui::Button>>& tierButtons() const { return m_tierButtons; }
    const std::vector<platform::services::Product>& objects() const { return m_objects; }

private:
    void addUserPanel();
    void addTiers();
    std::shared_ptr<AppleIAPViewController> self();
    void showAlert(const std::string& title, const std::string& message, const std::string& button);
    void showPopup(const std::string& title, const std::string& message, const std::string& left,
                   const std::string& right);
    void closePopup();

    bool m_isFromMenuView = false;
    // Kept between loads, so a reload after a payment uses the same object and delegate.
    std::shared_ptr<BKUser> m_user;
    std::shared_ptr<platform::ui::ScrollView> m_scrollView;
    std::shared_ptr<platform::ui::Label> m_nameLabel, m_vipLabel, m_coinLabel, m_scoreLabel, m_remindLabel;
    std::shared_ptr<platform::ui::ImageView> m_userLevelLogo;
    std::shared_ptr<platform::ui::WebImageView> m_userFaceImageView;
    std::vector<std::shared_ptr<platform::ui::Button>> m_tierButtons;
    std::vector<platform::services::Product> m_objects;
    // The latest pre-check, kept so that the next tap can cancel it.
    platform::http::CallPtr m_check;
};
