/*
 * Lays out one chat row: date, bubble, avatar and, for own messages, a sending spinner or failure
 * mark. A row is filled in order: setMessage first, since the later steps read the message, then
 * setBubbleView and setViewFrame, which picks the pictures and places everything. setAvatarUrl and
 * setState come after that, because setViewFrame puts the avatar back to its placeholder.
 * placeContent holds all the geometry and runs again on each layout pass.
 */
#include "offmsg/views/OffChatMessageCell.h"

#include "core/session/UserStatus.h"
#include "offmsg/views/OffChatPictures.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/text/Font.h"
#include "shell/views/GrayImage.h"

using namespace platform::ui;

namespace {

constexpr double kAvatarMargin = 10;

}  // namespace

OffChatMessageCell::OffChatMessageCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<OffChatMessageCell> OffChatMessageCell::initWithStyleReuseIdentifier(TableViewCellStyle style,
                                                                                     std::string reuseIdentifier) {
    auto cell = std::make_shared<OffChatMessageCell>(style, std::move(reuseIdentifier));
    cell->setBackgroundColor(Color::clearColor());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    auto content = cell->contentView();

    cell->m_dataLabel = Label::make({{0, 5}, {content->bounds().width(), 12}});
    cell->m_dataLabel->setBackgroundColor(Color::clearColor());
    cell->m_dataLabel->setFont(Font::systemFontOfSize(9));
    cell->m_dataLabel->setTextColor(Color::grayColor());
    cell->m_dataLabel->setTextAlignment(TextAlignment::Center);
    content->addSubview(cell->m_dataLabel);

    // Added before any bubble content, so that the content from setBubbleView lies on top of the
    // bubble picture.
    cell->m_bubbleImageView = ImageView::make();
    content->addSubview(cell->m_bubbleImageView);

    cell->m_avatar = WebImageView::make({{0, 0}, {kAvatarSize, kAvatarSize}});
    cell->m_avatar->setImage(offchatpictures::avatarPlaceholder());
    content->addSubview(cell->m_avatar);

    cell->m_indicatorView = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorView::Style::Gray);
    // Lets stopAnimating alone hide the spinner; no code here hides it separately.
    cell->m_indicatorView->setHidesWhenStopped(true);
    content->addSubview(cell->m_indicatorView);

    cell->m_msgNotSendImageView = ImageView::make();
    cell->m_msgNotSendImageView->setImage(offchatpictures::named("MessageSendFail", {kMarkSize, kMarkSize}));
    cell->m_msgNotSendImageView->setHidden(true);
    content->addSubview(cell->m_msgNotSendImageView);
    return cell;
}

void OffChatMessageCell::setMessage(std::shared_ptr<BriskoChatMessage> message) {
    m_message = std::move(message);
    // The old frame belonged to the previous message. Until setViewFrame supplies a new one,
    // placeContent positions only the date.
    m_viewFrame.reset();
    m_dataLabel->setText(m_message ? m_message->date : std::string());
}

void OffChatMessageCell::setBubbleView(std::shared_ptr<View> bubble) {
    auto content = contentView();
    // The last one may have gone on to another row's cell already.
    if (m_bubbleView && m_bubbleView != bubble && m_bubbleView->superview() == content)
        m_bubbleView->removeFromSuperview();
    // Null is allowed and leaves the cell without bubble content.
    m_bubbleView = std::move(bubble);
    if (m_bubbleView) content->addSubview(m_bubbleView);
}

