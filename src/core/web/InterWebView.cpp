#include "core/web/InterWebView.h"

#include "platform/services/MobClick.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/View.h"
#include "platform/ui/web/WebView.h"

std::shared_ptr<InterWebView> InterWebView::initWithNibNameBundle(const std::string& nibName) {
    auto screen = std::make_shared<InterWebView>();
    screen->m_nibName = nibName;
    return screen;
}

std::shared_ptr<platform::ui::WebView> InterWebView::webView() {
    if (!m_webView) {
        auto root = view();
        m_webView = platform::ui::WebView::make(root->bounds());
        root->addSubview(m_webView);
    }
    return m_webView;
}

void InterWebView::loadInterWeb(const std::string& url) {
    platform::services::MobClick::event("Inter_webopen");
    platform::http::Request request;
    request.url = url;
    webView()->loadRequest(request);
}

void InterWebView::closeAction() {
    if (m_isWebBack && m_webView && m_webView->canGoBack()) {
        m_webView->goBack();
        return;
    }
    if (m_isPresent) {
        dismissViewControllerAnimatedCompletion(true);
    } else if (auto nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}
