#pragma once
// The room's loudspeaker panel: each loudspeaker line ("BroadcastMessage") is appended to
// the page text, which is loaded again whole; a new page starts after 151 lines.
// "InitBroadcastWebView" starts a new page.
//
// Threads: a line may arrive on any thread; the page text and count are kept under the
// panel's lock, and the web view is loaded on the main thread.

#include "room/panels/ChatPanelDelegates.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/web/WebView.h"

#include <memory>
#include <mutex>
#include <string>

class LoudSpeakerView : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    // The page's script: the link functions without the write function.
    static constexpr const char* kLoudSpeakerPageScript =
        "<script language=\"javascript\"> function touchSharp(param){ document.location=\"touch:sharp:\"+param; }; "
        "function touchAt(param){ document.location=\"touch:at:\"+param; }; function touchHttp(param){ "
        "document.location=\"touch:http:\"+param; };  function OnLoad(){document.documentElement.style."
        "webkitTouchCallout = \"none\";}</script>";
    // A line that finds this many lines on the page starts a new page.
    static constexpr int kPageLines = 151;

    static std::shared_ptr<LoudSpeakerView> make();
    LoudSpeakerView() = default;
    ~LoudSpeakerView() override;

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 1; }

    std::shared_ptr<LoudSpeakerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<LoudSpeakerViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<platform::ui::WebView>& loudWeb() const { return m_loudWeb; }
    void setPanelFrame(const platform::ui::Rect& frame);

    std::string htmlStringBroadcastMessage() const;
    int broadcastMessageCount() const;
    const std::string& jsCommand() const { return m_jsCommand; }

    // Any thread.
    void updateBroadcastMessage(const platform::Notification& notification);
    // Any thread: a new page holding only the script, loaded on the main thread.
    void initBroadcastWebView();

    bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& webView,
                                                         const platform::http::Request& request,
                                                         platform::ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;

private:
    void resetPageLocked();
    void reloadOnMain();

    std::weak_ptr<LoudSpeakerViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::WebView> m_loudWeb;
    const std::string m_jsCommand = kLoudSpeakerPageScript;
    mutable std::mutex m_mutex;
    std::string m_page;
    int m_count = 0;
};
