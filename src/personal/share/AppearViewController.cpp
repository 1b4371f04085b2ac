/*
 * Runs a share panel in which the user types a text, picks one of four sites and sends it to Sina
 * Weibo, Tencent Weibo or WeChat. platButton records the choice in m_hasSelected, m_platType and,
 * for WeChat, m_scene, and starts a Weibo log-in when the stored flags call for one. The send
 * button leads through a short delay to sendWbContent, which checks the input and hands over to
 * the chosen site's sender. Weibo answers return through the delegate methods, which set the share
 * flag on the application delegate that the next repeat check reads.
 */
#include "personal/share/AppearViewController.h"

#include "core/session/ServiceRoots.h"
#include "core/util/Additions.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/http/Reachability.h"
#include "platform/services/WXApi.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/Utf16.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/ShellTexts.h"

#include <fmt/format.h>

#include <chrono>

using namespace platform::ui;
namespace services = platform::services;

namespace {

// These two paths serve both as request paths and as the URL endings by which the Sina answers are
// told apart.
constexpr const char* kSinaUpdate = "statuses/update.json";
constexpr const char* kSinaUploadUrl = "statuses/upload_url_text.json";
// Names the delayed send, so that a new tap can cancel the one still waiting.
constexpr const char* kSendTag = "sendWbContent";
constexpr auto kPictureTimeout = std::chrono::seconds(10);
constexpr double kButtonSize = 42;

void alert(const std::string& title, const std::string& message, const std::string& button) {
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(title, message, nullptr, button)->show();
}

void noPlatformAlert() { alert("", "请选择您所要分享到的平台!", "确定"); }

// The log-in flags are stored as the strings "YES" and "NO", not as booleans; platButton compares
// them as strings.
void setDefault(std::string_view key, const char* value) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObjectForKey(platform::Value(value), key);
    defaults.synchronize();
}

// The size test comes first because a suffix longer than the text would make the subtraction wrap
// around, and compare would throw for that position.
bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The flag lives on the application delegate, so it outlasts this panel. Without a delegate the
// call does nothing.
void setShareSucceeded(bool ok) {
    if (auto app = AppDelegate::shared()) app->setIsShareSuc(ok);
}

}  // namespace

std::shared_ptr<AppearViewController> AppearViewController::make() { return std::make_shared<AppearViewController>(); }

AppearViewController::~AppearViewController() {
    // The delayed send is registered under this address, so it is withdrawn before the address can
    // belong to another object. The raw pointer is used because shared_from_this no longer works
    // in a destructor.
    platform::RunLoop::main().cancelPerforms(this);
    if (m_pictureFetch) m_pictureFetch->cancel();
}

std::shared_ptr<AppearViewController> AppearViewController::self() {
    return std::static_pointer_cast<AppearViewController>(shared_from_this());
}

std::string AppearViewController::defaultPictureUrl() { return ServiceRoots::pictureHost() + kDefaultPicturePath; }

// Null, empty and whitespace-only texts all count as blank: " \n" is blank, " a" is not. Only
// ASCII whitespace is looked for, so a full-width space counts as content.
bool AppearViewController::isBlankString(const std::string* text) {
    if (!text) return true;
    return text->find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

void AppearViewController::loadView() {
    const Rect screen = Screen::mainScreen().bounds();
    auto root = View::make(screen);
    root->setBackgroundColor(Color::clearColor());
    auto container = View::make(screen);
    container->setBackgroundColor(Color::clearColor());
    // The dimming layer is a sibling behind the card, not its parent, so its alpha applies to the
    // layer alone.
    auto backdrop = View::make(screen);
    backdrop->setBackgroundColor(Color::blackColor());
    backdrop->setAlpha(0.5);
    container->addSubview(backdrop);

    m_contentView = View::make({10, 44, 300, 250});
    auto background = ImageView::make({0, 0, 300, 250});
    background->setImage(Image::imageNamed("shareBackGround"));
    m_contentView->addSubview(background);

    // Has to run before the loop below, which adds the views created here. The background image
    // was added first, so it lies beneath them.
    makeCardTexts();
    addSiteButtons();
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{m_closeButton, m_shareTheme, m_byteCount,
                                                                      m_shareView, m_shareTitle, m_sendBtn})
        m_contentView->addSubview(v);
    container->addSubview(m_contentView);
    root->addSubview(container);
    setView(root);
}

