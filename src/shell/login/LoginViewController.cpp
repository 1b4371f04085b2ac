/*
 * Builds the login screen and turns three ways of signing in into one automatic login. The account
 * fields lead there directly; a Weibo or QQ tap first signs in with that service, reads the user's
 * profile and sends it to an OAuth page, whose JSON reply supplies the account and password. The
 * login runs on a worker, and its outcome comes back on the main thread in doLoginResult, which
 * clears the progress indicator and either shows the refusal or closes the screen. The controls
 * exist only after loadView, and the callbacks kept by controls and services hold the screen
 * weakly.
 */
#include "shell/login/LoginViewController.h"
#include "shell/login/LoginLook.h"

#include "core/login/AutoLogin.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/Utf16.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginResultDelivery.h"
#include "shell/login/RegisterViewController.h"

#include <fmt/format.h>

#include <algorithm>

using namespace platform::ui;
namespace services = platform::services;

namespace {

// The way an OAuth reply came about, carried from requestOAuthPage to oauthReply. It selects only
// the log label and the progress text; both replies are otherwise handled alike.
constexpr int kSinaLogin = 6;
constexpr int kQQLogin = 7;

// A token as the log shows it: never in clear.
std::string masked(std::string_view token) {
    // The last four characters are shown only from a length of 12, so at least eight stay hidden:
    // "abcdefghijkl" gives "****ijkl", while an 11-character token gives just "****".
    if (token.empty()) return "(none)";
    if (token.size() < 12) return "****";
    return "****" + std::string(token.substr(token.size() - 4));
}

std::string wallText(std::chrono::system_clock::time_point t) {
    // Whole seconds since the clock's epoch, with the fraction cut off: 1.9 seconds prints as 1.
    return fmt::format("{}", std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
}

// A value escaped for one query field (UTF-8), reserved characters included.
std::string escapedValue(std::string_view text) {
    // Without the reserved characters a nickname such as "a&b" would end its field at the "&" and
    // begin another; escaped, it travels as "a%26b".
    return platform::percentEscape(text, platform::kUrlReservedCharacters);
}

std::string oauthQuery(std::string_view openid, std::string_view token, std::string_view nickname,
                       std::string_view gender) {
    // The values go in exactly as given, so the nickname must arrive escaped, as it does from both
    // callers. The field list is the same for both services; the page's path tells them apart.
    return fmt::format("platid=01&openid={}&token={}&nickname={}&gender={}", openid, token, nickname, gender);
}

// The screen's colours: the program's blue on the light background.
const Color kPrimary = loginlook::primary();

using loginlook::Look;
using loginlook::textButton;

// A field with a white box and a grey border, its text clear of the border.
std::shared_ptr<TextField> boxedField(const Rect& frame, const std::string& placeholder) {
    auto field = TextField::make(frame);
    field->setPlaceholder(placeholder);
    loginlook::boxField(*field);
    return field;
}

}  // namespace

std::shared_ptr<LoginViewController> LoginViewController::initWithNibNameBundle(const std::string&) {
    // The nib name is ignored, since loadView builds the view in code. The screen has to be
    // created under a shared_ptr, because self() relies on shared_from_this.
    return std::make_shared<LoginViewController>();
}

LoginViewController::LoginViewController() = default;

LoginViewController::~LoginViewController() {
    // Undoes the registration made in startWeibo, which used this object's address as the observer
    // key. An OAuth exchange still pending has no screen left to answer, so it is cancelled too.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    if (m_oauthCall) m_oauthCall->cancel();
}

std::shared_ptr<LoginViewController> LoginViewController::self() {
    // Works only while a shared_ptr owns the screen, so it can't be used in the constructor or
    // destructor. That is why delegates and handlers are connected from loadView and viewDidLoad.
    return std::static_pointer_cast<LoginViewController>(shared_from_this());
}

std::shared_ptr<LoginViewControllerDelegate> LoginViewController::delegate() const {
    // The mutex keeps a read from meeting a concurrent setDelegate, which a plain weak_ptr doesn't
    // allow. The result is null once the opener is gone; otherwise the returned pointer keeps it
    // alive while the caller uses it.
    std::lock_guard lock(m_delegateMutex);
    return m_delegate.lock();
}

void LoginViewController::setDelegate(const std::shared_ptr<LoginViewControllerDelegate>& d) {
    std::lock_guard lock(m_delegateMutex);
    m_delegate = d;
}

// View ----------------------------------------------------------------------------------

void LoginViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    std::weak_ptr<LoginViewController> weak = self();
    // Wraps a member function as a control action. The screen owns its controls and they own their
    // actions, so a strong capture would form a cycle and the screen would never be freed.
    auto on = [weak](void (LoginViewController::*action)()) {
        return [weak, action](const auto&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };

    // A tap on the background closes the keyboard.
    auto background = std::make_shared<Control>(root->bounds());
    background->addAction(on(&LoginViewController::hideKeyBoard), ControlEvent::TouchUpInside);
    // Added before the other controls, so it lies beneath them and receives only the taps that
    // they don't cover.
    root->addSubview(background);

    // Its navigation controller (its bar hidden) lays it out from the screen's top, under the
    // status bar, which the screen gives the light style: the program's bar colour lies under
    // the status bar, the controls below it.
    root->addSubview(loginlook::statusBarBand(root->bounds().width()));
    // Frames are fixed for a width of 320 points: a control 280 wide at x = 20 leaves 20 on either
    // side. The cancel button gets its action later, in connectButtons.
    m_cancelButton = textButton({10, 30, 44, 30}, "取消", Look::Plain);
    m_cancelButton->beWayBack();
    m_welCome = Label::make({20, 70, 280, 30});
    m_welCome->setTextAlignment(TextAlignment::Center);
    m_welCome->setFont(Font::boldSystemFontOfSize(18));
    m_welCome->setTextColor(*Color::fromHexString("#333333"));
    m_username = boxedField({20, 120, 280, 40}, "请输入帐号");
    m_username->setReturnKeyType(ReturnKeyType::Next);
    m_password = boxedField({20, 170, 280, 40}, texts::kEnterPassword);
    m_password->setReturnKeyType(ReturnKeyType::Go);
    m_loginButton = textButton({20, 230, 280, 44}, "登录", Look::Filled);
    m_loginButton->addAction(on(&LoginViewController::login), ControlEvent::TouchUpInside);
    m_registerButton = textButton({20, 284, 280, 44}, "注册", Look::Outlined);
    m_registerButton->addAction(on(&LoginViewController::registe), ControlEvent::TouchUpInside);
    m_textLable = Label::make({20, 350, 280, 20});
    m_textLable->setText("使用合作网站帐号登录");
    m_textLable->setTextAlignment(TextAlignment::Center);
    // The two pictures sit evenly in the 320 points: this one spans 80 to 140 and the other 180 to
    // 240, leaving 80 at each edge. Their taps are attached in connectButtons.
    m_QQImageView = ImageView::make({80, 380, 60, 60});
    m_QQImageView->setImage(Image::imageNamed("login_qq.png"));
    m_SINAImageView = ImageView::make({180, 380, 60, 60});
    m_SINAImageView->setImage(Image::imageNamed("login_sina.png"));
    // The list names its element type because the controls are pointers to different classes, from
    // which no common type could be deduced.
    for (const std::shared_ptr<View>& v :
         std::initializer_list<std::shared_ptr<View>>{m_cancelButton, m_welCome, m_username, m_password, m_loginButton,
                                                      m_registerButton, m_textLable, m_QQImageView, m_SINAImageView})
        root->addSubview(v);
    setView(root);
}

void LoginViewController::viewDidLoad() {
    auto root = view();
    Rect frame = root->frame();
    // Moves the top down by 20 points and takes the same off the height, so the bottom edge stays
    // put: a frame of height 480 at y = 0 becomes 460 at y = 20.
    frame.origin.y += 20;
    frame.size.height -= 20;
    root->setFrame(frame);
    custom::SetSubViewExternNone(*this);
    setUpFields();
    if (auto navigation = navigationController()) navigation->navigationBar()->setTranslucent(false);
    root->setBackgroundColor(Color::fromHexString("#f4f5f7"));
    connectButtons();
    m_textLable->setTextColor(*Color::fromHexString("#818181"));
    // Review mode shows no third-party sign-in.
    if (UserStatus::getGlobalUserStatus()->isCheck()) {
        m_QQImageView->setHidden(true);
        m_SINAImageView->setHidden(true);
        m_textLable->setHidden(true);
    }
    // Runs in review mode as well; there the hidden picture simply offers no tap to start the
    // client.
    startWeibo();
    offerTrialAccount();
}

// The fields and texts.
void LoginViewController::setUpFields() {
    m_password->setSecureTextEntry(true);
    setTitle("登录");
    m_welCome->setText("欢迎来到Vemora");
    m_username->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_password->setClearButtonMode(TextField::ViewMode::WhileEditing);
    // As their delegate, the screen gets the Return key of both fields in textFieldShouldReturn.
    m_username->setDelegate(self());
    m_password->setDelegate(self());
}

// The cancel button and the two sign-in pictures.
void LoginViewController::connectButtons() {
    std::weak_ptr<LoginViewController> weak = self();
    m_cancelButton->addAction(
        [weak](const auto&) {
            if (auto screen = weak.lock()) screen->backAction();
        },
        ControlEvent::TouchUpInside);
    // Interaction is switched on so that the picture receives the taps its recognizer waits for;
    // the same holds for the Weibo picture below.
    m_QQImageView->setUserInteractionEnabled(true);
    m_QQImageView->addGestureRecognizer(TapGestureRecognizer::make([weak](const auto&) {
        if (auto screen = weak.lock()) screen->QQSingleTap();
    }));
    m_SINAImageView->setUserInteractionEnabled(true);
    m_SINAImageView->addGestureRecognizer(TapGestureRecognizer::make([weak](const auto&) {
        if (auto screen = weak.lock()) screen->SINASingleTap();
    }));
}

// The Weibo client (the screen's own until the application hands out its second client) and the
// registration screens' news.
void LoginViewController::startWeibo() {
    std::weak_ptr<LoginViewController> weak = self();
    // Created once per loaded view and kept for later taps; SINASingleTap does nothing without it.
    // The screen is its delegate, so the outcome of a sign-in arrives in the sinaweibo methods
    // below.
    m_sinaweibo = std::make_shared<services::SinaWeibo>(kSinaAppKey, kSinaAppSecret, kSinaRedirectURI);
    m_sinaweibo->setDelegate(std::static_pointer_cast<services::SinaWeiboDelegate>(self()));
    platform::NotificationCenter::defaultCenter().addObserver(notification::kRegisteSuccess, this,
                                                              [weak](const platform::Notification&) {
                                                                  // The news may be posted on another thread, so the
                                                                  // work moves to the main run loop. The weak pointer
                                                                  // is locked only there, which keeps the posting
                                                                  // thread from ever holding, and perhaps releasing,
                                                                  // the screen.
                                                                  platform::RunLoop::main().perform([weak] {
                                                                      if (auto screen = weak.lock())
                                                                          screen->registeSuccess();
                                                                  });
                                                              });
}

// A trial VIP account saved last is offered again.
void LoginViewController::offerTrialAccount() {
    PDataBase store;
    store.open();
    const auto last = store.getLastLoginUser();
    store.close();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "20001234" passes and "120005" does not. With no earlier login, or another kind of account,
    // the fields are left alone.
    if (last && last->loginName.rfind("2000", 0) == 0) {
        m_username->setText(last->loginName);
        m_password->setText(last->password);
    }
}

void LoginViewController::viewWillAppear(bool) {
    // Repeated at each appearance because the registration screen shows the bar again before it
    // pops back here. The ways out of a pushed login screen restore it for the screen below.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    Application::sharedApplication().setStatusBarStyle(1);
}

void LoginViewController::viewDidAppear(bool) { m_username->becomeFirstResponder(); }

bool LoginViewController::textFieldShouldReturn(TextField& field) {
    // Fields are told apart by address. Return in the password field closes the keyboard first and
    // then takes the same path as the login button, with all its checks.
    if (&field == m_username.get()) {
        m_password->becomeFirstResponder();
    } else if (&field == m_password.get()) {
        m_password->resignFirstResponder();
        login();
    }
    return true;
}

void LoginViewController::hideKeyBoard() {
    // The fields are null until loadView has run, so there is nothing to resign before that.
    if (!isViewLoaded()) return;
    m_username->resignFirstResponder();
    m_password->resignFirstResponder();
}

// Account login -------------------------------------------------------------------------

void LoginViewController::login() {
    platform::log("click button login...");
    // The checks run from the network to the input, and the first that fails shows its message and
    // ends the attempt before any indicator appears or work starts.
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    // Makes sure that the view, and with it the two fields read next, has been created, since this
    // public method may be called before the screen is shown.
    view();
    const std::string user = m_username->text();
    const std::string password = m_password->text();
    if (user.empty()) {
        Toast::showText("     ⊙﹏⊙ \n请输入账号");
        return;
    }
    if (password.empty()) {
        Toast::showText("     ⊙︿⊙ \n请输入密码");
        return;
    }
    // The limit itself is refused: 15 characters pass and 16 do not. Counting in UTF-16 rather
    // than bytes matters for Chinese names, where six characters take 18 bytes in UTF-8 but count
    // as 6.
    if (Utf16::length(user) >= kMaxAccountLength) {
        Toast::showText(texts::kWrongAccountOrPassword);
        return;
    }
    // The indicator stays up while the worker runs; doLoginResult takes it down for success and
    // refusal alike.
    custom::addProgressingViewWithMessage(*this, texts::kSigningIn);
    startAutoLogin(user, password);
}

void LoginViewController::startAutoLogin(std::optional<std::string> username, std::optional<std::string> password) {
    // An absent value stays distinct from an empty string on its way to the worker. The answer
    // comes back through autoLoginSuccess or autoLoginFailed.
    startLoginOnWorker(std::static_pointer_cast<AutoLoginDelegate>(self()), std::move(username), std::move(password));
}

// Success is passed on as code 0, so both outcomes share one path to doLoginResult on the main
// thread.
void LoginViewController::autoLoginSuccess() { deliverLoginResult(self(), 0); }

void LoginViewController::autoLoginFailed(int code) { deliverLoginResult(self(), code); }

void LoginViewController::doLoginResult(int code) {
    // Comes before the code is looked at, so that a refusal leaves the screen open and usable for
    // another try.
    custom::removeProgressingView(*this);
    if (code != 0) {
        showLoginRefusal(code);
        return;
    }
    // The tab's badge learns the signed-in user's unread offline messages, as after the hall's
    // own sign-in.
    hallscreen::postUnreadOfflineMessages(UserStatus::getGlobalUserStatus()->snapshot());
    auto navigation = navigationController();
    // viewWillAppear hid the bar; it is shown again for the screen that appears once this one
    // closes.
    if (navigation) navigation->setNavigationBarHidden(false);
    if (m_isPresentModalViewController) {
        dismissViewControllerAnimatedCompletion(true);
    } else {
        closePushed();
    }
    // The opener hears last, after closing has begun. The pointer locked in deliverLoginResult
    // keeps this screen alive through the call, even if closing dropped the navigation stack's
    // reference.
    if (auto d = delegate()) d->loginSuccess();
}

// Sina Weibo ----------------------------------------------------------------------------

void LoginViewController::SINASingleTap() {
    hideKeyBoard();
    if (!m_sinaweibo) return;
    // Logging out first makes each tap start from no session, so the user can choose another
    // account.
    m_sinaweibo->logOut();
    m_sinaweibo->logIn();
}

void LoginViewController::sinaweiboDidLogIn(services::SinaWeibo& weibo) {
    platform::logf("sinaweiboDidLogIn userID = {} accesstoken = {} expirationDate = {} refresh_token = {}",
                   weibo.userID(), masked(weibo.accessToken()), wallText(weibo.expirationDate()),
                   masked(weibo.refreshToken()));
    // The sign-in yields only an id and tokens; the nickname and gender for the OAuth page come
    // from this profile request. Either of its two outcomes, finished or failed, removes the
    // indicator shown below.
    weibo.requestWithURL("users/show.json", platform::Value::dictionary({{"uid", platform::Value(weibo.userID())}}),
                         "GET", std::static_pointer_cast<services::SinaWeiboRequestDelegate>(self()));
    custom::addProgressingViewWithMessage(*this, "登录中");
}

void LoginViewController::sinaweiboLogInDidCancel(services::SinaWeibo&) { platform::log("sinaweiboLogInDidCancel"); }

void LoginViewController::sinaweiboLogInDidFailWithError(services::SinaWeibo&, const std::string& error) {
    platform::logf("sinaweiboLogInDidFailWithError = {}", error);
}

void LoginViewController::requestDidFinishLoadingWithResult(services::SinaWeiboRequest& request,
                                                            const platform::Value& result) {
    custom::removeProgressingView(*this);
    const std::string_view suffix = "users/show.json";
    const std::string& url = request.url();
    // Only the profile request leads on to the OAuth page. The length is compared first because
    // the subtraction is unsigned: with a 10-character address, 10 - 15 would wrap to a huge
    // position and compare would throw.
    if (url.size() < suffix.size() || url.compare(url.size() - suffix.size(), suffix.size(), suffix) != 0) return;
    m_sinaUserInfo = result;
    platform::logf("_sinaUserInfo = {}", result.toJson());
    const std::string nickname = escapedValue(result["screen_name"].stringValue());
    const std::string gender = result["gender"].stringValue();
    const std::string page = ServiceRoots::oauthHost() + kSinaAuthPath + "?";
    // The empty alternative makes the conditional produce a new string, and the reference keeps
    // that temporary alive to the end of the function. The same goes for the uid below.
    const std::string& token = m_sinaweibo ? m_sinaweibo->accessToken() : std::string();
    const std::string& uid = m_sinaweibo ? m_sinaweibo->userID() : std::string();
    // The address is built twice: with the real token for the request, and with the masked one for
    // the log.
    requestOAuthPage(page + oauthQuery(uid, token, nickname, gender),
                     page + oauthQuery(uid, masked(token), nickname, gender), kSinaLogin);
}

void LoginViewController::requestDidFailWithError(services::SinaWeiboRequest& request, const std::string& error) {
    custom::removeProgressingView(*this);
    platform::logf("Weibo request {} failed: {}", request.path(), error);
}

// QQ ------------------------------------------------------------------------------------

void LoginViewController::QQSingleTap() {
    hideKeyBoard();
    auto me = std::static_pointer_cast<services::TencentSessionDelegate>(self());
    // Created at the first tap and reused afterwards. As with Weibo, logging out precedes the new
    // authorization.
    if (!m_tencentOAuth) m_tencentOAuth = std::make_shared<services::TencentOAuth>(kQQAppId, me);
    m_tencentOAuth->logout(me);
    m_tencentOAuth->authorize({"get_user_info", "get_simple_userinfo"}, false);
}

void LoginViewController::tencentDidLogin() {
    platform::log("登录完成");
    // The callback alone doesn't count as a sign-in: without an access token there is nothing to
    // ask for the profile with, so the attempt ends here.
    if (!m_tencentOAuth || m_tencentOAuth->accessToken().empty()) {
        platform::log("登录不成功 没有获取accesstoken");
        return;
    }
    platform::logf("tencentDidLogIn userID = {} accesstoken = {} localid = {}", m_tencentOAuth->openId(),
                   masked(m_tencentOAuth->accessToken()), m_tencentOAuth->appId());
    // A false result means that the request was not started, and the alert asks the user to
    // authorize again. Otherwise the profile arrives in getUserInfoResponse.
    if (!m_tencentOAuth->getUserInfo()) {
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "api调用失败", "可能授权已过期，请重新获取", nullptr, "OK")
            ->show();
    }
}

