/*
 * Fills a reusable conversation row from its list item and, for a room item without a usable
 * picture address, asks the web service for one. The reply comes back through a small relay object
 * that holds the cell weakly; a found address is written to the item, shown, stored in the
 * database and then reported to the delegate. The item is the shared state: greying, the lookup
 * and the reply all read whichever item the cell holds at that moment, so setting a new item first
 * cancels the running lookup. Frames are worked out apart from the content, from the content
 * view's width.
 */
#include "offmsg/views/OffMsgClassCell.h"

#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "core/web/PRequest.h"
#include "core/web/PRequestDeletegate.h"
#include "offmsg/OffMsgTexts.h"
#include "offmsg/views/OffChatFaicalView.h"
#include "offmsg/views/OffChatPictures.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/text/Font.h"
#include "shell/views/GrayImage.h"

#include <algorithm>
#include <cstdlib>

using namespace platform::ui;

namespace {

// A time of up to 20 characters is shown whole; a longer one is cut to 19, so 23 characters lose
// their last four.
constexpr size_t kLongestTime = 20;
constexpr size_t kShortenedTime = 19;
// The name and the text lines start at kTextX; the name ends kTextEnd before the content view's
// right edge (150 points wide in a full row), the text line below it kTextBesideTimeEnd before it,
// clear of the time (19 characters of 11 points, 105 points wide); the room number and the time
// end kRightMargin before it.
constexpr double kTextX = 70;
constexpr double kTextEnd = 100;
constexpr double kTextBesideTimeEnd = 120;
constexpr double kRightMargin = 10;
constexpr double kRoomWidth = 90;
constexpr double kTimeWidth = 140;

// Counts code points, not bytes, so the cut never falls inside a multi-byte character; a text
// shorter than the count comes back whole.
std::string firstCharacters(const std::string& text, size_t count) {
    size_t at = 0;
    for (size_t n = 0; n < count && at < text.size(); ++n) platform::nextCodePoint(text, at);
    return text.substr(0, at);
}

// The kind is recognised by the item's nick name, compared with the fixed notice titles; any other
// name gets the general system picture.
std::string noticePicture(const std::string& kind) {
    if (kind == texts::kReferralAwards) return "recommandAward";
    if (kind == texts::kSystemNotices) return "systemNotify";
    if (kind == texts::kAwardNotices) return "awardNotify";
    return "offSystem";
}

std::shared_ptr<Label> label(const Rect& frame, const Font& font, const Color& colour, TextAlignment alignment) {
    auto l = Label::make(frame);
    l->setBackgroundColor(Color::clearColor());
    l->setFont(font);
    l->setTextColor(colour);
    l->setTextAlignment(alignment);
    return l;
}

}  // namespace

// The lookup's replies, passed on to the cell while it lives.
class OffMsgClassCell::Lookup : public PRequestDeletegate {
public:
    explicit Lookup(std::weak_ptr<OffMsgClassCell> cell) : m_cell(std::move(cell)) {}
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override {
        ReplyEnvelope reply = request.takeReply(data);
        // The second parse is tried only when the first yields no JSON, so a well-formed reply is
        // used as it came.
        if (!reply.isJson()) reply = ReplyEnvelope::parse(platform::sanitizeUtf8(data));  // broken UTF-8 mended
        if (auto cell = m_cell.lock()) cell->parserUpdateJsonData(reply);
    }
    void requestDidFailWithError(PRequest&, const std::string&) override {
        // A failed request puts the placeholder back in colour, whereas a reply saying there is no
        // photo greys it for an offline partner.
        if (auto cell = m_cell.lock()) cell->showPlaceholder(false);
    }

private:
    std::weak_ptr<OffMsgClassCell> m_cell;
};

OffMsgClassCell::OffMsgClassCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

OffMsgClassCell::~OffMsgClassCell() { cancelLookup(); }

// Disconnects before letting go of the request. Called for a new item, before a new lookup and on
// destruction; does nothing when no lookup is running.
void OffMsgClassCell::cancelLookup() {
    if (!m_request) return;
    m_request->disconnect();
    m_request.reset();
}