// The title, the count of what may still be typed, the text, and the send button.
void AppearViewController::makeCardTexts() {
    m_closeButton = Button::make({266, 4, 30, 30});
    m_closeButton->setImageForState(Image::imageNamed("voteclose"), ControlStates::Normal);
    m_closeButton->beWayBack();
    m_shareTheme = Label::make({12, 10, 150, 20});
    m_shareTheme->setText("说些什么吧");
    m_shareTheme->setFont(Font::boldSystemFontOfSize(15));
    m_byteCount = Label::make({150, 36, 138, 16});
    m_byteCount->setText(kDefaultCountText);
    m_byteCount->setFont(Font::systemFontOfSize(12));
    m_byteCount->setTextAlignment(TextAlignment::Right);
    m_shareView = TextView::make({12, 56, 276, 96});
    m_shareView->setText(kDefaultText);
    m_shareView->setFont(Font::systemFontOfSize(14));
    m_shareView->setBorderWidth(1);
    // Falls back to light grey should the colour text not parse.
    m_shareView->setBorderColor(Color::fromHexString("#c9d1db").value_or(Color::lightGrayColor()));
    m_shareTitle = Label::make({12, 162, 80, 20});
    m_shareTitle->setText("分享到:");
    m_shareTitle->setFont(Font::systemFontOfSize(14));
    m_sendBtn = Button::make({206, 158, 82, 28});
    m_sendBtn->setBackgroundImageForState(Image::imageNamed("shareBtn.png"), ControlStates::Normal);
}

// One button a site to share to, and the lock.
void AppearViewController::addSiteButtons() {
    // The order of the icons fixes the order of the buttons and their tags, and with them the site
    // each button stands for.
    static constexpr std::array<const char*, 5> kIcons = {"sns_icon_1.png", "sns_icon_2.png", "sns_icon_3.png",
                                                          "sns_icon_4.png", "unlock.png"};
    std::array<std::shared_ptr<Button>, 5> buttons;
    for (size_t i = 0; i < kIcons.size(); ++i) {
        // The buttons start 56 points apart at x = 12, 68, 124, 180 and 236. The last one ends at
        // 278, inside the card's width of 300.
        buttons[i] = Button::make({12 + static_cast<double>(i) * 56, 196, kButtonSize, kButtonSize});
        buttons[i]->setImageForState(Image::imageNamed(kIcons[i]), ControlStates::Normal);
        // Tags run from 1 to 5, and platButton tells the buttons apart by them: 1 to 4 are sites,
        // 5 is the lock.
        buttons[i]->setTag(static_cast<int>(i) + 1);
        m_contentView->addSubview(buttons[i]);
    }
    m_sinaBtn = buttons[0];
    m_tenBtn = buttons[1];
    m_weiBtn = buttons[2];
    m_weFriBtn = buttons[3];
    m_unLockBtn = buttons[4];
    // The group in which only one button may be outlined; the lock is left out because it is not a
    // choice of site.
    m_btnArray = {m_sinaBtn, m_tenBtn, m_weiBtn, m_weFriBtn};
}

void AppearViewController::viewDidLoad() {
    auto me = self();
    // The panel owns these views and they own their actions, so a strong capture would keep the
    // panel alive through its own buttons.
    std::weak_ptr<AppearViewController> weak = me;
    m_shareView->setDelegate(me);
    m_closeButton->addAction(
        [weak](const auto&) {
            if (auto s = weak.lock()) s->dismissGui();
        },
        ControlEvent::TouchUpInside);
    m_sendBtn->addAction(
        [weak](const std::shared_ptr<Control>& sender) {
            if (auto s = weak.lock()) s->defendContinueClicked(std::dynamic_pointer_cast<Button>(sender));
        },
        ControlEvent::TouchUpInside);
    for (const auto& button : {m_sinaBtn, m_tenBtn, m_weiBtn, m_weFriBtn, m_unLockBtn}) {
        button->addAction(
            [weak](const std::shared_ptr<Control>& sender) {
                if (auto s = weak.lock()) s->platButton(std::dynamic_pointer_cast<Button>(sender));
            },
            ControlEvent::TouchUpInside);
    }
    view()->addGestureRecognizer(TapGestureRecognizer::make([weak](const auto&) {
        if (auto s = weak.lock()) s->endEditing();
    }));

    // Either client may be null, so the methods that use them test for it first.
    m_teXunWb = tenXunWeiBo();
    m_sina = sinaWeibo();
    m_bType = {};
    m_hasSelected = false;
    m_zeroFlag = false;
}

