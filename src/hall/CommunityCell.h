#pragma once
// A row of the community-news overview: the newest message of one type with its picture,
// text and time, the type's title and the number of unread messages. Main thread.

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <string>

class PushMessage;

class CommunityCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "CommunityCell";
    static constexpr const char* kPlaceholder = "ic_message_default.png";

    static std::shared_ptr<CommunityCell> make();
    CommunityCell();

    // The row title of a message type ("" for a type without one).
    static std::string titleOfType(int type);
    void setShowMessageDataNotReadMessageCountMessageType(const PushMessage& message, int count, int type);

    const std::shared_ptr<platform::ui::WebImageView>& commuImageView() const { return m_commuImageView; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ui::Label>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::ui::Label>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::ui::Button>& notReadBtn() const { return m_notReadBtn; }
    std::string className() const override { return "CommunityCell"; }

private:
    std::shared_ptr<platform::ui::WebImageView> m_commuImageView;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::Label> m_contentLabel;
    std::shared_ptr<platform::ui::Label> m_timeLabel;
    std::shared_ptr<platform::ui::Button> m_notReadBtn;
};
