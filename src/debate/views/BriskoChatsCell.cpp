/*
 * Shows one chat post, with frames computed by hand from measured text. The factory stores the
 * handlers and build creates the views once; setMessage then runs for each post. It measures the
 * name line into a HeaderFit, lays the header out by sender, places the body at the edge the
 * header returns, and puts the follow bar at the bottom the body returns, so these steps depend on
 * their order. Taps leave through the three handlers, while follow notifications update the bar of
 * a cell whose post has the matching user.
 */
#include "debate/views/BriskoChatsCell.h"

#include "debate/DebateSettingsKeys.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ColorHex.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {

constexpr double kWidth = 320;
constexpr double kAvatar = 56;
constexpr double kMargin = 8;
constexpr double kLevel = 15;
constexpr double kBadgeWidth = 36;
constexpr double kBadgeHeight = 16;
constexpr double kNameTop = 10;
constexpr double kBubbleTop = 38;

std::shared_ptr<Image> stretched(const std::string& name, double left, double top) {
    auto picture = Image::imageNamed(name);
    // The caps are the left and top parts that keep their size, so corners stay sharp while the
    // middle grows. A picture that isn't found gives null.
    return picture ? picture->stretchableImageWithLeftCapWidthTopCapHeight(left, top) : nullptr;
}

// Read afresh on each call, so a changed setting counts from the next tap or notification.
bool followDefault() { return platform::UserDefaults::standard().boolForKey(settings::kFollowDefault); }

Size nameSize(const std::string& text) {
    // The font must stay the same as that of the name and reply labels, whose frames use this
    // width. The 1200 limit leaves room for long names on one line.
    return TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(text, Font::systemFontOfSize(12), {1200, 25},
                                                                   LineBreakMode::WordWrapping);
}

// Runs `fn` on the cell on the main thread: at once there, else queued.
template <typename Fn>
void onMain(const std::weak_ptr<BriskoChatsCell>& weak, Fn fn) {
    // Views may be touched on the main thread only, and a notification can be posted from another
    // one.
    if (platform::RunLoop::isMainThread()) {
        if (auto self = weak.lock()) fn(*self);
        return;
    }
    // The queue holds just the weak pointer, so a cell destroyed before its turn is skipped, not
    // kept alive.
    platform::dispatch::async(platform::dispatch::mainQueue(), [weak, fn] {
        if (auto self = weak.lock()) fn(*self);
    });
}

}  // namespace

// ---- BriskoCellGiftView ----------------------------------------------------------------

std::shared_ptr<BriskoCellGiftView> BriskoCellGiftView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<BriskoCellGiftView>(frame);
    // The constructor made these two views; they are attached here, once the view has a shared
    // owner.
    view->addSubview(view->m_coinView);
    view->addSubview(view->m_coinLabel);
    return view;
}

BriskoCellGiftView::BriskoCellGiftView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clearColor());
    m_coinView = ImageView::make({0, 11, 18, 18});
    m_coinView->setImage(Image::imageNamed("briskogift@2x"));
    m_coinLabel = Label::make({18, 0, 0, 40});
    m_coinLabel->setFont(Font::systemFontOfSize(12));
    m_coinLabel->setTextColor(Color::grayColor());
    m_coinLabel->setTextAlignment(TextAlignment::Left);
    m_coinLabel->setBackgroundColor(Color::clearColor());
    // Hidden until setGiftCount gets a count other than zero.
    m_coinView->setHidden(true);
    m_coinLabel->setHidden(true);
}

void BriskoCellGiftView::setGiftCount(int32_t count) {
    m_giftCount = count;
    const bool none = count == 0;
    m_coinView->setHidden(none);
    m_coinLabel->setHidden(none);
    m_coinLabel->setText(none ? std::string() : fmt::format("×{}", count));
    // The coin takes the first 18, so a view 40 wide leaves 22 for the text. The frame has to be
    // set before the count, and max keeps the width at zero for a view narrower than the coin.
    m_coinLabel->setFrame({18, 0, std::max(0.0, frame().size.width - 18), frame().size.height});
}