std::shared_ptr<OffMsgClassCell> OffMsgClassCell::initWithStyleReuseIdentifier(TableViewCellStyle style,
                                                                               std::string reuseIdentifier) {
    // The cell is built here and not in the constructor because showPicture and startLookup call
    // shared_from_this, which needs a shared owner.
    auto cell = std::make_shared<OffMsgClassCell>(style, std::move(reuseIdentifier));
    cell->setFrame({{0, 0}, {320, 58}});
    auto content = cell->contentView();

    cell->m_imageView = WebImageView::make({{10, 4}, {50, 50}});
    cell->m_imageView->setCornerRadius(5);
    cell->m_imageView->setMasksToBounds(true);
    cell->m_imageView->setImage(offchatpictures::avatarPlaceholder());
    content->addSubview(cell->m_imageView);

    cell->m_titleLabel = label({}, Font::systemFontOfSize(15), Color::blackColor(), TextAlignment::Left);
    cell->m_titleLabel->setNumberOfLines(1);
    content->addSubview(cell->m_titleLabel);
    cell->m_roomLabel = label({}, Font::systemFontOfSize(12), Color::grayColor(), TextAlignment::Right);
    content->addSubview(cell->m_roomLabel);
    cell->m_contentLabel = label({}, Font::systemFontOfSize(13), Color::grayColor(), TextAlignment::Left);
    // This line and m_sysLabel get the same frame in placeContent, so this one starts hidden.
    cell->m_contentLabel->setHidden(true);
    content->addSubview(cell->m_contentLabel);
    cell->m_timeLabel = label({}, Font::systemFontOfSize(11), Color::grayColor(), TextAlignment::Right);
    content->addSubview(cell->m_timeLabel);
    cell->m_sysLabel = label({}, Font::systemFontOfSize(13), Color::grayColor(), TextAlignment::Left);
    content->addSubview(cell->m_sysLabel);

    // Added after the picture, and the count after the badge, so that the badge lies over the
    // picture and the count over the badge.
    cell->m_notReadBtn = ImageView::make();
    cell->m_notReadBtn->setImage(offchatpictures::stretchable("offUnReadImage", 8, 0));
    cell->m_notReadBtn->setHidden(true);
    content->addSubview(cell->m_notReadBtn);
    cell->m_notReadLabel = label({}, Font::boldSystemFontOfSize(12), Color::whiteColor(), TextAlignment::Center);
    cell->m_notReadLabel->setHidden(true);
    content->addSubview(cell->m_notReadLabel);
    cell->placeContent();
    return cell;
}

// The old line is removed only if it still sits in this content view; one that has since moved to
// another parent is left there. Null just clears the line.
void OffMsgClassCell::setSeparatorView(std::shared_ptr<View> line) {
    auto content = contentView();
    if (m_separatorView && m_separatorView != line && m_separatorView->superview() == content)
        m_separatorView->removeFromSuperview();
    m_separatorView = std::move(line);
    if (!m_separatorView) return;
    content->addSubview(m_separatorView);
    placeContent();
}

void OffMsgClassCell::placeContent() {
    auto content = contentView();
    const double width = content->bounds().width();
    const double textWidth = std::max(0.0, width - kTextEnd - kTextX);
    const double lineWidth = std::max(0.0, width - kTextBesideTimeEnd - kTextX);
    m_titleLabel->setFrame({{kTextX, 8}, {textWidth, 20}});
    m_contentLabel->setFrame({{kTextX, 32}, {lineWidth, 18}});
    m_sysLabel->setFrame({{kTextX, 32}, {lineWidth, 18}});
    m_roomLabel->setFrame({{width - kRightMargin - kRoomWidth, 8}, {kRoomWidth, 20}});
    m_timeLabel->setFrame({{width - kRightMargin - kTimeWidth, 34}, {kTimeWidth, 16}});
    // The list's preview of the last line takes the text line's width, clipped there, short of
    // the time (which moves left while the row shows its delete button).
    for (const auto& sub : content->subviews()) {
        if (!std::dynamic_pointer_cast<OffChatFaicalView>(sub)) continue;
        Rect frame = sub->frame();
        frame.size.width = lineWidth;
        sub->setFrame(frame);
        sub->setClipsToBounds(true);
    }
    if (m_separatorView && m_separatorView->superview() == content) {
        Rect line = m_separatorView->frame();
        line.origin.x = 0;
        line.size.width = width;
        m_separatorView->setFrame(line);
    }
}

void OffMsgClassCell::layoutSubviews() {
    // The base class lays out first, so that the frames below are computed from the content view's
    // width after that step.
    TableViewCell::layoutSubviews();
    placeContent();
}

void OffMsgClassCell::setSysStr(std::string text) {
    m_sysStr = std::move(text);
    m_sysLabel->setText(m_sysStr);
}