// Does nothing without a message. The frame is that of the bubble's content, given for a row
// kRowWidth wide; it is stored unshifted and adapted to the real width in placeContent.
void OffChatMessageCell::setViewFrame(const Rect& frame) {
    if (!m_message) return;
    m_viewFrame = frame;
    // A fromType of 0 marks the account's own message, which sits on the right; any other value is
    // treated as received.
    const bool own = m_message->fromType == 0;
    const std::string picture = own ? "GreySelf" : m_message->fromsex == 3 ? "Yellow" : "chatBubbleBlue";
    m_bubbleImageView->setImage(offchatpictures::stretchable(picture, 20, 14));
    m_bubbleImageView->setHidden(false);
    // Clears the picture a reused cell still has from its last row.
    m_avatar->setImage(offchatpictures::avatarPlaceholder());
    if (own) {
        const auto photo = UserStatus::getGlobalUserStatus()->faceImageUrl();
        if (photo && !photo->empty())
            m_avatar->setImageWithURLPlaceholderImage(*photo, offchatpictures::avatarPlaceholder());
        // 1 shows the spinner, 2 the failure mark, and any other value neither. Each case sets
        // both views, as a reused cell may still show the other one.
        switch (m_message->sendType) {
            case 1:
                m_indicatorView->startAnimating();
                m_msgNotSendImageView->setHidden(true);
                break;
            case 2:
                m_indicatorView->stopAnimating();
                m_msgNotSendImageView->setHidden(false);
                break;
            default:
                m_indicatorView->stopAnimating();
                m_msgNotSendImageView->setHidden(true);
                break;
        }
    } else {
        m_indicatorView->stopAnimating();
        m_indicatorView->setFrame({});
        m_msgNotSendImageView->setHidden(true);
        m_msgNotSendImageView->setFrame({});
    }
    placeContent();
}

void OffChatMessageCell::placeContent() {
    auto content = contentView();
    const double width = content->bounds().width();
    m_dataLabel->setFrame({{0, 5}, {width, 12}});
    if (!m_message || !m_viewFrame) return;
    const bool own = m_message->fromType == 0;
    // Works on a copy: shifting the stored frame would add the offset again on every layout pass.
    Rect frame = *m_viewFrame;
    // Own messages keep their distance from the right edge when the cell is wider or narrower than
    // kRowWidth.
    if (own) frame.origin.x += width - kRowWidth;
    // The bubble may have moved to another cell, whose layout must not be disturbed.
    if (m_bubbleView && m_bubbleView->superview() == content) m_bubbleView->setFrame(frame);

    // The picture surrounds the content with a margin. Content 100 by 18 at x = 100 gives a
    // picture 130 by 36, starting at x = 92 for an own message and 85 for a received one.
    const double bubbleWidth = frame.size.width + 30, bubbleHeight = frame.size.height + 18;
    const double bubbleX = frame.origin.x - (own ? 8 : 15);
    const double bubbleBottom = kBubbleTop + bubbleHeight;
    m_bubbleImageView->setFrame({{bubbleX, kBubbleTop}, {bubbleWidth, bubbleHeight}});
    const double avatarX = own ? width - kAvatarMargin - kAvatarSize : kAvatarMargin;
    // The avatar's lower edge lines up with the bubble's, however tall the bubble is.
    m_avatar->setFrame({{avatarX, bubbleBottom - kAvatarSize}, {kAvatarSize, kAvatarSize}});
    if (!own) return;
    // Spinner and failure mark share one place left of the bubble, since at most one of them
    // shows. With the bubble at x = 92 it starts at 67.
    const Rect mark{{bubbleX - 25, bubbleBottom / 2}, {kMarkSize, kMarkSize}};
    m_indicatorView->setFrame(mark);
    m_msgNotSendImageView->setFrame(mark);
}

void OffChatMessageCell::setAvatarUrl(const std::string& url) {
    m_avatarUrl = url;
    // The address is stored in any case but loaded only for received messages; own rows take their
    // photo from the user status in setViewFrame.
    if (m_message && m_message->fromType != 0 && !url.empty())
        m_avatar->setImageWithURLPlaceholderImage(url, offchatpictures::avatarPlaceholder());
}

// Greys the image the avatar holds at this moment, so the picture has to be set first. State 1
// leaves the image as it is and does not bring colour back; if no grey copy can be made, the image
// also stays.
void OffChatMessageCell::setState(int state) {
    if (state == 1) return;
    if (auto grey = createGrayCopy(m_avatar->image())) m_avatar->setImage(grey);
}

void OffChatMessageCell::setEditingAnimated(bool editing, bool animated) {
    TableViewCell::setEditingAnimated(editing, animated);
    // Puts the content behind the cell's other subviews, so that it does not cover them while
    // editing.
    if (editing) sendSubviewToBack(contentView());
}

void OffChatMessageCell::layoutSubviews() {
    // The base class goes first so that placeContent reads the content view's width after that
    // layout.
    TableViewCell::layoutSubviews();
    placeContent();
}