// ---- BriskoCellBottomView --------------------------------------------------------------

std::shared_ptr<BriskoCellBottomView> BriskoCellBottomView::initWithFrameSelectHandler(const Rect& frame,
                                                                                       BriskoSelectHandler handler) {
    auto view = std::make_shared<BriskoCellBottomView>(frame);
    view->m_handler = std::move(handler);
    auto background = ImageView::make({0, 0, kWidth, kHeight});
    background->setImage(Image::imageNamed("briskochatsBottomBg@2x.png"));
    view->addSubview(background);
    view->addSubview(view->m_atBtn);
    view->addSubview(view->m_atCountLabel);
    view->addSubview(view->m_shareBtn);
    view->addSubview(view->m_supportBtn);
    // The bar owns the buttons, so their actions hold it weakly to avoid a cycle.
    std::weak_ptr<BriskoCellBottomView> weak = std::static_pointer_cast<BriskoCellBottomView>(view->shared_from_this());
    for (const auto& button : {view->m_atBtn, view->m_shareBtn, view->m_supportBtn}) {
        button->addTarget(
            view,
            [weak](const std::shared_ptr<Control>& sender) {
                if (auto self = weak.lock()) self->btnAction(sender->tag());
            },
            ControlEvent::TouchUpInside);
    }
    return view;
}

BriskoCellBottomView::BriskoCellBottomView(const Rect& frame) : View(frame) {
    m_atBtn = Button::make({20, 0, 60, kHeight});
    // The tags 1, 2 and 3 are what the select handler receives, and btnAction tests for 3, so they
    // must change together.
    m_atBtn->setTag(1);
    m_atBtn->setImageForState(Image::imageNamed("cellBtnAt@2x.png"), ControlStates::Normal);
    m_atCountLabel = Label::make({80, 0, 60, kHeight});
    m_atCountLabel->setFont(Font::systemFontOfSize(12));
    m_atCountLabel->setTextColor(hexChangeFloat("a3acb6"));
    m_atCountLabel->setBackgroundColor(Color::clearColor());
    m_shareBtn = Button::make({140, 0, 60, kHeight});
    m_shareBtn->setTag(2);
    m_shareBtn->setImageForState(Image::imageNamed("cellBtnShare@2x.png"), ControlStates::Normal);
    m_supportBtn = Button::make({240, 0, 60, kHeight});
    m_supportBtn->setTag(3);
    m_supportBtn->setImageForState(Image::imageNamed("cellBtnFollow@2x.png"), ControlStates::Normal);
}

void BriskoCellBottomView::updateFollowFollowType(int32_t count, int32_t type) {
    // -1 means that the count isn't known and keeps the number shown; onUpdateFollow passes it
    // because its notification is read for the type alone.
    if (count != -1) m_atCountLabel->setText(fmt::format("{}", count));
    m_followType = type;
    const char* picture = type == 0   ? "cellBtnFollow@2x.png"
                          : type == 1 ? "cellBtnFollowed@2x.png"
                          : type == 2 ? "cellBtnBothFollow@2x.png"
                                      : nullptr;
    // A type outside 0 to 2 keeps the present picture, but it is stored and, not being 0, still
    // makes btnAction stop a follow tap.
    if (picture) m_supportBtn->setImageForState(Image::imageNamed(picture), ControlStates::Normal);
}

void BriskoCellBottomView::btnAction(int tag) {
    // A user already followed isn't reported to the handler again; the tap ends in a message, or
    // in nothing when the follow setting is on. The other two buttons ignore the follow type.
    if (tag == 3 && m_followType != 0) {
        if (!followDefault()) Toast::showText("您已经关注了该用户！");
        return;
    }
    if (m_handler) m_handler(tag, m_userIdx, m_userName);
}

// ---- BriskoChatsCell -------------------------------------------------------------------