void LoginViewController::tencentDidNotLogin(bool cancelled) { platform::log(cancelled ? "用户取消登录" : "登录失败"); }

void LoginViewController::tencentDidNotNetWork() { platform::log("无网络连接，请设置网络"); }

void LoginViewController::tencentDidLogout() { platform::log("退出登录成功，请重新登录"); }

void LoginViewController::getUserInfoResponse(const services::APIResponse& response) {
    // A nonzero code shows the service's own message and goes no further. On success the profile
    // takes the same route as Weibo's, to the QQ page and under the openid.
    if (response.retCode != 0) {
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("操作失败", response.errorMsg,
                                                                                  nullptr, "我知道啦")
            ->show();
    } else if (m_tencentOAuth) {
        platform::logf("response = {}", response.jsonResponse.toJson());
        const std::string nickname = escapedValue(response.jsonResponse["nickname"].stringValue());
        const std::string gender = escapedValue(response.jsonResponse["gender"].stringValue());
        const std::string page = ServiceRoots::oauthHost() + kQQAuthPath + "?";
        const std::string& token = m_tencentOAuth->accessToken();
        const std::string& openId = m_tencentOAuth->openId();
        requestOAuthPage(page + oauthQuery(openId, token, nickname, gender),
                         page + oauthQuery(openId, masked(token), nickname, gender), kQQLogin);
    }
    platform::log("获取个人信息完成");
}

