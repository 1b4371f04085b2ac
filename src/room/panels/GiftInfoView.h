/*
 * Declares a thin layer over ChatWebPanel: loading, buffering and counting stay in the base, and
 * the gift-named accessors forward to it. The protected overrides are the base's hooks for writes,
 * loads and taps, and most outcomes of a tap are handed to the delegate.
 */
#pragma once
// The room's gift-record panel ("GiftInfoMessage"), with the "no gifts yet" picture until
// its first write. Lines that arrive while its page loads are written once it has loaded.

#include "room/panels/ChatPanelDelegates.h"
#include "room/panels/ChatWebPanel.h"

namespace platform::ui {
class ImageView;
}

class GiftInfoView : public ChatWebPanel {
public:
    // The panel must be owned by a shared_ptr, since the base hands queued work weak references to
    // it.
    static std::shared_ptr<GiftInfoView> make();
    GiftInfoView();

    void viewDidLoad() override;

    std::shared_ptr<GiftInfoViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GiftInfoViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<platform::ui::WebView>& giftInfoWeb() const { return webView(); }
    const std::string& htmlStringGiftInfoMessage() const { return bufferedLines(); }
    int giftInfoMessageCount() const { return messageCount(); }
    void initGiftInfoWebView() { initWebView(); }
    void updateGiftInfoMessage(const platform::Notification& n) { updateMessage(n); }
    const std::shared_ptr<platform::ui::ImageView>& noGiftImageView() const { return m_noGiftImageView; }
    void hiddenNoGiftView();

    void updateChatPersonOnThread(const std::string& userId) override;

protected:
    void linesWritten() override;
    void pageLoaded() override;
    void userLinkTapped(const std::string& userId) override;
    void httpLinkTapped(const std::string& address, const std::string& parameter) override;

private:
    // Weak, so the panel does not keep its delegate alive; delegate() gives null once it has gone.
    std::weak_ptr<GiftInfoViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::ImageView> m_noGiftImageView;
};
