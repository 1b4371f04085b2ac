#pragma once
// The common strip of the loudspeaker and temporary-notice bars (78 points high): a label,
// close, emoticon and send buttons and a text field in which emoticons of the emoticon panel
// ("FaceBtnPressed") stand as "[name]" tokens. Refusals are posted as notices ("DESC") on
// "SendPublicChatMessage" after raising the bar's send flag. Main thread.

#include "platform/foundation/NotificationCenter.h"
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

class RoomInputBar : public platform::ui::View, public platform::ui::TextFieldDelegate {
public:
    RoomInputBar(const platform::ui::Rect& frame, std::shared_ptr<std::atomic<bool>> shouldSend);
    ~RoomInputBar() override;

    std::atomic<bool>& shouldSend() { return *m_shouldSend; }
    const std::shared_ptr<platform::ui::TextField>& textfield() const { return m_textfield; }
    const std::shared_ptr<platform::ui::Label>& label() const { return m_label; }
    const std::shared_ptr<platform::ui::Button>& close_btn() const { return m_closeBtn; }
    const std::shared_ptr<platform::ui::Button>& face_btn() const { return m_faceBtn; }
    const std::shared_ptr<platform::ui::Button>& send_btn() const { return m_sendBtn; }
    const std::vector<std::string>& facesFn() const { return m_facesFn; }
    const std::vector<std::string>& facesHk() const { return m_facesHk; }

    // An emoticon (its 12-character code, then its name) appended as a "[name]" token;
    // nothing while the bar is down (y above 380).
    void upTextFieldText(const platform::Notification& notification);
    void clickSendMessageButton() { send(); }
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    // Empties the text (the emoticon lists stay) and puts the bar down.
    void closePressed();

protected:
    // Builds the strip with the bar's label.
    void build(const std::string& labelText, const platform::ui::Rect& labelFrame);
    virtual void send() = 0;
    virtual void faceShow() = 0;
    virtual void down() = 0;
    // The text with each token replaced by its code.
    std::string content() const;
    void refuse(const std::string& text);
    // After a post: the text and the emoticon lists emptied.
    void clearAfterPost();

    std::shared_ptr<std::atomic<bool>> m_shouldSend;
    std::shared_ptr<platform::ui::TextField> m_textfield;
    std::shared_ptr<platform::ui::Label> m_label;
    std::shared_ptr<platform::ui::Button> m_closeBtn, m_faceBtn, m_sendBtn;
    std::vector<std::string> m_facesFn, m_facesHk;
};
