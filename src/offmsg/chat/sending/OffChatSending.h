#pragma once
// The conversation's input bar and sending: the bar (face button, text view, send button and
// the cover that refuses sending to an offline partner), its growth with the text and its place
// above the keyboard, the emoticon keyboard, the send step (the talk stamp, the length limit,
// storing the message, the manager's refusal) and the server's receipts that mark own messages
// delivered or failed. It is the delegate of the text view and the emoticon keyboard. Owned by
// the conversation screen (OffChatViewController::sending()), which it never outlives; the
// views and the bar's buttons reach it through the screen's share.
//
// Threads: main thread only (checked on the entry points); the receipts are moved there.

#include "offmsg/views/EmotionKeyBoardViewDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controls/TextViewDelegate.h"

#include <memory>
#include <string>

struct BriskoChatMessage;
struct OffMsgListItem;
class EmotionKeyBoardView;
class OffChatViewController;
namespace platform::ui {
class Button;
class TextView;
class View;
}  // namespace platform::ui

class OffChatSending final : public platform::ui::TextViewDelegate, public EmotionKeyBoardViewDelegate {
public:
    explicit OffChatSending(OffChatViewController& screen);
    ~OffChatSending() override;
    OffChatSending(const OffChatSending&) = delete;
    OffChatSending& operator=(const OffChatSending&) = delete;

    // The bar made anew at the bottom of the screen (each appearance of a partner's conversation).
    void buildInputBar();
    // The bar as tall as its text (up to four lines) above the keyboard; with `scroll` the table
    // shows the newest message again.
    void relayoutInput(bool scroll);
    void resetInputBar();
    void setSendEnabled(bool enabled);
    // The keyboard's height changed (0: it went).
    void setKeyBoardHeight(double height);

    // Actions.
    void sendMessage_Click();
    void showPhraseInfo();
    void unableBtnAction();
    // The send step.
    void sendMassage(const std::string& text);
    // A receipt: the newest message of its date still sending is marked delivered or failed.
    void onReceipt(const platform::Value& receipt);

    // A face picked on the emoticon keyboard goes to the end of the input.
    void emotionKeyBoardEmotion(EmotionKeyBoardView& keyboard, const std::string& emotion) override;
    // The text view: the return key inserts nothing (unless it replaces exactly one character);
    // editing ends the table's editing mode and grows the bar.
    bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& view, platform::ui::Range range,
                                                        const std::string& text) override;
    void textViewDidBeginEditing(platform::ui::TextView& view) override;
    void textViewDidChange(platform::ui::TextView& view) override;

    bool isFacial() const { return m_isFacial; }
    double keyBoardHeight() const { return m_keyBoardHeight; }
    const std::shared_ptr<platform::ui::View>& toolbarView() const { return m_toolbarView; }
    const std::shared_ptr<platform::ui::TextView>& inputTextView() const { return m_inputTextView; }
    const std::shared_ptr<platform::ui::Button>& faceButton() const { return m_faceButton; }
    const std::shared_ptr<platform::ui::Button>& sendButton() const { return m_sendButton; }
    const std::shared_ptr<platform::ui::Button>& unablebtn() const { return m_unablebtn; }
    const std::shared_ptr<EmotionKeyBoardView>& emotionKeyBoardView() const { return m_emotionKeyBoardView; }

private:
    template <typename Delegate>
    std::shared_ptr<Delegate> delegateOf();
    void showOfflineAlert();
    void storeSendState(BriskoChatMessage& message, int stored);
    // The steps of sendMassage: the message to the buddy made, stored as sending (its row
    // noted), and handed to the channel (false when refused, the message then failed).
    std::shared_ptr<BriskoChatMessage> outgoingMessage(const std::string& text, const OffMsgListItem& buddy) const;
    void storeOutgoing(BriskoChatMessage& message, const OffMsgListItem& buddy);
    bool deliver(BriskoChatMessage& message);

    OffChatViewController& m_screen;
    bool m_isFacial = false;
    bool m_sendEnabled = true;
    double m_keyBoardHeight = 0;
    std::shared_ptr<platform::ui::View> m_toolbarView;
    std::shared_ptr<platform::ui::TextView> m_inputTextView;
    std::shared_ptr<platform::ui::Button> m_faceButton;
    std::shared_ptr<platform::ui::Button> m_sendButton;
    std::shared_ptr<platform::ui::Button> m_unablebtn;
    std::shared_ptr<EmotionKeyBoardView> m_emotionKeyBoardView;
};