std::string BriskoChatsCell::getGangTypeType(int32_t number, int32_t kind) {
    static const char* const kNames[] = {"置顶", "沙发", "板凳", "地板"};
    // The cast turns a negative number into a huge one, so one comparison guards both ends of the
    // table. Number 1 gives "沙发" for kind 2 and an empty text otherwise; 5 gives "5杠" for either
    // kind.
    if (static_cast<uint32_t>(number) <= 3) return kind == 2 ? kNames[number] : std::string();
    return fmt::format("{}杠", number);
}

std::string BriskoChatsCell::getGangImageName(int32_t number) {
    // In the same order as the names in getGangTypeType, since the same number picks from both
    // tables. Numbers outside 0 to 3, negative ones too, get the common picture.
    static const char* const kPictures[] = {"zhiding@2x.png", "shafa@2x.png", "bandeng@2x.png", "diban@2x.png"};
    return static_cast<uint32_t>(number) <= 3 ? kPictures[number] : "gangImage@2x.png";
}

std::string BriskoChatsCell::getImageNameWith(int32_t level) {
    // Level 99 gives "lv99.png" and level 100 gives "ld100.png".
    return level < 100 ? fmt::format("lv{}.png", level) : fmt::format("ld{}.png", level);
}

Size BriskoChatsCell::measureContent(const std::string& text) {
    // Font and wrapping must match those of m_contentLabel, or the frame computed from this size
    // would cut the text. Lines wrap at 210.
    return TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(text, Font::systemFontOfSize(14), {210, 1000},
                                                                   LineBreakMode::CharWrapping);
}

BriskoChatsCell::BriskoChatsCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The observers are registered under the bare address of the cell, so they must go before that
// address can belong to another object.
BriskoChatsCell::~BriskoChatsCell() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

std::shared_ptr<BriskoChatsCell> BriskoChatsCell::initWithStyleReuseIdentifierSelectHandlerShowImageHandlerAvatarHander(
    TableViewCellStyle style, std::string reuseIdentifier, BriskoSelectHandler selectHandler,
    BriskoShowImageHandler showImageHandler, BriskoAvatarHandler avatarHandler) {
    auto cell = std::make_shared<BriskoChatsCell>(style, std::move(reuseIdentifier));
    cell->m_selectHandler = std::move(selectHandler);
    cell->m_showImageHandler = std::move(showImageHandler);
    cell->m_avatarHandler = std::move(avatarHandler);
    // Runs after the handlers are stored, because buildPostViews passes the select handler to the
    // bar, and after make_shared, because makeMaskButton and observeFollowUpdates call
    // shared_from_this.
    cell->build();
    return cell;
}

// Built back to front: the poster's views, the labels, then the post's own.
void BriskoChatsCell::build() {
    auto& content = *contentView();
    buildPosterViews(content);
    buildLabels(content);
    buildPostViews(content);
    setBackgroundColor(hexChangeFloat("f4f5f7"));
    setSelectionStyle(TableViewCellSelectionStyle::None);
    observeFollowUpdates();
}

// A clear button over the avatar (tag 1) or the post (tag 2), reporting its touch.
std::shared_ptr<Button> BriskoChatsCell::makeMaskButton(int tag) {
    std::weak_ptr<BriskoChatsCell> weak = std::static_pointer_cast<BriskoChatsCell>(shared_from_this());
    // Made without a frame; the layout of each post places it over the avatar or the picture.
    auto button = Button::make();
    button->setTag(tag);
    button->setBackgroundColor(Color::clearColor());
    button->addTarget(
        shared_from_this(),
        [weak](const std::shared_ptr<Control>& sender) {
            if (auto self = weak.lock()) self->maskButtonAction(sender->tag());
        },
        ControlEvent::TouchUpInside);
    return button;
}

