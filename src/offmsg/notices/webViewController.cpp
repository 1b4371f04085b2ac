/*
 * Shows one web page under a spinner and starts the load only on request. init builds the web
 * view, its delegate and the spinner, viewDidLoad puts them on screen and begins listening for the
 * notification, and loadWeb uses up the stored address. Showing the screen therefore loads nothing
 * by itself.
 */
#include "offmsg/notices/webViewController.h"

#include "offmsg/OffMsgNotifications.h"
#include "offmsg/OffMsgTexts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/Http.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/views/Screen.h"
#include "shell/common/ViewControllerCustom.h"

using namespace platform::ui;

// The web view's progress: the spinner turns while a page loads; a failure is shown.
class webViewController::Loading : public WebViewDelegate {
public:
    // The screen owns this delegate through m_loading, so a strong pointer back would make a cycle
    // that frees neither.
    explicit Loading(std::weak_ptr<webViewController> screen) : m_screen(std::move(screen)) {}
    void webViewDidStartLoad(WebView&) override {
        if (auto s = m_screen.lock()) s->m_indicator->startAnimating();
    }
    void webViewDidFinishLoad(WebView&) override {
        if (auto s = m_screen.lock()) s->m_indicator->stopAnimating();
    }
    void webViewDidFailLoadWithError(WebView&, const std::string& error) override {
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("", error, nullptr, "确定")->show();
    }

private:
    std::weak_ptr<webViewController> m_screen;
};

webViewController::webViewController() { setHidesBottomBarWhenPushed(true); }

// The observer's handler captures a plain this, so it has to be gone before the screen is.
webViewController::~webViewController() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

std::shared_ptr<webViewController> webViewController::init(const std::string& url) {
    auto screen = std::make_shared<webViewController>();
    screen->m_loadUrl = url;
    const Size size = Screen::mainScreen().bounds().size;
    screen->m_webView = WebView::make({{0, 0}, size});
    screen->m_webView->setScalesPageToFit(true);
    // The weak link needs a screen already owned by a shared_ptr, which is why this is done here
    // and not in the constructor.
    screen->m_loading = std::make_shared<Loading>(screen);
    screen->m_webView->setDelegate(screen->m_loading);
    screen->m_indicator = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorView::Style::Gray);
    // Centres the 50-point spinner: on a screen 320 points wide, x is (320 - 50) / 2 = 135.
    screen->m_indicator->setFrame({{(size.width - 50) / 2, (size.height - 50) / 2}, {50, 50}});
    return screen;
}

void webViewController::viewDidLoad() {
    custom::customTitle(*this, texts::kAwardNotices);
    std::weak_ptr<ViewController> weak = shared_from_this();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", shared_from_this(), [weak](const auto&) {
            if (auto self = weak.lock()) custom::backAction(*self);
        }));
    if (m_webView) view()->addSubview(m_webView);
    // Added after the web view so that the spinner lies above the page.
    if (m_indicator) view()->addSubview(m_indicator);
    platform::NotificationCenter::defaultCenter().addObserver(notification::kLoadWeb, this,
                                                              [this](const platform::Notification&) {
                                                                  // A post from another thread is ignored, not passed
                                                                  // on to the main thread; the address then stays
                                                                  // pending.
                                                                  if (platform::RunLoop::isMainThread()) loadWeb();
                                                              });
}

void webViewController::loadWeb() {
    if (m_loadUrl.empty() || !m_webView) return;
    // The address is taken out before the request starts, so a second call finds nothing to load
    // until setLoadUrl gives a new one. A moved-from string has no guaranteed content, hence the
    // clear.
    const std::string url = std::move(m_loadUrl);
    m_loadUrl.clear();
    m_webView->loadRequest(platform::http::get(url));
}
