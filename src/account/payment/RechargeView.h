#pragma once
// The web payment screen: the coins page or the VIP page of the payment site in a web view,
// switched from the navigation bar. It watches every address the page goes to; the payment
// site's result address (one holding "nStatus", from the payment root's host only) gives a
// result popup with the next step: the account screen, paying again, the hall, customer
// service, or signing in with an account the payment made and choosing its password.
// Portrait only; main thread (the login driver's answers are moved there).

#include "core/login/AutoLoginDelegate.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/web/WebView.h"
#include "shell/IRechargeView.h"
#include "shell/ServiceContacts.h"
#include "shell/views/PopupViewControllerDelegate.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class RechargeView : public platform::ui::ViewController,
                     public platform::ui::WebViewDelegate,
                     public PopupViewControllerDelegate,
                     public AutoLoginDelegate,
                     public IRechargeView {
public:
    static constexpr const char* kNibName = "RechargeView";
    static constexpr const char* kServicePhone = kCustomerServicePhone;

    static std::shared_ptr<RechargeView> initWithNibNameBundle(const std::string& nibName = kNibName);
    ~RechargeView() override;

    void loadView() override;
    void viewDidLoad() override;
    std::string className() const override { return "RechargeView"; }
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }

    // IRechargeView
    void setIsFromMenuView(bool fromMenu) override;
    void setIsFromRoom(bool fromRoom) override { m_isFromRoom = fromRoom; }
    void setCustomTitle(const std::string& title) override;
    void loadRechargeWeb(const std::string& url) override;

    // The address of `page` for the session's user (values escaped); the room's host is sent
    // only when the screen was opened from a room.
    std::string pageURL(const std::string& page) const;
    void rightBarButtonAction();
    void backAction();

    // The pairs of a result address from its first "nStatus" on; nullopt when a known key
    // comes without "=" and a value (the reading stops there).
    static std::optional<std::map<std::string, std::string>> readResult(const std::string& address);
    // The UTF-8 text of a Base64 "message"; empty when it is not that.
    static std::string decodeMessage(const std::string& base64);

    // Web view
    bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& webView,
                                                         const platform::http::Request& request,
                                                         platform::ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(platform::ui::WebView& webView) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const std::string& error) override;
    // Popup
    void leftButtonClick(const std::shared_ptr<platform::ui::Button>& button) override;
    void rightButtonClick(const std::shared_ptr<platform::ui::Button>& button) override;
    // Login with the account a payment made
    void autoLoginSuccess() override;
    void autoLoginFailed(int code) override;
    void doLoginResult(int code);

    const std::shared_ptr<platform::ui::WebView>& rechargeWeb() const { return m_rechargeWeb; }
    const std::string& rechargeOrVIP() const { return m_rechargeOrVIP; }
    const std::string& customTitle() const { return m_customTitle; }
    bool isRechargeSuccess() const { return m_isRechargeSuccess; }
    bool isFromMenuView() const { return m_isFromMenuView; }
    bool isFromRoom() const { return m_isFromRoom; }
    const std::string& myNewUserID() const { return m_myNewUserID; }
    const std::string& myNewUserPwd() const { return m_myNewUserPwd; }

private:
    std::shared_ptr<RechargeView> self();
    void replaceWebView();
    void buttonClick(const std::shared_ptr<platform::ui::Button>& button);
    void showPopup(const std::string& title, const std::string& message, const std::string& left,
                   const std::string& right);
    void closePopup();
    void setBackButton();
    void setMenuButton();
    void watchResult(const std::string& address);

    std::shared_ptr<platform::ui::WebView> m_rechargeWeb;
    std::string m_rechargeOrVIP;
    std::string m_customTitle;
    bool m_isRechargeSuccess = false;
    std::string m_myNewUserID, m_myNewUserPwd;
    bool m_isFromMenuView = false;
    bool m_isFromRoom = false;
};