void BriskoChatsCell::buildPosterViews(View& content) {
    m_cellBgImageView = ImageView::make();
    m_cellBgImageView->setImage(stretched("briskochatsCellBg@2x.png", 20, 20));
    // Stays hidden until layOutBottom finds that the bar is to be shown.
    m_cellBgImageView->setHidden(true);
    content.addSubview(m_cellBgImageView);

    m_avatar = WebImageView::make();
    m_avatar->setImage(Image::imageNamed("boy.bmp"));
    m_avatar->setCornerRadius(4);
    m_avatar->setClipsToBounds(true);
    content.addSubview(m_avatar);

    m_gzTagImageView = ImageView::make();
    m_gzTagImageView->setImage(Image::imageNamed("gangzhuTagImage"));
    m_gzTagImageView->setHidden(true);
    content.addSubview(m_gzTagImageView);

    // Added after the avatar and the host's tag, so that neither covers it and takes its touches.
    m_avatarBtn = makeMaskButton(1);
    content.addSubview(m_avatarBtn);

    m_levelImageView = ImageView::make();
    content.addSubview(m_levelImageView);

    m_giftView = BriskoCellGiftView::initWithFrame({});
    content.addSubview(m_giftView);
}

void BriskoChatsCell::buildLabels(View& content) {
    m_countImageView = ImageView::make();
    content.addSubview(m_countImageView);
    m_countLabel = Label::make();
    m_countLabel->setFont(Font::boldSystemFontOfSize(8));
    m_countLabel->setTextColor(Color::whiteColor());
    m_countLabel->setTextAlignment(TextAlignment::Center);
    m_countLabel->setNumberOfLines(0);
    m_countLabel->setBackgroundColor(Color::clearColor());
    content.addSubview(m_countLabel);

    m_resCountLabel = Label::make();
    m_resCountLabel->setFont(Font::systemFontOfSize(12));
    m_resCountLabel->setTextColor(Color::redColor());
    m_resCountLabel->setBackgroundColor(Color::clearColor());
    content.addSubview(m_resCountLabel);

    m_usrLabel = Label::make();
    m_usrLabel->setFont(Font::systemFontOfSize(12));
    m_usrLabel->setTextColor(hexChangeFloat("818181"));
    m_usrLabel->setBackgroundColor(Color::clearColor());
    content.addSubview(m_usrLabel);

    m_dateLabel = Label::make();
    m_dateLabel->setFont(Font::systemFontOfSize(9));
    m_dateLabel->setTextColor(Color::whiteColor());
    m_dateLabel->setBackgroundColor(hexChangeFloat("bdc8d5"));
    m_dateLabel->setTextAlignment(TextAlignment::Center);
    m_dateLabel->setCornerRadius(4);
    m_dateLabel->setClipsToBounds(true);
    content.addSubview(m_dateLabel);

    m_stateLabel = Label::make();
    m_stateLabel->setFont(Font::systemFontOfSize(12));
    m_stateLabel->setBackgroundColor(Color::clearColor());
    content.addSubview(m_stateLabel);
}

void BriskoChatsCell::buildPostViews(View& content) {
    m_bubbleImageView = ImageView::make();
    content.addSubview(m_bubbleImageView);

    m_contentLabel = Label::make();
    m_contentLabel->setFont(Font::systemFontOfSize(14));
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setLineBreakMode(LineBreakMode::CharWrapping);
    m_contentLabel->setBackgroundColor(Color::clearColor());
    content.addSubview(m_contentLabel);

    m_imageView = WebImageView::make();
    m_imageView->setCornerRadius(4);
    m_imageView->setClipsToBounds(true);
    content.addSubview(m_imageView);

    // Lies over the picture. Posts without a picture give it an empty frame through clearPicture,
    // so it can't be tapped there.
    m_maskButton = makeMaskButton(2);
    content.addSubview(m_maskButton);

    // The bar gets its own copy of the handler, so assigning m_selectHandler later wouldn't reach
    // it.
    m_bottomView = BriskoCellBottomView::initWithFrameSelectHandler({0, 0, kWidth, BriskoCellBottomView::kHeight},
                                                                    m_selectHandler);
    m_bottomView->setHidden(true);
    content.addSubview(m_bottomView);
}

