#pragma once
// The in-app web page screen, as far as the login's daily activity page needs it: a web
// view filling the screen and a close action that goes back in the page history first
// (isWebBack) and then dismisses a modal presentation (isPresent) or pops the navigation
// stack. Main thread.

#include "platform/ui/controllers/ViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class WebView;
}

class InterWebView : public platform::ui::ViewController {
public:
    static constexpr const char* kNibName = "InterWebView";

    static std::shared_ptr<InterWebView> initWithNibNameBundle(const std::string& nibName = kNibName);

    bool isWebBack() const { return m_isWebBack; }
    void setIsWebBack(bool back) { m_isWebBack = back; }
    bool isPresent() const { return m_isPresent; }
    void setIsPresent(bool present) { m_isPresent = present; }

    // Sends the analytics event "Inter_webopen" and loads the address.
    void loadInterWeb(const std::string& url);
    void closeAction();

    std::shared_ptr<platform::ui::WebView> webView();
    const std::string& nibName() const { return m_nibName; }


private:
    std::string m_nibName;
    bool m_isWebBack = false;
    bool m_isPresent = false;
    std::shared_ptr<platform::ui::WebView> m_webView;
};