// OAuth pages ---------------------------------------------------------------------------

void LoginViewController::requestOAuthPage(const std::string& url, const std::string& logged, int kind) {
    platform::logf("{} = {}", kind == kSinaLogin ? "SINAURLStr" : "tencentURLStr", logged);
    // One exchange is kept at a time: a new tap replaces a request still under way, so that two
    // replies don't both start a login.
    if (m_oauthCall) m_oauthCall->cancel();
    platform::http::Request request;
    request.url = url;
    request.timeout = kOAuthTimeout;
    std::weak_ptr<LoginViewController> weak = self();
    // A failure is only logged; no indicator is up at this point, since oauthReply shows it once a
    // usable reply has come. The handler holds the screen weakly, so a late reply finds nothing to
    // act on after the screen is gone.
    m_oauthCall = platform::http::start(
        std::move(request), {.onFailure = [](const std::string& error) { platform::logf("Error message = {}", error); },
                             .digest = platform::http::readJson(
                                 [weak, kind](const platform::http::Response&, platform::http::JsonReply& reply) {
                                     if (auto screen = weak.lock()) screen->oauthReply(reply, kind);
                                 })});
}

void LoginViewController::oauthReply(const platform::http::JsonReply& reply, int kind) {
    const auto& json = reply.json;
    // Text that could not be parsed and JSON that is not a dictionary both end the sign-in here,
    // before the fields are read.
    if (!json) {
        platform::logf("parserError = {}", reply.error);
        return;
    }
    if (!json->isDictionary()) {
        platform::log("parser update JsonData failed...please check!");
        return;
    }
    const platform::Value& userid = (*json)["userid"];
    const platform::Value& pwd = (*json)["pwd"];
    custom::addProgressingViewWithMessage(*this, kind == kSinaLogin ? "登录中...6" : "登录中...7");
    // A null field is passed on as no value, not as an empty string: {"userid":"123","pwd":null}
    // starts the login with "123" and nullopt. From here the path is that of a typed account.
    startAutoLogin(userid.isNull() ? std::nullopt : std::optional(userid.stringValue()),
                   pwd.isNull() ? std::nullopt : std::optional(pwd.stringValue()));
}