// More than a getter: it also makes this panel the client's delegate, which is how log-in results
// arrive here. The Tencent client gets its delegate with each log-in and request instead.
std::shared_ptr<services::SinaWeibo> AppearViewController::sinaWeibo() {
    auto app = AppDelegate::shared();
    if (!app || !app->sinaweib()) return nullptr;
    app->sinaweib()->setDelegate(std::static_pointer_cast<services::SinaWeiboDelegate>(self()));
    return app->sinaweib();
}

std::shared_ptr<services::TencentWeibo> AppearViewController::tenXunWeiBo() {
    auto app = AppDelegate::shared();
    return app ? app->tenXWb() : nullptr;
}

void AppearViewController::endEditing() {
    if (m_shareView) m_shareView->resignFirstResponder();
}

// Shows the alert itself, so a caller only has to return when this is false.
bool AppearViewController::reachable() {
    if (platform::Reachability::shared().connected()) return true;
    alert(texts::kKindReminder, "您当前的网络不可用！", "我知道了");
    return false;
}

void AppearViewController::dismissGui() {
    // Asking for the view makes sure that loadView has run; before that the text view and the
    // count label are null.
    view();
    m_shareView->setText(kDefaultText);
    m_byteCount->setText(kDefaultCountText);
    // Takes the panel off the screen and resets its text, but leaves the chosen site and its
    // outline as they were.
    view()->removeFromSuperview();
}

void AppearViewController::selectButton(const std::shared_ptr<Button>& button, int tag) {
    // m_bType counts taps in a row on the same button; a tap on another button starts the count
    // again.
    if (m_bType.type != tag) m_bType = {};
    // The outline itself is the record of the choice: a tap on an outlined button takes the choice
    // back.
    const bool selected = button->borderWidth() > 0;
    if (selected) {
        button->setBorderWidth(0);
        m_hasSelected = false;
    } else {
        // Clears every outline first, so that at most one site is marked.
        for (const auto& other : m_btnArray) other->setBorderWidth(0);
        button->setBorderWidth(3);
        button->setBorderColor(Color(0, 0, 1, 1));
        m_hasSelected = true;
    }
    m_bType.type = tag;
    ++m_bType.tag;
    // Set even when the tap has just taken the choice back, so m_hasSelected, not m_platType,
    // tells whether a site is chosen.
    m_platType = tag;
}

void AppearViewController::platButton(const std::shared_ptr<Button>& sender) {
    if (!sender) return;
    if (!reachable()) return;
    endEditing();
    const int tag = sender->tag();
    // Comes before the switch because the cases below test m_hasSelected as it stands after this
    // tap. A tap that takes the choice back therefore starts no log-in.
    if (tag >= 1 && tag <= 4) selectButton(sender, tag);
    // Tags other than 1 read the Tencent flag, but only the Weibo cases use the value.
    const platform::Value cancelled =
        platform::UserDefaults::standard().objectForKey(tag == 1 ? settings::kCancelSina : settings::kCancelTen);
    switch (tag) {
        case kPlatSinaWeibo:
            if (!m_sina) break;
            // "YES" is left by a cancelled log-in or a log-out and leads to a fresh log-in with
            // the old data removed. No value means nothing was recorded yet, and then a log-in
            // starts only if the client is not authorised. "NO", written after a log-in, starts
            // none.
            if (cancelled.isString() && cancelled.string() == "YES" && m_hasSelected) {
                m_sina->removeAuthData();
                m_sina->logIn();
            } else if (cancelled.isNull() && !m_sina->isAuthValid() && m_hasSelected) {
                m_sina->logIn();
            }
            break;
        case kPlatTencentWeibo:
            // Unlike the Sina case, a missing flag is enough to start a log-in here; the client's
            // own authorisation is not asked.
            if ((cancelled.isNull() || (cancelled.isString() && cancelled.string() == "YES")) && m_hasSelected)
                tecentLogin();
            break;
        // The WeChat cases only note the scene, which sendWbContent later compares with the chosen
        // platform.
        case kPlatWeChatSession: m_scene = services::SendMessageToWXReq::WXSceneSession; break;
        case kPlatWeChatTimeline: m_scene = services::SendMessageToWXReq::WXSceneTimeline; break;
        case kUnbindTag:
            if (auto list = ScreenRegistry::makeViewController("AuthorViewController"))
                presentViewControllerAnimatedCompletion(list, true);
            break;
        default: break;
    }
}