// Follow counts and follow states change in every cell that shows the user.
void BriskoChatsCell::observeFollowUpdates() {
    std::weak_ptr<BriskoChatsCell> weak = std::static_pointer_cast<BriskoChatsCell>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(notification::kBriskoUpdateAtRel, this, [weak](const platform::Notification& n) {
        // The info is copied out of the notification because the work may be queued and run after
        // the notification is gone.
        onMain(weak, [info = n.userInfo](BriskoChatsCell& c) { c.onUpdateAtRel(info); });
    });
    center.addObserver(notification::kBriskoUpdateFollow, this, [weak](const platform::Notification& n) {
        onMain(weak, [info = n.userInfo](BriskoChatsCell& c) { c.onUpdateFollow(info); });
    });
}

void BriskoChatsCell::onUpdateAtRel(const platform::Value& info) {
    if (!m_message || !m_bottomView) return;
    // Cells that show another user's post ignore the update.
    if (m_message->idx != info["uid"].stringValue()) return;
    m_bottomView->updateFollowFollowType(info["nAtNum"].intValue(), info["nFan"].intValue());
}

void BriskoChatsCell::onUpdateFollow(const platform::Value& info) {
    const std::string to = info["nToUseridx"].stringValue();
    const bool quiet = followDefault();
    // "-1" stands for a user who was followed already, so there is no cell to update.
    if (to == "-1") {
        if (!quiet) Toast::showText("您已经关注了该用户！");
        return;
    }
    Toast::showText(quiet ? "谢谢参与您已经成为杠主的粉丝！" : "关注成功！");
    // The bar keeps its count. An nType of "2" selects the picture for following both ways, any
    // other value the plain followed one.
    if (m_message && m_bottomView && m_message->idx == to)
        m_bottomView->updateFollowFollowType(-1, info["nType"].stringValue() == "2" ? 2 : 1);
}

void BriskoChatsCell::maskButtonAction(int tag) {
    if (!m_message) return;
    if (tag == 1) {
        if (m_avatarHandler) m_avatarHandler(m_message->idx, m_message->userName, m_message->avatarUrl);
        return;
    }
    if (!m_showImageHandler) return;
    // A copy, so the stored message keeps its address for the small picture. "pic_s.jpg" is handed
    // on as "pic.jpg"; an address without "_s." goes out unchanged.
    std::string url = m_message->messageContent;
    if (url.find("_s.") != std::string::npos) {
        for (size_t at = url.find("_s"); at != std::string::npos; at = url.find("_s", at)) url.erase(at, 2);
    }
    m_showImageHandler(url, m_imageView);
}

// What the header's layout needs measured: the name and reply texts, the time badge and the
// gift count's width.
struct BriskoChatsCell::HeaderFit {
    Size name;
    Size answered;
    // Includes 8 of padding around the text; zero when the post has no time.
    double timeWidth = 0;
    double timeHeight = 0;
    // Includes the 18 that the coin takes.
    double giftWidth = 0;
};

