#pragma once
// The in-app web page screen: a web view filling the screen, titled from the page, with a
// back button that goes back in the page history first (isWebBack) and a "关闭" button; both
// close the screen by dismissal when it was presented (isPresent), else by popping it. A
// load shows the progress indicator (tag 111110); a failed one a toast and the title
// "加载页面失败". Its title is white on the bar, as every screen's. Portrait only. Main thread.

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/web/WebView.h"

#include <memory>
#include <string>

class InterWebView : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    static constexpr const char* kNibName = "InterWebView";
    static constexpr int kProgressViewTag = 111110;

    static std::shared_ptr<InterWebView> initWithNibNameBundle(const std::string& nibName = kNibName);
    // A page to be presented (the activity page): with its back button, closing as presented,
    // and loading `url` a moment (300 ms) after it is made, once it is on screen.
    static std::shared_ptr<InterWebView> presentedPage(const std::string& url);

    bool isWebBack() const { return m_isWebBack; }
    void setIsWebBack(bool back) { m_isWebBack = back; }
    bool isPresent() const { return m_isPresent; }
    void setIsPresent(bool present) { m_isPresent = present; }

    // Counts the analytics event "Inter_webopen" and loads the address.
    void loadInterWeb(const std::string& url);
    // A non-empty text becomes the navigation title.
    void setCustomTitle(const std::string& title);
    const std::string& customTitle() const { return m_customTitle; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string className() const override { return "InterWebView"; }
    unsigned supportedInterfaceOrientations() const override {
        return platform::ui::InterfaceOrientationMask::Portrait;
    }

    // Back in the page history when allowed, else closes the screen.
    void backAction();
    // Closes the screen at any depth.
    void rightBtnAction();
    // As backAction (kept for the openers that close the page from code).
    void closeAction() { backAction(); }

    bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& webView,
                                                         const platform::http::Request& request,
                                                         platform::ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(platform::ui::WebView& webView) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const std::string& error) override;

    std::shared_ptr<platform::ui::WebView> webView();
    const std::string& nibName() const { return m_nibName; }

private:
    void close();
    void removeIndicator();

    std::string m_nibName;
    std::string m_customTitle;
    bool m_isWebBack = false;
    bool m_isPresent = false;
    std::shared_ptr<platform::ui::WebView> m_webView;
};