// Each tap cancels the waiting send and starts the delay again, so several quick taps lead to one
// send, kSendDelay seconds after the last of them.
void AppearViewController::defendContinueClicked(const std::shared_ptr<Button>& sender) {
    auto& loop = platform::RunLoop::main();
    loop.cancelPerforms(this, kSendTag);
    std::weak_ptr<AppearViewController> weak = self();
    // The button may be gone when the delay ends; sendWbContent then gets null, which does no harm
    // because it does not use its argument.
    std::weak_ptr<Button> weakSender = sender;
    loop.performAfter(
        platform::secondsToNanos(kSendDelay),
        [weak, weakSender] {
            if (auto s = weak.lock()) s->sendWbContent(weakSender.lock());
        },
        this, kSendTag);
}

void AppearViewController::tecentLogin() {
    if (!m_teXunWb) return;
    // Drops the present authorisation first, so the log-in starts afresh.
    m_teXunWb->cancelAuth();
    m_teXunWb->loginWithDelegate(std::static_pointer_cast<services::TencentWeiboDelegate>(self()));
}

// The arguments may be the members themselves, as in sendWbContent, where the assignments leave
// them unchanged.
void AppearViewController::setSendContentUrlPlat(const std::string& content, const std::string& url, int plat) {
    m_wbContent = content;
    m_imagUrl = url;
    m_platType = plat;
}

// Checks in turn the network, the choice of site, the text and a repeat of the last share. Each
// failed check shows an alert and ends the call before anything is sent.
void AppearViewController::sendWbContent(const std::shared_ptr<Button>&) {
    view();
    if (!reachable()) return;
    endEditing();
    if (!m_hasSelected) {
        noPlatformAlert();
        m_platType = kPlatNone;
        return;
    }
    const std::string text = m_shareView->text();
    if (isBlankString(&text)) {
        alert("提示", "请您正确填写分享内容！", "确定");
        return;
    }
    const bool weibo = m_platType == kPlatSinaWeibo || m_platType == kPlatTencentWeibo;
    // Only the Weibo sites get the link inside the text: "hi" becomes "hi" followed directly by
    // the URL. For WeChat it travels in a field of its own.
    m_wbContent = !m_appearUrl.empty() && weibo ? text + m_appearUrl : text;
    // Without a link the default picture replaces any picture set earlier; with a link m_imagUrl
    // is kept.
    if (m_appearUrl.empty()) m_imagUrl = defaultPictureUrl();

    auto app = AppDelegate::shared();
    // A share is a repeat only if the text and the site are the same and the last share was
    // reported as successful. After a failure the same text may be sent again.
    if (m_lastContent == m_wbContent && m_lastPlatType == m_platType && app && app->isShareSuc()) {
        alert(texts::kKindReminder, "对不起，您输入的内容重复!", "确定");
        return;
    }
    m_lastContent = m_wbContent;
    m_lastPlatType = m_platType;
    // Cleared before sending, so the flag stays false until an answer reports success.
    setShareSucceeded(false);
    setSendContentUrlPlat(m_wbContent, m_imagUrl, m_platType);

    switch (m_platType) {
        case kPlatSinaWeibo: sendSina(); break;
        case kPlatTencentWeibo:
            // Without a valid authorisation only the log-in starts. Nothing is sent after it, so
            // the user has to tap send again.
            if (m_teXunWb && m_teXunWb->isAuthValid())
                sendTenXunWb();
            else if (m_hasSelected)
                tecentLogin();
            break;
        case kPlatWeChatSession:
        case kPlatWeChatTimeline: {
            if (!services::WXApi::isWXAppInstalled()) {
                alert("", "您尚未安装微信!", "我知道了");
                return;
            }
            const int wanted = m_platType == kPlatWeChatSession ? services::SendMessageToWXReq::WXSceneSession
                                                                : services::SendMessageToWXReq::WXSceneTimeline;
            // m_scene comes from the last WeChat button tapped; if it does not match the platform,
            // nothing is sent.
            if (m_scene == wanted) sendLinkContent();
            break;
        }
        default: noPlatformAlert(); break;
    }
}