void BriskoChatsCell::setMessage(std::shared_ptr<BriskoChatMessage> message) {
    m_message = std::move(message);
    // Null forgets the old post, which makes taps on the avatar and picture do nothing, and leaves
    // the views as they are.
    if (!m_message) return;
    // A reference into the shared object: clearing msgState and setting giftCount to zero below is
    // seen by whoever else holds the message.
    BriskoChatMessage& m = *m_message;
    m.msgState.clear();
    m_stateLabel->setText(m.msgState);
    showAvatar(m.avatarUrl);

    // Time: the part after the first space.
    std::string time;
    if (!m.date.empty()) {
        const size_t space = m.date.find(' ');
        // "day 08:05" gives "08:05"; a date without a space is shown whole.
        time = space == std::string::npos ? m.date : m.date.substr(space + 1);
    }
    m_dateLabel->setText(time);

    // Number badge.
    m_countLabel->setFont(Font::boldSystemFontOfSize(m.index < 100 ? 8 : 6.5));
    // Kind 1 gives no text for 0 to 3, so the badge shows just its picture there; 12 is written
    // out as "12杠".
    m_countLabel->setText(getGangTypeType(m.index, 1) + " ");
    m_countImageView->setImage(Image::imageNamed(getGangImageName(m.index)));

    // Cells are reused and layOutOwnHeader doesn't touch the tag, so an own post would otherwise
    // keep the tag of a host's post shown before it.
    m_gzTagImageView->setHidden(true);

    // Layout by sender.
    const bool own = m.fromType == 0;
    const bool host = m.fromType == 2;
    // Set before the header is measured and the gift view filled, so a host's post shows no gifts.
    if (host) m.giftCount = 0;
    const HeaderFit fit = showNames(m, own, host, time);
    // The bubble's left edge for others' posts, its right edge for own posts.
    const double bubbleEdge = own ? layOutOwnHeader(fit) : layOutOthersHeader(fit, host);
    // Has to follow the header layout, which sets the gift view's frame from which the label's
    // width is taken.
    m_giftView->setGiftCount(m.giftCount);
    const double contentBottom = layOutBody(m, own ? "GreySelf" : host ? "Yellow" : "Light Green", own, bubbleEdge);

    m_levelImageView->setImage(Image::imageNamed(getImageNameWith(m.level)));
    layOutBottom(m, contentBottom);
}

void BriskoChatsCell::showAvatar(const std::string& url) {
    if (url.empty()) {
        // In a reused cell the former poster's picture may still be loading and would replace the
        // default one when it arrives.
        m_avatar->cancelCurrentImageLoad();
        m_avatar->setImage(Image::imageNamed("boy.bmp"));
    } else {
        m_avatar->setImageWithURLPlaceholderImage(url, Image::imageNamed("boy.bmp"));
    }
}

// The name line: "我" (and whom it answers) for own posts, a host's reply with the number it
// answers, or the poster (and whom it answers).
BriskoChatsCell::HeaderFit BriskoChatsCell::showNames(const BriskoChatMessage& m, bool own, bool host,
                                                      const std::string& time) {
    std::string name;
    std::string answered;
    if (own) {
        name = m.atUserName.empty() ? "我" : fmt::format("我 @ {}", m.atUserName);
    } else if (host && m.parent != 0) {
        name = fmt::format("{}: 回复 ", m.userName);
        // Kept out of the name because its own label draws it in red. Kind 2 spells out the first
        // numbers: parent 1 gives "沙发", parent 5 gives "5杠".
        answered = getGangTypeType(m.parent, 2);
    } else {
        name = m.atUserName.empty() ? m.userName : fmt::format("{} @ {}", m.userName, m.atUserName);
    }
    m_usrLabel->setText(name);
    // An empty text also wipes the number left by an earlier post.
    m_resCountLabel->setText(answered);
    HeaderFit fit;
    fit.name = nameSize(name);
    fit.answered = nameSize(answered);
    const Size timeFit = TextMetrics::sizeWithFont(time, Font::systemFontOfSize(9));
    // The 8 leaves 4 on either side of the centred text. Without a time both sizes are zero, so
    // the badge's coloured background disappears too.
    fit.timeWidth = time.empty() ? 0 : timeFit.width + 8;
    fit.timeHeight = time.empty() ? 0 : 14;
    fit.giftWidth = nameSize(fmt::format("x{}", m.giftCount)).width + 18;
    return fit;
}

