#pragma once
// The common part of the room's three chat panels (public chat, private chat, gift record):
// a screen owning one web view whose page defines the link functions. Each panel takes the
// ready HTML lines of one notification (posted on any thread; the page work runs on the main
// queue), collects them while its page loads, writes them through the page's Onwrite
// function once it has loaded, rebuilds the page after 101 notifications, and turns taps on
// the page's "touch:" links into calls of its delegate and the person-choice notifications.
//
// Threads: the page, buffer and counters are used on the main thread only; the observer may
// run on any thread and only queues the line. Queued and delayed work holds the panel weakly.

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/web/WebView.h"

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>

class ChatWebPanel : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    // The whole page of a chat panel: the link functions and the write function.
    static constexpr const char* kChatPageScript =
        "<script language=\"javascript\"> function touchSharp(param){ document.location=\"touch:sharp:\"+param; }; "
        "function touchAt(param){ document.location=\"touch:at:\"+param; }; function touchHttp(param){ "
        "document.location=\"touch:http:\"+param; };  function OnLoad(){document.documentElement.style."
        "webkitTouchCallout = \"none\";}; function Onwrite(message){ document.write(message);};</script>";
    // The rebuild comes with the line whose remembered count is at least this.
    static constexpr int kRebuildCount = 101;

    ~ChatWebPanel() override;

    // The base address of the room's pages: the bundle folder, so bare picture names are bundle files.
    static std::string baseURL();

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 1; }

    // The page's web view (made with the view).
    const std::shared_ptr<platform::ui::WebView>& webView() const { return m_webView; }
    // The panel's frame in the room view; the page fills it. A page showing its end shows its
    // end in the new frame too.
    void setPanelFrame(const platform::ui::Rect& frame);
    // The height of a bar laid over the top of the page (0: none): the page can be scrolled
    // down until its first line shows below the bar.
    void setCoveredTop(double height);
    // The height of a button lying over the bottom of the panel while the panel reaches the
    // screen's bottom edge (0: none): the page's end can be scrolled up above it, so that the
    // newest line is not under the button.
    void setCoveredBottom(double height);
    // Resets the buffer, the page script, the counter and the loaded flag.
    void initWebViewJs();
    // Resets and loads the page again.
    void initWebView();
    // Takes one notification of the panel's line name (any thread).
    void updateMessage(const platform::Notification& notification);
    // Scrolls the page to its end, animated.
    void webscrollViewEx();
    // Chooses the person of a tapped user link (main thread).
    virtual void updateChatPersonOnThread(const std::string& userId) = 0;

    const std::string& bufferedLines() const { return m_buffer; }
    const std::string& jsCommand() const { return m_jsCommand; }
    int messageCount() const { return m_count; }
    bool isHtmlLoadFinished() const { return m_loaded; }

    // The web view's delegate.
    bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& webView,
                                                         const platform::http::Request& request,
                                                         platform::ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;

protected:
    explicit ChatWebPanel(std::string lineName);

    // After a write of lines into the page.
    virtual void linesWritten() {}
    // After the page finished loading (the loaded flag is set).
    virtual void pageLoaded() {}
    // A tapped user link ("touch:at:"), with the undecoded text after the prefix.
    virtual void userLinkTapped(const std::string& userId) = 0;
    // A tapped "touch:http:" link: the whole address and the text after the prefix.
    virtual void httpLinkTapped(const std::string& address, const std::string& parameter) = 0;

    // Posts the four person-choice notifications with `userId`, in the panel's order.
    static void postPersonChoice(const std::string& userId, std::initializer_list<const char*> names);
    // Shows the last 201 points of the page, without animation.
    void scrollToPageEnd();
    // Opens a "mobilepay/paystr" address (percent-decoded) in the system browser.
    static void openPayAddress(const std::string& parameter);
    // Writes the waiting lines into the loaded page.
    void writeBuffer();
    // The content offset that shows the page's end: its height (and the bottom inset) less the
    // web view's, cut to a whole number (negative for a page shorter than the view: it then sits
    // at the bottom).
    double pageEndOffset() const;
    // The page shows its end (it follows its newest line).
    bool showsPageEnd() const;
    // Runs `work` on the main queue with the panel, unless it has gone by then.
    template <typename Work>
    void onMain(Work work);
    template <typename Work>
    void onMainAfter(double seconds, const char* name, Work work);

private:
    void takeLine(const std::string& line);
    std::shared_ptr<ChatWebPanel> self();
    // The page's bottom inset: the covered height while the panel reaches the screen's bottom.
    void placeBottomInset();

    std::string m_lineName;
    std::shared_ptr<platform::ui::WebView> m_webView;
    std::string m_buffer;
    std::string m_jsCommand;
    int m_count = 0;
    bool m_loaded = false;
    bool m_scrollPending = false;
    double m_coveredBottom = 0;
};

template <typename Work>
void ChatWebPanel::onMain(Work work) {
    std::weak_ptr<ChatWebPanel> weak = self();
    platform::RunLoop::main().perform([weak, work = std::move(work)]() mutable {
        if (auto s = weak.lock()) work(*s);
    });
}

template <typename Work>
void ChatWebPanel::onMainAfter(double seconds, const char* name, Work work) {
    std::weak_ptr<ChatWebPanel> weak = self();
    platform::RunLoop::main().performAfter(
        platform::secondsToNanos(seconds),
        [weak, work = std::move(work)]() mutable {
            if (auto s = weak.lock()) work(*s);
        },
        this, name);
}
