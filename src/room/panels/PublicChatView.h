#pragma once
// The room's public chat panel: the public lines ("PublicMessage"), with the my-messages
// button that counts the user's new private lines ("showMyNewMessage").

#include "room/panels/ChatPanelDelegates.h"
#include "room/panels/ChatWebPanel.h"

namespace platform::ui {
class Button;
}

class PublicChatView : public ChatWebPanel {
public:
    // The line the panel shows first, while the room is being entered.
    static constexpr const char* kLoggingInLine =
        "<IMG SRC='systemPrompt.png' HEIGHT='24px' style=\"vertical-align:middle;\"/> <font "
        "style=\"color:#7d899f;font-size:12px;\">正在登录房间...</font><BR>";

    static std::shared_ptr<PublicChatView> make();
    PublicChatView();

    void viewDidLoad() override;

    std::shared_ptr<PublicChatViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PublicChatViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<platform::ui::WebView>& publicWeb() const { return webView(); }
    const std::string& htmlStringPublicMessage() const { return bufferedLines(); }
    int publicMessageCount() const { return messageCount(); }
    void initPublicWebView() { initWebView(); }
    void updatePublicMessage(const platform::Notification& n) { updateMessage(n); }

    // The my-messages button.
    const std::shared_ptr<platform::ui::Button>& showMyMsgBtn() const { return m_showMyMsgBtn; }
    int myMsgCount() const { return m_myMsgCount; }
    bool shouldShowMyMsgBtn() const { return m_shouldShowMyMsgBtn; }
    void setShouldShowMyMsgBtn(bool v) { m_shouldShowMyMsgBtn = v; }
    // Any thread: counts one new private line on the main thread.
    void showMyNewMessage();
    void showMyNewMessageOnMainThread();
    // The button's tap: hides it and shows the user's messages.
    void showMessageButtonAction();
    // Hides the button without telling the delegate.
    void clearMsg();

    void updateChatPersonOnThread(const std::string& userId) override;

protected:
    void pageLoaded() override;
    void userLinkTapped(const std::string& userId) override;
    void httpLinkTapped(const std::string& address, const std::string& parameter) override;

private:
    void resetButton();

    std::weak_ptr<PublicChatViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::Button> m_showMyMsgBtn;
    int m_myMsgCount = 0;
    bool m_shouldShowMyMsgBtn = true;
};