void AppearViewController::sendSina() {
    if (!m_sina) return;
    auto delegate = std::static_pointer_cast<services::SinaWeiboRequestDelegate>(self());
    const bool authorised = m_sina->isAuthValid();
    // The plain text request is used only when authorised and without a picture address; the
    // remaining cases take the upload path below.
    if (authorised && m_imagUrl.empty()) {
        m_sina->requestWithURL(kSinaUpdate, platform::Value::dictionary({{"status", platform::Value(m_wbContent)}}),
                               "POST", delegate);
        return;
    }
    // Not authorised: the log-in starts and the request goes out at once.
    if (!authorised) m_sina->logIn();
    // Passes the picture's address instead of its bytes, so this path needs no fetchPicture.
    m_sina->requestWithURL(
        kSinaUploadUrl,
        platform::Value::dictionary({{"status", platform::Value(m_wbContent)}, {"url", platform::Value(m_imagUrl)}}),
        "POST", delegate);
}

// Hands `send` the picture's bytes, or an empty string when there is no address or the fetch
// fails, so a share goes on without its picture. With no address `send` runs before this method
// returns. If the panel is gone when the answer comes, `send` is not called.
void AppearViewController::fetchPicture(std::function<void(std::string)> send) {
    // Only one fetch is kept at a time; a new share replaces the one still running.
    if (m_pictureFetch) m_pictureFetch->cancel();
    m_pictureFetch.reset();
    if (m_imagUrl.empty()) {
        send({});
        return;
    }
    auto request = platform::http::get(m_imagUrl);
    request.timeout = kPictureTimeout;
    std::weak_ptr<AppearViewController> weak = self();
    // Both callbacks need the same function, so they share one copy of it.
    auto shared = std::make_shared<std::function<void(std::string)>>(std::move(send));
    platform::http::Callbacks callbacks;
    callbacks.onFailure = [weak, shared](const std::string& error) {
        auto s = weak.lock();
        if (!s) return;
        platform::logf("AppearViewController: share picture not fetched: {}", error);
        // Released before `send` runs, so that a new fetch started from there would not have its
        // handle cleared afterwards.
        s->m_pictureFetch.reset();
        (*shared)({});
    };
    callbacks.onFinish = [weak, shared](const platform::http::Response& response, const std::string& body) {
        auto s = weak.lock();
        if (!s) return;
        s->m_pictureFetch.reset();
        // Needs a 2xx status and a body: a 404 page is not taken for a picture, and neither is an
        // empty 204 answer.
        const bool ok = response.status >= 200 && response.status < 300 && !body.empty();
        if (!ok) platform::logf("AppearViewController: share picture not fetched: status {}", response.status);
        (*shared)(ok ? body : std::string());
    };
    m_pictureFetch = platform::http::start(std::move(request), std::move(callbacks));
}

void AppearViewController::sendTenXunWb() {
    std::weak_ptr<AppearViewController> weak = self();
    // Copied because m_wbContent may change while the picture is being fetched.
    const std::string content = m_wbContent;
    fetchPicture([weak, content](std::string picture) {
        auto s = weak.lock();
        if (!s || !s->m_teXunWb) return;
        auto delegate = std::static_pointer_cast<services::TencentWeiboDelegate>(s);
        // The picture's bytes go to "t/add_pic"; with no bytes the text alone goes to "t/add".
        if (!picture.empty()) {
            s->m_teXunWb->requestWithParams(platform::Value::dictionary({{"format", platform::Value("json")},
                                                                         {"content", platform::Value(content)},
                                                                         {"pic", platform::Value::bytes(picture)}}),
                                            "t/add_pic", "POST", delegate);
        } else {
            s->m_teXunWb->requestWithParams(platform::Value::dictionary({{"format", platform::Value("json")},
                                                                         {"content", platform::Value(content)}}),
                                            "t/add", "POST", delegate);
        }
    });
}