// Own posts: avatar at the right, level, badge and name leftwards from it, the gifts at the left.
double BriskoChatsCell::layOutOwnHeader(const HeaderFit& fit) {
    // 320 - 8 - 56 = 256; everything else in the row is placed leftwards from here.
    const double avatarX = kWidth - kMargin - kAvatar;
    m_avatar->setFrame({avatarX, kNameTop, kAvatar, kAvatar});
    m_avatarBtn->setFrame(m_avatar->frame());
    m_levelImageView->setFrame({avatarX - 4 - kLevel, kNameTop, kLevel, kLevel});
    // The level picture starts at 256 - 4 - 15 = 237, so the badge starts at 237 - 4 - 36 = 197.
    const double badgeX = avatarX - 4 - kLevel - 4 - kBadgeWidth;
    m_countImageView->setFrame({badgeX, kNameTop, kBadgeWidth, kBadgeHeight});
    m_countLabel->setFrame(m_countImageView->frame());
    // The name ends 4 before the badge and grows to the left: a name 60 wide starts at 197 - 4 -
    // 60 = 133.
    const double nameX = badgeX - 4 - fit.name.width;
    m_usrLabel->setTextAlignment(TextAlignment::Right);
    m_usrLabel->setFrame({nameX, kNameTop, fit.name.width, 16});
    // Own posts have no reply number, so its label gets no width.
    m_resCountLabel->setFrame({nameX, kNameTop, 0, 16});
    m_dateLabel->setFrame({nameX - 4 - fit.timeWidth, kNameTop + 1, fit.timeWidth, fit.timeHeight});
    m_giftView->setFrame({kMargin, kBubbleTop, fit.giftWidth, 40});
    // 252, which layOutBody takes as the right edge of the bubble.
    return avatarX - 4;
}

// Others' posts: the mirror image, with the host's tag on the avatar.
double BriskoChatsCell::layOutOthersHeader(const HeaderFit& fit, bool host) {
    m_avatar->setFrame({kMargin, kNameTop, kAvatar, kAvatar});
    m_avatarBtn->setFrame(m_avatar->frame());
    m_gzTagImageView->setHidden(!host);
    m_gzTagImageView->setFrame({kMargin, kNameTop, 20, 20});
    const double levelX = kMargin + kAvatar + 4;
    m_levelImageView->setFrame({levelX, kNameTop, kLevel, kLevel});
    const double badgeX = levelX + kLevel + 4;
    m_countImageView->setFrame({badgeX, kNameTop, kBadgeWidth, kBadgeHeight});
    m_countLabel->setFrame(m_countImageView->frame());
    // The level starts at 8 + 56 + 4 = 68, the badge at 68 + 15 + 4 = 87 and the name at 87 + 36 +
    // 4 = 127.
    const double nameX = badgeX + kBadgeWidth + 4;
    m_usrLabel->setTextAlignment(TextAlignment::Left);
    m_usrLabel->setFrame({nameX, kNameTop, fit.name.width, 16});
    // Follows the name without a gap, since the name text of a host's reply already ends in a
    // space.
    m_resCountLabel->setFrame({nameX + fit.name.width, kNameTop, fit.answered.width, 16});
    m_dateLabel->setFrame(
        {nameX + fit.name.width + fit.answered.width + 4, kNameTop + 1, fit.timeWidth, fit.timeHeight});
    m_giftView->setFrame({kWidth - kMargin - fit.giftWidth, kBubbleTop, fit.giftWidth, 40});
    // 74, which layOutBody takes as the left edge of the bubble.
    return kMargin + kAvatar + 10;
}

