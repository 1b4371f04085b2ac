/*
 * Declares the private variant of ChatWebPanel, which keeps the page, buffer and counter in the
 * base and reaches them through forwarding accessors. The base calls the protected overrides after
 * writes, loads and link taps. The delegate is asked to switch lists, open web addresses and
 * prepare for a chosen person.
 */
#pragma once
// The room's private chat panel: the user's private lines ("PrivateMessage"), with a button
// back to the public list. Each write of lines posts "showMyNewMessage".

#include "room/panels/ChatPanelDelegates.h"
#include "room/panels/ChatWebPanel.h"

namespace platform::ui {
class Button;
}

class PrivateChatView : public ChatWebPanel {
public:
    static std::shared_ptr<PrivateChatView> make();
    PrivateChatView();

    void viewDidLoad() override;

    std::shared_ptr<PrivateChatViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PrivateChatViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<platform::ui::WebView>& privateWeb() const { return webView(); }
    const std::string& htmlStringPrivateMessage() const { return bufferedLines(); }
    int privateMessageCount() const { return messageCount(); }
    // Also empties the base's buffer and sets its counter back to 0.
    void initPrivateWebView() { initWebView(); }
    void updatePrivateMessage(const platform::Notification& n) { updateMessage(n); }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return m_backButton; }
    // The back-to-all button's tap.
    void showMessageButtonAction();

    void updateChatPersonOnThread(const std::string& userId) override;

protected:
    void linesWritten() override;
    void pageLoaded() override;
    void userLinkTapped(const std::string& userId) override;
    void httpLinkTapped(const std::string& address, const std::string& parameter) override;

private:
    // May expire at any time, so callers take a strong pointer through delegate() and test it.
    std::weak_ptr<PrivateChatViewDelegate> m_delegate;
    // Null until viewDidLoad has run.
    std::shared_ptr<platform::ui::Button> m_backButton;
};
