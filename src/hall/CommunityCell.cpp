/*
 * Builds one message row in code and fills it from a stored message. make() lays out the subviews
 * once at fixed positions; setShowMessageDataNotReadMessageCountMessageType() then fills them for
 * the row to be shown, also on a reused cell, and takes the title from titleOfType(). The cell
 * keeps no copy of the message, just what its subviews were given.
 */
#include "hall/CommunityCell.h"

#include "core/models/PushMessage.h"
#include "platform/foundation/Log.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "protocol/ProtocolTexts.h"
#include "shell/ShellTexts.h"

#include <fmt/format.h>

using namespace platform::ui;

CommunityCell::CommunityCell() : TableViewCell(TableViewCellStyle::Default, kIdentifier) {}

std::shared_ptr<CommunityCell> CommunityCell::make() {
    auto cell = std::make_shared<CommunityCell>();
    auto content = cell->contentView();
    // Centred for the 78-point row of CommunityNews: (78 - 50) / 2 = 14 points above and below.
    cell->m_commuImageView = WebImageView::make({10, 14, 50, 50});
    cell->m_commuImageView->setImage(Image::imageNamed(kPlaceholder));
    content->addSubview(cell->m_commuImageView);
    cell->m_titleLabel = Label::make({70, 10, 180, 20});
    cell->m_titleLabel->setFont(Font::systemFontOfSize(15));
    cell->m_titleLabel->setBackgroundColor(Color::clearColor());
    content->addSubview(cell->m_titleLabel);
    cell->m_contentLabel = Label::make({70, 32, 200, 30});
    cell->m_contentLabel->setFont(Font::systemFontOfSize(12));
    cell->m_contentLabel->setNumberOfLines(0);
    cell->m_contentLabel->setLineBreakMode(LineBreakMode::WordWrapping);
    cell->m_contentLabel->setBackgroundColor(Color::clearColor());
    content->addSubview(cell->m_contentLabel);
    // This frame overlaps the title's: the title spans x 70 to 250, the time 200 to 310. Added
    // later, it lies on top, and its clear background lets the title show through.
    cell->m_timeLabel = Label::make({200, 10, 110, 12});
    cell->m_timeLabel->setFont(Font::systemFontOfSize(10));
    cell->m_timeLabel->setTextColor(Color::grayColor());
    cell->m_timeLabel->setBackgroundColor(Color::clearColor());
    content->addSubview(cell->m_timeLabel);
    cell->m_notReadBtn = Button::make({280, 35, 32, 27});
    cell->m_notReadBtn->setBackgroundImageForState(Image::imageNamed("xiaoxi_count.png"), ControlStates::Normal);
    content->addSubview(cell->m_notReadBtn);
    return cell;
}

std::string CommunityCell::titleOfType(int type) {
    switch (type) {
        case 0: return "活动中心";
        case 2: return texts::kSystemMessage;
        case 100: return texts::kInvitations;
        default: return "";
    }
}

// Sets all the subviews that vary by row, with "" for a missing text, so a reused cell shows
// nothing of its former row.
void CommunityCell::setShowMessageDataNotReadMessageCountMessageType(const PushMessage& message, int count, int type) {
    m_titleLabel->setText(titleOfType(type));
    m_commuImageView->setImageWithURLPlaceholderImage(message.iconUrl().value_or(""), Image::imageNamed(kPlaceholder));
    m_contentLabel->setText(message.content().value_or(""));
    m_timeLabel->setText(message.messageTime().value_or(""));
    m_notReadBtn->setTitleForState(fmt::format("{}", count), ControlStates::Normal);
    platform::logf("count===={}", count);
}
