#pragma once
// One chat row of the chat screen: the bubble picture behind the row's bubble content view,
// the avatar, the date line and, for own messages, the sending spinner and the failure mark.
// The chat screen calls setMessage, setBubbleView, setViewFrame, setAvatarUrl and setState in
// that order.
//
// The partner's messages stand at the content view's left, own ones at its right: they keep
// their distance from the content view's right edge when it narrows (in editing mode, behind
// the delete control, and while the delete button shows) and are placed again on every layout.
// Main thread.

#include "core/models/BriskoChatMessage.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <optional>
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
    // The width of a full row, the one setViewFrame's frames are given in.
    static constexpr double kRowWidth = 320;

    static std::shared_ptr<OffChatMessageCell> initWithStyleReuseIdentifier(platform::ui::TableViewCellStyle style,
                                                                            std::string reuseIdentifier);
    OffChatMessageCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<BriskoChatMessage>& message() const { return m_message; }
    // Writes the message's date into the date line; the row waits for its frame (setViewFrame).
    void setMessage(std::shared_ptr<BriskoChatMessage> message);
    // The row's bubble content, put into the content view in place of the last one. The cell
    // places it (setViewFrame): its frame is the cell's while it shows here.
    void setBubbleView(std::shared_ptr<platform::ui::View> bubble);
    // Places the bubble content, the bubble picture, avatar, spinner and mark around the bubble
    // content's frame, given as in a row kRowWidth wide: an own message's at the same distance
    // from the content view's right edge.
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
    void layoutSubviews() override;
    std::string className() const override { return "OffChatMessageCell"; }

private:
    // The date line across the content view and the row's frames for the content view's width.
    void placeContent();

    std::shared_ptr<BriskoChatMessage> m_message;
    std::optional<platform::ui::Rect> m_viewFrame;  // as in a full row
    std::shared_ptr<platform::ui::View> m_bubbleView;
    std::string m_avatarUrl;
    std::shared_ptr<platform::ui::WebImageView> m_avatar;
    std::shared_ptr<platform::ui::ImageView> m_bubbleImageView;
    std::shared_ptr<platform::ui::Label> m_dataLabel;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_indicatorView;
    std::shared_ptr<platform::ui::ImageView> m_msgNotSendImageView;
};
