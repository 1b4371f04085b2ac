/*
 * Shows a web page inside a navigation screen and keeps the bar title and the progress indicator
 * in step with the page's load. The web view is made on first use, and this screen is its
 * delegate, so a load started by loadInterWeb comes back through the start, finish and fail
 * callbacks below. The indicator is not kept in a field: it is found in the view by its tag, which
 * is how the callbacks and the buttons share it. The button actions and the delayed work hold the
 * screen weakly and do nothing once it is gone.
 */
#include "core/web/InterWebView.h"

#include "core/CoreTexts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/MobClick.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/View.h"

#include <chrono>
#include <exception>

using namespace platform::ui;

std::shared_ptr<InterWebView> InterWebView::initWithNibNameBundle(const std::string& nibName) {
    auto screen = std::make_shared<InterWebView>();
    screen->m_nibName = nibName;
    return screen;
}

std::shared_ptr<WebView> InterWebView::webView() {
    // The order matters: loading the view can run viewDidLoad, which calls this method again and
    // fills m_webView. Testing the field before the view is loaded could therefore make a second
    // web view.
    auto root = view();  // loads the view first, which makes the web view
    if (!m_webView) {
        m_webView = WebView::make(root->bounds());
        root->addSubview(m_webView);
        m_webView->setDelegate(std::static_pointer_cast<InterWebView>(shared_from_this()));
        m_webView->setDataDetectorTypes(0);
    }
    return m_webView;
}

void InterWebView::viewDidLoad() {
    webView();
    navigationItem().setTitle("");
    // The buttons belong to the screen's own navigation item, so an action holding the screen
    // strongly would keep both alive for good.
    std::weak_ptr<InterWebView> weak = std::static_pointer_cast<InterWebView>(shared_from_this());
    // The bar buttons with the shell's look, built here since the shell's helpers sit above.
    auto back = Button::make({0, 0, 44, 44});
    back->setBackgroundImageForState(Image::imageNamed("back.png"), ControlStates::Normal);
    back->addAction(
        [weak](const auto&) {
            if (auto screen = weak.lock()) screen->backAction();
        },
        ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItem(BarButtonItem::initWithCustomView(back));
    auto close = Button::make({0, 0, 49, 30});
    close->setTitleForState("关闭", ControlStates::Normal);
    close->titleLabel()->setFont(Font::systemFontOfSize(13));
    close->setTitleColorForState(Color::whiteColor(), ControlStates::Normal);
    close->addAction(
        [weak](const auto&) {
            if (auto screen = weak.lock()) screen->rightBtnAction();
        },
        ControlEvent::TouchUpInside);
    navigationItem().setRightBarButtonItem(BarButtonItem::initWithCustomView(close));
}

void InterWebView::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The page's title is the bar's own title, not a title label of the screens' look.
    if (auto navigation = navigationController()) navigation->navigationBar()->setTitleColor(Color::whiteColor());
}

std::shared_ptr<InterWebView> InterWebView::presentedPage(const std::string& url) {
    auto web = initWithNibNameBundle(kNibName);
    web->setIsWebBack(true);
    web->setIsPresent(true);
    std::weak_ptr<InterWebView> weakWeb = web;
    // The caller must keep the returned screen: the timer holds it weakly, and if it is released
    // within the 300 ms nothing is loaded.
    platform::RunLoop::main().performAfter(std::chrono::milliseconds(300), [weakWeb, url] {
        if (auto screen = weakWeb.lock()) screen->loadInterWeb(url);
    });
    return web;
}

void InterWebView::loadInterWeb(const std::string& url) {
    try {
        platform::services::MobClick::eventLabel("Inter_webopen", "IOS打开内嵌Web页面");
        platform::http::Request request;
        request.url = url;
        // Going through webView() rather than the field lets a page be loaded before the screen
        // was ever shown, since the call builds the view.
        webView()->loadRequest(request);
    } catch (const std::exception& e) {
        platform::logf("loadInterWeb failed: {}", e.what());
    }
}

// The title lasts only until the next load ends: a page with a non-empty title replaces it, and a
// failed load puts the failure title there. An empty text is stored but leaves the bar as it is.
void InterWebView::setCustomTitle(const std::string& title) {
    m_customTitle = title;
    if (!title.empty()) navigationItem().setTitle(title);
}

void InterWebView::removeIndicator() {
    // Asking for view() would load it, so a screen that was never shown returns here instead of
    // being built just to hide nothing.
    if (!isViewLoaded()) return;
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(view()->viewWithTag(kProgressViewTag))) hud->hide(true);
}

void InterWebView::close() {
    if (m_isPresent) {
        dismissViewControllerAnimatedCompletion(true);
    } else if (auto nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}

void InterWebView::backAction() {
    removeIndicator();
    // With two pages in the history the first press shows the earlier page and the second closes
    // the screen, provided m_isWebBack is set; without it the first press closes.
    if (m_isWebBack && m_webView && m_webView->canGoBack()) {
        m_webView->goBack();
        return;
    }
    close();
}

void InterWebView::rightBtnAction() {
    removeIndicator();
    close();
}

bool InterWebView::webViewShouldStartLoadWithRequestNavigationType(WebView&, const platform::http::Request& request,
                                                                   WebViewNavigationType) {
    platform::logf("web page load: {}", request.url);
    return true;
}

void InterWebView::webViewDidStartLoad(WebView&) {
    // A page can start several loads before one ends; the tag lookup keeps them to a single
    // indicator.
    if (view()->viewWithTag(kProgressViewTag)) return;
    auto hud = std::make_shared<ProgressHUD>(view()->bounds());
    hud->setLabelText(texts::kPageLoading);
    hud->setTag(kProgressViewTag);
    view()->addSubview(hud);
}

void InterWebView::webViewDidFinishLoad(WebView& webView) {
    removeIndicator();
    // A remote page's engine answers through the run loop: its title is taken when it comes.
    std::weak_ptr<InterWebView> weak = std::static_pointer_cast<InterWebView>(shared_from_this());
    webView.evaluateJavaScript("document.title", [weak](const std::string& title) {
        auto screen = weak.lock();
        // A page without a title leaves the bar's present text, such as one given by
        // setCustomTitle.
        if (screen && !title.empty()) screen->navigationItem().setTitle(title);
    });
}

void InterWebView::webViewDidFailLoadWithError(WebView&, const std::string& error) {
    platform::logf("web page failed: {}", error);
    removeIndicator();
    Toast::showText(texts::kPageFailedToast);
    navigationItem().setTitle(texts::kPageFailedTitle);
}