// Fills the labels, then chooses the picture: a known address with a sender is loaded, a room item
// without one shows the placeholder and starts a lookup, and an item with no room gets its notice
// picture.
void OffMsgClassCell::setItem(std::shared_ptr<OffMsgListItem> item) {
    // A lookup for the row's former item (a reused cell) must not land on this one.
    cancelLookup();
    m_item = std::move(item);
    if (!m_item) return;
    // Cleared first because an item with room number 0 sets no text, and a reused cell would keep
    // the former number.
    m_roomLabel->setText({});
    m_titleLabel->setText(m_item->strFromNickName);
    if (m_item->roomid != 0) m_roomLabel->setText(std::to_string(m_item->roomid));

    m_timeLabel->setText(platform::utf8CharacterCount(m_item->strTime) > kLongestTime
                             ? firstCharacters(m_item->strTime, kShortenedTime)
                             : m_item->strTime);

    if (!m_item->strIconUrl.empty() && m_item->fromUid != 0) {
        showPicture(m_item->strIconUrl);
    } else {
        // A load still running for the former item would otherwise replace the picture set below.
        m_imageView->cancelCurrentImageLoad();
        if (m_item->roomid != 0) {
            m_imageView->setImage(offchatpictures::avatarPlaceholder());
            startLookup();
        } else {
            m_imageView->setImage(offchatpictures::named(noticePicture(m_item->strFromNickName), {50, 50}));
        }
    }

    const int unread = m_item->unReadCount;
    m_notReadBtn->setHidden(unread < 1);
    m_notReadLabel->setHidden(unread < 1);
    if (unread >= 1) {
        // The badge widens with the digits and shifts left: a count of 5 spans x 50 to 67, 25
        // spans 46 to 71 and 100 spans 43 to 74. The number's field is 3 points narrower and
        // centred, so for 100 it starts at 44.5 and is 28 wide.
        const double width = unread >= 100 ? 31 : unread >= 10 ? 25 : 17;
        const double field = width - 3;
        const double x = unread >= 100 ? 43 : unread >= 10 ? 46 : 50;
        m_notReadBtn->setFrame({{x, 0}, {width, 18}});
        m_notReadLabel->setFrame({{x + (width - field) / 2, 0}, {field, 18}});
        m_notReadLabel->setText(std::to_string(unread));
    }
    m_imageView->setFrame({{10, 4}, {50, 50}});
}

// The completion holds the cell weakly, so a load does not keep a discarded row alive. Greying
// waits for the completion because it works on the picture then in the view; a failed load has no
// image and is left alone.
void OffMsgClassCell::showPicture(const std::string& url) {
    std::weak_ptr<OffMsgClassCell> weak = std::static_pointer_cast<OffMsgClassCell>(shared_from_this());
    m_imageView->setImageWithURLPlaceholderImage(url, offchatpictures::avatarPlaceholder(),
                                                 [weak](const std::shared_ptr<Image>& image, const std::string&) {
                                                     auto cell = weak.lock();
                                                     if (cell && image) cell->greyIfOffline();
                                                 });
}

void OffMsgClassCell::greyIfOffline() {
    // State 1 is the only one that keeps the colours.
    if (!m_item || m_item->state == 1) return;
    // If no grey copy can be made, the coloured picture stays.
    if (auto grey = createGrayCopy(m_imageView->image())) m_imageView->setImage(grey);
}

void OffMsgClassCell::showPlaceholder(bool grey) {
    m_imageView->setImage(offchatpictures::avatarPlaceholder());
    if (grey) greyIfOffline();
}

void OffMsgClassCell::startLookup() {
    cancelLookup();
    // Made on first use and kept for later lookups, since it refers to the cell and not to a
    // particular item.
    if (!m_lookup) m_lookup = std::make_shared<Lookup>(std::static_pointer_cast<OffMsgClassCell>(shared_from_this()));
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        ServiceRoots::webRoot() + kPhotoPath + std::to_string(m_item->fromUid), "POST", platform::Value(),
        PRequest::kPostDataForm, {}, m_lookup);
    m_request->connect();
}

void OffMsgClassCell::parserUpdateJsonData(const ReplyEnvelope& reply) {
    // An unsuccessful reply changes nothing: the placeholder set by setItem stays in colour.
    if (!reply.isSuccess()) return;
    if (reply.root()["hasPhoto"].stringValue() == "1")
        didDownloadAvatar("http://" + reply.root()["photo"].stringValue());
    else
        didFailerDownloadAvatar();
}

// Writing the address to the item lets a later setItem with the same item load the picture without
// another lookup.
void OffMsgClassCell::didDownloadAvatar(const std::string& url) {
    if (!m_item) return;
    m_item->strIconUrl = url;
    showPicture(url);
    // Greys what the view shows now, while the picture may still be loading; the load's completion
    // greys the new picture in turn.
    greyIfOffline();
    PDataBase store;
    store.open();
    const auto userid = UserStatus::getGlobalUserStatus()->userid();
    // The address is filed under the current user's id and the partner's; without a user id, 0 is
    // used.
    store.updateOffListIconUidSetFromIdSetIconUrl(userid ? std::strtoll(userid->c_str(), nullptr, 10) : 0,
                                                  m_item->fromUid, url);
    store.close();
    // Told last, when item and database already hold the address. The index is the one given
    // through setIndex, so it must be kept current when the cell is reused.
    if (auto delegate = m_delegate.lock()) delegate->OffMsgCellDidDownloadAvatarCellIndex(url, m_index);
}

void OffMsgClassCell::didFailerDownloadAvatar() { showPlaceholder(true); }
