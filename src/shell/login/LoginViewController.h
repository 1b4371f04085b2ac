#pragma once
// The screen on which a user signs in: an account name and password, or a QQ or Sina Weibo
// sign-in that the service's OAuth pages turn into an account of its own. Every sign-in goes
// through automatic login; progress shows in the screen's indicator, refusals as toasts. The
// opener hears of success through LoginViewControllerDelegate. Pushed on a navigation stack
// or presented modally (isPresentModalViewController). Portrait only. Main thread.
//
// The account login and both OAuth logins start automatic login from a background queue
// (its first connection is made on the calling thread). Access and refresh tokens are
// logged masked.

#include "core/login/AutoLoginDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"
#include "platform/services/SinaWeibo.h"
#include "platform/services/TencentOAuth.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextFieldDelegate.h"
#include "shell/LoginViewControllerDelegate.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class LoginViewController : public platform::ui::ViewController,
                            public AutoLoginDelegate,
                            public platform::services::SinaWeiboDelegate,
                            public platform::services::SinaWeiboRequestDelegate,
                            public platform::services::TencentSessionDelegate,
                            public platform::ui::TextFieldDelegate {
public:
    static constexpr const char* kNibName = "LoginViewController";
    static constexpr const char* kSinaAuthPath = "OAuth/SinaAuthForPhone.aspx";
    static constexpr const char* kQQAuthPath = "OAuth/QQAuthForPhone.aspx";
    static constexpr const char* kQQAppId = "100537382";
    static constexpr const char* kSinaAppKey = "2437811605";
    static constexpr const char* kSinaAppSecret = "6c1a8d3f0b9e4f2a7d5c3b1e9f0a2d4c";
    static constexpr const char* kSinaRedirectURI = "http://www.corvina.cn/oauth/sina";
    // Account names of this many characters (UTF-16) or more are refused.
    static constexpr size_t kMaxAccountLength = 16;
    // The whole OAuth page exchange.
    static constexpr std::chrono::seconds kOAuthTimeout{5};

    static std::shared_ptr<LoginViewController> initWithNibNameBundle(const std::string& nibName = kNibName);
    LoginViewController();
    ~LoginViewController() override;

    std::shared_ptr<LoginViewControllerDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<LoginViewControllerDelegate>& d);
    bool isFromAccountView() const { return m_isFromAccountView; }
    void setIsFromAccountView(bool v) { m_isFromAccountView = v; }
    bool isPresentModalViewController() const { return m_isPresentModalViewController; }
    void setIsPresentModalViewController(bool v) { m_isPresentModalViewController = v; }

    // Actions.
    void login();
    void registe();
    void hideKeyBoard();
    void backAction();
    void QQSingleTap();
    void SINASingleTap();
    // The result of automatic login (0 success); main thread.
    void doLoginResult(int code);
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }

    // Controls.
    const std::shared_ptr<platform::ui::Label>& welCome() const { return m_welCome; }
    const std::shared_ptr<platform::ui::Button>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<platform::ui::TextField>& username() const { return m_username; }
    const std::shared_ptr<platform::ui::TextField>& password() const { return m_password; }
    const std::shared_ptr<platform::ui::Button>& loginButton() const { return m_loginButton; }
    const std::shared_ptr<platform::ui::Button>& registerButton() const { return m_registerButton; }
    const std::shared_ptr<platform::ui::ImageView>& QQImageView() const { return m_QQImageView; }
    const std::shared_ptr<platform::ui::ImageView>& SINAImageView() const { return m_SINAImageView; }
    const std::shared_ptr<platform::ui::Label>& textLable() const { return m_textLable; }
    const std::shared_ptr<platform::services::SinaWeibo>& sinaweibo() const { return m_sinaweibo; }
    const std::shared_ptr<platform::services::TencentOAuth>& tencentOAuth() const { return m_tencentOAuth; }
    const platform::Value& sinaUserInfo() const { return m_sinaUserInfo; }

    // View life cycle.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    std::string className() const override { return "LoginViewController"; }

    // AutoLoginDelegate.
    void autoLoginSuccess() override;
    void autoLoginFailed(int code) override;
    // SinaWeiboDelegate and its request delegate.
    void sinaweiboDidLogIn(platform::services::SinaWeibo& weibo) override;
    void sinaweiboLogInDidCancel(platform::services::SinaWeibo& weibo) override;
    void sinaweiboLogInDidFailWithError(platform::services::SinaWeibo& weibo, const std::string& error) override;
    void requestDidFinishLoadingWithResult(platform::services::SinaWeiboRequest& request,
                                           const platform::Value& result) override;
    void requestDidFailWithError(platform::services::SinaWeiboRequest& request, const std::string& error) override;
    // TencentSessionDelegate.
    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;
    void tencentDidLogout() override;
    void getUserInfoResponse(const platform::services::APIResponse& response) override;
    // TextFieldDelegate: Return moves from the account to the password, and logs in there.
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

private:
    void setUpFields();
    void connectButtons();
    void startWeibo();
    void offerTrialAccount();
    std::shared_ptr<LoginViewController> self();
    // Makes this screen the delegate of automatic login and starts it on a background queue.
    void startAutoLogin(std::optional<std::string> username, std::optional<std::string> password);
    // Requests an OAuth page; `logged` is the address with its token masked.
    void requestOAuthPage(const std::string& url, const std::string& logged, int kind);
    void oauthReply(const platform::http::JsonReply& reply, int kind);
    void registeSuccess();
    // Pops back to the screen below this one.
    void closePushed();

    std::shared_ptr<platform::ui::Label> m_welCome;
    std::shared_ptr<platform::ui::Button> m_cancelButton;
    std::shared_ptr<platform::ui::TextField> m_username;
    std::shared_ptr<platform::ui::TextField> m_password;
    std::shared_ptr<platform::ui::Button> m_loginButton;
    std::shared_ptr<platform::ui::Button> m_registerButton;
    std::shared_ptr<platform::ui::ImageView> m_QQImageView;
    std::shared_ptr<platform::ui::ImageView> m_SINAImageView;
    std::shared_ptr<platform::ui::Label> m_textLable;
    std::weak_ptr<LoginViewControllerDelegate> m_delegate;
    mutable std::mutex m_delegateMutex;
    std::shared_ptr<platform::services::SinaWeibo> m_sinaweibo;
    std::shared_ptr<platform::services::TencentOAuth> m_tencentOAuth;
    platform::Value m_sinaUserInfo;
    bool m_isFromAccountView = false;
    bool m_isPresentModalViewController = false;
    platform::http::CallPtr m_oauthCall;
};