// Other actions -------------------------------------------------------------------------

void LoginViewController::registe() {
    platform::log("registe...");
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    hideKeyBoard();
    // The registration screen can only be pushed, so a login screen without a navigation
    // controller just logs the tap.
    if (auto navigation = navigationController())
        navigation->pushViewControllerAnimated(RegisterViewController::make(), true);
    else
        platform::log("registe: the login screen has no navigation stack to push on");
}

void LoginViewController::registeSuccess() {
    // Unlike doLoginResult, this does one thing or the other: a modal screen dismisses itself,
    // while a pushed one leaves the stack as it is and tells its opener.
    if (m_isPresentModalViewController) {
        dismissViewControllerAnimatedCompletion(true);
    } else if (auto d = delegate()) {
        d->loginSuccess();
    }
}

void LoginViewController::backAction() {
    auto& application = Application::sharedApplication();
    // Leaving without signing in, so the delegate is not called. Only the pushed case has a
    // navigation bar to restore for the screen below.
    if (m_isPresentModalViewController) {
        application.setStatusBarStyle(1);
        dismissViewControllerAnimatedCompletion(true);
        return;
    }
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
    application.setStatusBarStyle(1);
    closePushed();
}

void LoginViewController::closePushed() {
    auto navigation = navigationController();
    if (!navigation) return;
    // Back to the screen below this one, whatever was pushed above it meanwhile.
    const auto& stack = navigation->viewControllers();
    const auto it = std::find(stack.begin(), stack.end(), shared_from_this());
    // Stops when this screen has left the stack or is its root, where it - 1 would lie before the
    // first element. With [hall, login, register] the search finds index 1 and the pop goes to
    // hall, removing both screens above it.
    if (it == stack.end() || it == stack.begin()) return;
    navigation->popToViewControllerAnimated(*(it - 1), true);
}
