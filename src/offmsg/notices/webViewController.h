#pragma once
// The award notice's page: a web view as large as the screen that scales pages to fit, with
// a spinner while a page loads. An address given is loaded once, by loadWeb (also on the
// notification "loadWeb"); a failed load shows its error. Portrait only. Main thread.

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/web/WebView.h"

#include <memory>
#include <string>

namespace platform::ui {
class ActivityIndicatorView;
}

class webViewController : public platform::ui::ViewController {
public:
    static std::shared_ptr<webViewController> init(const std::string& url);
    webViewController();
    ~webViewController() override;

    const std::string& loadUrl() const { return m_loadUrl; }
    void setLoadUrl(std::string url) { m_loadUrl = std::move(url); }
    // Loads the pending address, if any, and forgets it.
    void loadWeb();

    const std::shared_ptr<platform::ui::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& indicator() const { return m_indicator; }

    void viewDidLoad() override;
    std::string className() const override { return "webViewController"; }

private:
    class Loading;
    std::string m_loadUrl;
    std::shared_ptr<platform::ui::WebView> m_webView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_indicator;
    std::shared_ptr<Loading> m_loading;
};
