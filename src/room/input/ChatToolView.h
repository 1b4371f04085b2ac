#pragma once
// The room's chat input bar: the target person, the private switch, the close and emoticon
// buttons, the text field and the send button. It checks a line against the room's rules
// (visitors, the send interval, repeated text) and posts it, or a refusal notice ("DESC"),
// on "SendPublicChatMessage" to the room screen's send road, raising its send flag first.
// It follows "UpdateSelectPersonChatTool" (the chosen person) and "FaceBtnPressed" (an
// emoticon of the emoticon panel). Main thread.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/View.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

class ChatToolViewDelegate {
public:
    virtual ~ChatToolViewDelegate() = default;
    virtual void creatPeopleView() = 0;
    virtual void faceShow() = 0;
    virtual void faceDown() = 0;
};

class ComboBoxView;

class ChatToolView : public platform::ui::View, public platform::ui::TextFieldDelegate {
public:
    // `shouldSend`: the send flag the room screen's send road tests and clears.
    static std::shared_ptr<ChatToolView> initWithFrame(const platform::ui::Rect& frame,
                                                       std::shared_ptr<std::atomic<bool>> shouldSend);
    ChatToolView(const platform::ui::Rect& frame, std::shared_ptr<std::atomic<bool>> shouldSend);
    ~ChatToolView() override;

    std::shared_ptr<ChatToolViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ChatToolViewDelegate> d) { m_delegate = std::move(d); }
    std::atomic<bool>& shouldSend() { return *m_shouldSend; }

    const std::shared_ptr<platform::ui::Button>& people_select_btn() const { return m_peopleSelectBtn; }
    const std::shared_ptr<platform::ui::Button>& isPrivateMessage_btn() const { return m_privateBtn; }
    const std::shared_ptr<platform::ui::Button>& close_btn() const { return m_closeBtn; }
    const std::shared_ptr<platform::ui::Button>& face_btn() const { return m_faceBtn; }
    const std::shared_ptr<platform::ui::Button>& send_btn() const { return m_sendBtn; }
    const std::shared_ptr<platform::ui::TextField>& textfield() const { return m_textfield; }
    bool isPrivateMessage() const { return m_isPrivateMessage; }
    const std::vector<std::string>& facesFn() const { return m_facesFn; }
    const std::vector<std::string>& facesHk() const { return m_facesHk; }
    long lastSendChatMessageTime() const { return m_lastSendTime; }
    const std::string& lastSendChatMessage() const { return m_lastSendMessage; }
    const platform::Value& lastSendChatMessageDic() const { return m_lastSendDic; }
    // A slot that no part of the room fills.
    const std::shared_ptr<ComboBoxView>& comboBox() const { return m_comboBox; }

    void updatePeopleNameOfChatTool(const platform::Notification& notification);
    void upTextFieldText(const platform::Notification& notification);
    void privatebtnPressed();
    void autoPrivateMessage();
    void clickSendMessageButton();
    void sendNotificationOfChatMessageOnThread();
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    std::string className() const override { return "ChatToolView"; }

private:
    void build();
    void buildAddresseeRow(double width);
    void buildTypingRow(double width);
    void observeInputs();
    void noteSent(const std::string& text, long now);
    void refuse(const std::string& desc);
    void setPrivate(bool on);

    std::weak_ptr<ChatToolViewDelegate> m_delegate;
    std::shared_ptr<std::atomic<bool>> m_shouldSend;
    std::shared_ptr<platform::ui::Button> m_peopleSelectBtn, m_privateBtn, m_closeBtn, m_faceBtn, m_sendBtn;
    std::shared_ptr<platform::ui::Label> m_youLabel, m_privateLabel;
    std::shared_ptr<platform::ui::TextField> m_textfield;
    std::shared_ptr<ComboBoxView> m_comboBox;
    bool m_isPrivateMessage = false;
    std::vector<std::string> m_facesFn, m_facesHk;
    long m_lastSendTime = 0;
    std::string m_lastSendMessage;
    platform::Value m_lastSendDic = platform::Value(platform::Value::Dictionary{});
};