void AppearViewController::sendLinkContent() {
    services::SendMessageToWXReq req;
    req.bText = false;
    req.scene = m_scene;
    // Uses the fixed product name when there is no localized display name.
    req.message.title = Additions::localizedString("CFBundleDisplayName").value_or(kProductName) + "分享:";
    // Taken from the text view before the fetch starts, so later typing does not alter this share.
    req.message.description = m_shareView->text();
    req.message.webpageUrl = m_appearUrl;
    std::weak_ptr<AppearViewController> weak = self();
    // The request is captured by value and the lambda is mutable, because the thumbnail is filled
    // into that copy once the fetch ends.
    fetchPicture([weak, req](std::string picture) mutable {
        if (!weak.lock()) return;
        req.message.thumbData = std::move(picture);
        if (!services::WXApi::sendReq(req)) alert(texts::kKindReminder, "发送请求失败！", "确定");
    });
}

void AppearViewController::textViewDidBeginEditing(TextView&) {
    platform::NotificationCenter::defaultCenter().post(Keyboard::WillHideNotification);
}

bool AppearViewController::textViewShouldChangeTextInRangeReplacementText(TextView& view, Range range,
                                                                          const std::string& text) {
    // Works out the text as it would be after the change. A range that cannot be applied gives no
    // result, and the change is refused.
    const auto changed = Utf16::replace(view.text(), range, text);
    if (!changed) return false;
    // Counted in UTF-16 units, so a character outside the basic plane, such as most emoji, costs
    // two. The cast to a signed type lets an overlong text give a negative number: three units too
    // many give -3. Exactly 0 is still accepted.
    const long remaining = kMaxLength - static_cast<long>(Utf16::length(*changed));
    if (remaining >= 0) {
        m_byteCount->setText("剩余:" + std::to_string(remaining) + "个字");
        m_zeroFlag = false;
        return true;
    }
    // Warns once when the limit is hit and then stays quiet while further input is refused; the
    // next accepted change arms the warning again.
    if (!m_zeroFlag) {
        alert("", "对不起,您输入的字数已达到上限!", "确定");
        m_zeroFlag = true;
    }
    return false;
}

void AppearViewController::storeAuthData() {
    // The client is the application delegate's even before the panel was first shown (a log-in
    // from the authorisation list reaches the panel as the client's delegate).
    auto sina = m_sina;
    if (!sina) {
        auto app = AppDelegate::shared();
        sina = app ? app->sinaweib() : nullptr;
    }
    if (!sina) return;
    auto& defaults = platform::UserDefaults::standard();
    // These key names differ from the ones sinaweiboDidLogOut reads, because that method works on
    // another entry, kBindingSinaWeiboAuthData.
    defaults.setObjectForKey(platform::Value::dictionary({{"AccTokenKey", platform::Value(sina->accessToken())},
                                                          {"ExpirationKey", platform::Value(sina->expirationDate())},
                                                          {"UserKey", platform::Value(sina->userID())},
                                                          {"refreshToken", platform::Value(sina->refreshToken())}}),
                             settings::kSinaWeiboAuthData);
    defaults.synchronize();
}

void AppearViewController::sinaweiboDidLogIn(services::SinaWeibo&) {
    storeAuthData();
    // With "NO" stored, the next tap on the Sina button starts no log-in.
    setDefault(settings::kCancelSina, "NO");
}

void AppearViewController::sinaweiboLogInDidCancel(services::SinaWeibo&) { setDefault(settings::kCancelSina, "YES"); }

void AppearViewController::sinaweiboDidLogOut(services::SinaWeibo& weibo) {
    const platform::Value saved = platform::UserDefaults::standard().objectForKey(settings::kBindingSinaWeiboAuthData);
    // The saved account is put back into the client only if all three keys are there; otherwise
    // the client is left as it is. The flag becomes "YES" in both cases, so choosing Sina again
    // leads to a log-in.
    if (saved.isDictionary() && saved.contains("AccessTokenKey") && saved.contains("ExpirationDateKey") &&
        saved.contains("UserIDKey")) {
        weibo.setAccessToken(saved["AccessTokenKey"].stringValue());
        if (auto date = saved["ExpirationDateKey"].dateValue()) weibo.setExpirationDate(*date);
        weibo.setUserID(saved["UserIDKey"].stringValue());
    }
    setDefault(settings::kCancelSina, "YES");
}