// The post's body in its bubble: text, a picture, or text without a bubble; a voice post shows
// neither (its bubble button is the list's). Returns the body's bottom.
double BriskoChatsCell::layOutBody(const BriskoChatMessage& m, const std::string& bubble, bool own, double edge) {
    // The last post in this cell may have hidden the label or the bubble, so both are shown again
    // before the type decides.
    m_contentLabel->setHidden(false);
    m_bubbleImageView->setHidden(false);
    m_bubbleImageView->setImage(stretched(bubble, 20, 26));
    auto placeBubble = [&](double w, double h) {
        // With a width of 124, an own bubble at edge 252 starts at 128, while another's starts at
        // its edge, 74. The result lets the caller inset the contents.
        const double x = own ? edge - w : edge;
        m_bubbleImageView->setFrame({x, kBubbleTop, w, h});
        return x;
    };
    switch (m.showType) {
        case 1: {
            const Size text = measureContent(m.messageContent);
            m_contentLabel->setText(m.messageContent);
            // 24 is a margin of 12 on each side, matching the offsets of the label below.
            const double x = placeBubble(text.width + 24, text.height + 24);
            m_contentLabel->setFrame({x + 12, kBubbleTop + 12, text.width, text.height});
            clearPicture();
            // The bubble ends at 38 + height + 24, so this leaves 5 under it: a text 17 high has
            // its bubble end at 79 and returns 84.
            return text.height + 67;
        }
        case 2: {
            // Pictures at half size, small ones at a fixed size.
            double picW = m.picWidth / 2, picH = m.picHeight / 2;
            // Both sides must be under 110. A picture of 100 × 200 is still halved to 50 × 100,
            // while one of 100 × 100 becomes 72 × 98.
            if (m.picHeight < 110 && m.picWidth < 110) {
                picW = 72;
                picH = 98;
            }
            // Leaves 9 at each side of the picture and 7 above and below it.
            const double x = placeBubble(picW + 18, picH + 14);
            m_imageView->setFrame({x + 9, kBubbleTop + 7, picW, picH});
            m_imageView->setImageWithURLPlaceholderImage(m.messageContent,
                                                         Image::imageNamed("timeline_image_loading.png"));
            m_maskButton->setFrame(m_imageView->frame());
            m_contentLabel->setHidden(true);
            // The last 7 is the space under the bubble: a picture 150 high has its bubble end at
            // 202 and returns 209.
            return kBubbleTop + picH + 14 + 7;
        }
        case 3: {
            const Size text = measureContent(m.messageContent);
            m_contentLabel->setText(m.messageContent);
            // The bubble was made visible above, so an empty frame is what removes it here.
            m_bubbleImageView->setFrame({});
            // Keeps the inset of 12 that text in a bubble has, so both kinds line up: a text 100
            // wide starts at 140 in an own post and at 86 in another's.
            const double x = own ? edge - text.width - 12 : edge + 12;
            m_contentLabel->setFrame({x, kBubbleTop + 12, text.width, text.height});
            clearPicture();
            return text.height + 65;
        }
        default:
            m_contentLabel->setText("");
            m_contentLabel->setHidden(true);
            m_bubbleImageView->setHidden(true);
            clearPicture();
            // A fixed bottom, 24 below the avatar's, which ends at 10 + 56 = 66.
            return 90;
    }
}

void BriskoChatsCell::clearPicture() {
    // Cancelled first, so that a picture still loading for an earlier post can't turn up in this
    // one.
    m_imageView->cancelCurrentImageLoad();
    m_imageView->setFrame({});
    m_maskButton->setFrame({});
}

// The background and the follow bar under the body, when the list shows them.
void BriskoChatsCell::layOutBottom(const BriskoChatMessage& m, double contentBottom) {
    // Ends exactly where the bar starts, so the two join without a gap.
    m_cellBgImageView->setFrame({0, 0, kWidth, contentBottom});
    if (m_isShowBottomView) {
        m_bottomView->setFrame({0, contentBottom, contentView()->bounds().size.width, BriskoCellBottomView::kHeight});
        m_bottomView->setHidden(false);
        m_cellBgImageView->setHidden(false);
    } else {
        // Needed as well as the branch above, because a reused cell may have had the bar on show.
        m_bottomView->setHidden(true);
        m_cellBgImageView->setHidden(true);
    }
    // Set even while the bar is hidden; btnAction reports these two values, so they must belong to
    // the present post.
    m_bottomView->setUserIdx(m.idx);
    m_bottomView->setUserName(m.userName);
}
