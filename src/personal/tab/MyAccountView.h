#pragma once
// The account summary of the personal tab: the signed-in user's account name, number, level
// name, points and coins from the profile service, a refresh button, and the coin-recharge
// and VIP buttons that open the payment pages (a guest is sent to the login screen first).
// The account is loaded again only when the signed-in user changed or a payment button was
// used since the last load. Main thread.

#include "core/models/BKUserDelegate.h"
#include "personal/tab/MyAccountViewDelegate.h"
#include "platform/ui/controllers/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

struct BKUser;

class MyAccountView : public platform::ui::ViewController, public BKUserDelegate {
public:
    static constexpr const char* kUpgradeVip = "升级VIP";
    static constexpr const char* kOpenVip = "开通VIP";
    static constexpr const char* kRechargeButton = "Recharge";
    static constexpr const char* kBecomeVipButton = "BecomeVIP";

    static std::shared_ptr<MyAccountView> make() { return std::make_shared<MyAccountView>(); }

    void loadView() override;
    std::string className() const override { return "MyAccountView"; }

    // Loads the account when the signed-in user differs from the one last loaded.
    void updateView();
    // Loads the account unconditionally.
    void btn_updateInfor();
    void loadUserAccountDataPsw(int64_t userId, const std::string& psw);
    void btn_Recharge();
    void becomeVIP();

    // The payment page's address for the session: the payment root, the page and the user's
    // number, name and password hash (each escaped).
    static std::string paymentAddress(const std::string& page);

    std::shared_ptr<MyAccountViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<MyAccountViewDelegate>& d) { m_delegate = d; }
    const std::shared_ptr<BKUser>& currentUser() const { return m_currentUser; }
    int64_t currentUserId() const { return m_currentUserId; }
    void setCurrentUserId(int64_t id) { m_currentUserId = id; }

    const std::shared_ptr<platform::ui::Label>& nameContentLable() const { return m_nameContent; }
    const std::shared_ptr<platform::ui::Label>& numberContentLabel() const { return m_numberContent; }
    const std::shared_ptr<platform::ui::Label>& levelContentLable() const { return m_levelContent; }
    const std::shared_ptr<platform::ui::Label>& pointContentLabel() const { return m_pointContent; }
    const std::shared_ptr<platform::ui::Label>& goldContentLabel() const { return m_goldContent; }
    const std::shared_ptr<platform::ui::Button>& rechargeBtn() const { return m_rechargeBtn; }
    // Below the three: coins bought in the application, for a signed-in user who is no guest.
    const std::shared_ptr<platform::ui::Button>& inAppRechargeBtn() const { return m_inAppRechargeBtn; }
    void btn_InAppRecharge();
    static constexpr const char* kInAppRecharge = "应用内充值";
    const std::shared_ptr<platform::ui::Button>& updateBtn() const { return m_updateBtn; }
    const std::shared_ptr<platform::ui::Button>& becomeVipBtn() const { return m_becomeVipBtn; }

    // BKUserDelegate
    void loadUserDidFailWithError(BKUser& user, const std::optional<std::string>& error) override;
    void loadUserDidReceiveJsonData(BKUser& user, const std::string& json) override;
    void loadUserDidFinishLoadingWithResult(BKUser& user, const std::optional<std::string>& message) override;
    void updateUserInfoDidFailWithError(BKUser& user, const std::optional<std::string>& error) override;
    void updateUserInfoDidFinishUpdateWithResult(BKUser& user, const std::optional<std::string>& message) override;

private:
    std::shared_ptr<MyAccountView> self();
    // The payment buttons: `buttonName` for the login screen, the page and title otherwise.
    void openPayment(const char* buttonName, bool rechargeButton);

    std::weak_ptr<MyAccountViewDelegate> m_delegate;
    std::shared_ptr<BKUser> m_currentUser;
    int64_t m_currentUserId = 0;
    std::shared_ptr<platform::ui::Label> m_nameLabel, m_numberLabel, m_levelLabel, m_pointLabel, m_goldLabel;
    std::shared_ptr<platform::ui::Label> m_nameContent, m_numberContent, m_levelContent, m_pointContent, m_goldContent;
    std::shared_ptr<platform::ui::Button> m_rechargeBtn, m_updateBtn, m_becomeVipBtn, m_inAppRechargeBtn;
};