void AppearViewController::requestDidFinishLoadingWithResult(services::SinaWeiboRequest& request,
                                                             const platform::Value&) {
    // The request is recognised by the end of its URL. An answer to any other request returns
    // early, without an alert and without touching the share flag.
    if (endsWith(request.url(), kSinaUpdate))
        alert("提示", "发送微博成功！", "确定");
    else if (endsWith(request.url(), kSinaUploadUrl))
        alert("提示", "发送新浪微博成功！", "确定");
    else
        return;
    setShareSucceeded(true);
}

void AppearViewController::requestDidFailWithError(services::SinaWeiboRequest& request, const std::string& error) {
    platform::logf("AppearViewController: Sina Weibo request failed: {}", error);
    if (endsWith(request.url(), kSinaUpdate))
        alert("提示", "发送微博失败！", "确定");
    else if (endsWith(request.url(), kSinaUploadUrl))
        alert("提示", "发送微博成图片失败！", "确定");
    else
        return;
    // Keeps the repeat check from refusing another try with the same text.
    setShareSucceeded(false);
}

void AppearViewController::tencentWeiboDidAuthorize(services::TencentWeibo& weibo) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObjectForKey(
        platform::Value::dictionary({{"TAccokenKey", platform::Value(weibo.accessToken())},
                                     {"TExpirationKey", platform::Value(fmt::format("{:f}", weibo.expireTime()))},
                                     {"TUserKey", platform::Value(weibo.openId())}}),
        settings::kTWeiboAuthData);
    defaults.synchronize();
    setDefault(settings::kCancelTen, "NO");
}

void AppearViewController::tencentWeiboAuthorizeDidCancel(services::TencentWeibo& weibo) {
    // Empties both the client and the stored entry, so no part of an earlier authorisation stays
    // behind after a cancel.
    weibo.setAccessToken("");
    weibo.setOpenId("");
    weibo.setExpireTime(0);
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObjectForKey(platform::Value::dictionary(), settings::kTWeiboAuthData);
    defaults.synchronize();
    setDefault(settings::kCancelTen, "YES");
}

void AppearViewController::tencentWeiboDidRefreshAuthorize(services::TencentWeibo&) {
    setDefault(settings::kCancelTen, "NO");
}

void AppearViewController::tencentWeiboRefreshAuthorizeDidFail(services::TencentWeibo&, const std::string& error) {
    platform::logf("AppearViewController: Tencent Weibo refresh failed: {}", error);
    // A failed refresh is treated like a cancelled log-in: choosing Tencent again leads to
    // tecentLogin.
    setDefault(settings::kCancelTen, "YES");
}

void AppearViewController::tencentWeiboAuthorizeDidFailWithError(services::TencentWeibo&, const std::string& error) {
    platform::logf("AppearViewController: Tencent Weibo authorisation failed: {}", error);
    setDefault(settings::kCancelTen, "YES");
}

void AppearViewController::tencentWeiboRequestDidReceiveRawData(services::TencentWeibo&, const std::string& data) {
    const auto reply = platform::Value::fromJson(data);
    // Counts as success only if the reply is a JSON object whose "msg" is the string "ok". Text
    // that does not parse, another shape or another message is a failure. The parse result is
    // tested first because it may be empty.
    const bool ok = reply && reply->isDictionary() && (*reply)["msg"].isString() && (*reply)["msg"].string() == "ok";
    setShareSucceeded(ok);
    alert("提示", ok ? "发表腾讯微博成功!" : "发表腾讯微博失败!", "确定");
}

void AppearViewController::tencentWeiboRequestDidFailWithError(services::TencentWeibo&, const std::string& error) {
    // The share flag needs no change here: sendWbContent cleared it before the request went out.
    platform::logf("AppearViewController: Tencent Weibo request failed: {}", error);
}
