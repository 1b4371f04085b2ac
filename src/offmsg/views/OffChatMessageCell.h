#pragma once
// One chat row of the chat screen: the bubble picture behind the row's bubble content view,
// the avatar, the date line and, for own messages, the sending spinner and the failure mark.
// The chat screen calls setMessage, setViewFrame, setAvatarUrl and setState in that order.
// Main thread.

#include "core/models/BriskoChatMessage.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class ActivityIndicatorView;
class ImageView;
class Label;
class WebImageView;
}  // namespace platform::ui

class OffChatMessageCell : public platform::ui::TableViewCell {
public:
    static constexpr double kBubbleTop = 26;
    static constexpr double kAvatarSize = 50;
    static constexpr double kMarkSize = 20;

    static std::shared_ptr<OffChatMessageCell> initWithStyleReuseIdentifier(platform::ui::TableViewCellStyle style,
                                                                            std::string reuseIdentifier);
    OffChatMessageCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<BriskoChatMessage>& message() const { return m_message; }
    // Writes the message's date into the date line.
    void setMessage(std::shared_ptr<BriskoChatMessage> message);
    // Places the bubble, avatar, spinner and mark around the bubble content view's frame.
    void setViewFrame(const platform::ui::Rect& frame);
    // Kept; loaded into the avatar for the partner's messages only.
    void setAvatarUrl(const std::string& url);
    const std::string& avatarUrl() const { return m_avatarUrl; }
    // Any state other than 1 greys the avatar's current picture.
    void setState(int state);

    const std::shared_ptr<platform::ui::WebImageView>& avatar() const { return m_avatar; }
    const std::shared_ptr<platform::ui::ImageView>& bubbleImageView() const { return m_bubbleImageView; }
    const std::shared_ptr<platform::ui::Label>& dataLabel() const { return m_dataLabel; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& indicatorView() const { return m_indicatorView; }
    const std::shared_ptr<platform::ui::ImageView>& msgNotSendImageView() const { return m_msgNotSendImageView; }

    void setEditingAnimated(bool editing, bool animated) override;
    std::string className() const override { return "OffChatMessageCell"; }

private:
    std::shared_ptr<BriskoChatMessage> m_message;
    std::string m_avatarUrl;
    std::shared_ptr<platform::ui::WebImageView> m_avatar;
    std::shared_ptr<platform::ui::ImageView> m_bubbleImageView;
    std::shared_ptr<platform::ui::Label> m_dataLabel;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_indicatorView;
    std::shared_ptr<platform::ui::ImageView> m_msgNotSendImageView;
};
