/*
 * Builds a tile's views once and refills them for each topic. The factory creates the object and
 * then runs build, which makes the subviews and wires the button, so setBrisko can assume that
 * they exist. setBrisko changes texts, pictures and badges and keeps the topic, which a later tap
 * hands to the delegate.
 */
#include "debate/views/BriskoCellView.h"

#include "core/models/Room.h"
#include "debate/models/Brisko.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"

using namespace platform::ui;

namespace {

constexpr double kCoverWidth = 147;
constexpr double kCoverHeight = 87;
constexpr double kBadgeWidth = 53;
constexpr double kBadgeHeight = 14;
constexpr double kTitleHeight = 30;

std::shared_ptr<ImageView> imageView(const Rect& frame, const std::string& image) {
    auto view = ImageView::make(frame);
    view->setImage(Image::imageNamed(image));
    return view;
}

std::shared_ptr<Label> label(const Rect& frame, double size) {
    auto view = Label::make(frame);
    view->setFont(Font::systemFontOfSize(size));
    view->setBackgroundColor(Color::clearColor());
    return view;
}

}  // namespace

std::shared_ptr<BriskoCellView> BriskoCellView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<BriskoCellView>(frame);
    // Kept out of the constructor because build calls shared_from_this, which works only once a
    // shared_ptr owns the view.
    view->build();
    return view;
}

BriskoCellView::BriskoCellView(const Rect& frame) : View(frame) {}

void BriskoCellView::build() {
    m_liveImageView = WebImageView::make(Rect{0, 0, kCoverWidth, kCoverHeight});
    m_liveImageView->setImage(Image::imageNamed("Icon.png"));
    addSubview(m_liveImageView);

    m_avatar = imageView(Rect{0, 0, kBadgeWidth, kBadgeHeight}, "roomIdBg.png");
    addSubview(m_avatar);
    m_numLabel = label(Rect{0, 0, kBadgeWidth, kBadgeHeight}, 9);
    m_numLabel->setTextColor(Color::whiteColor());
    m_avatar->addSubview(m_numLabel);

    // 147 - 53 = 94, so a badge placed here ends flush with the cover's right edge.
    const double right = kCoverWidth - kBadgeWidth;
    m_liveImage = imageView(Rect{right, 0, kBadgeWidth, kBadgeHeight}, "Briskolive@2x");
    addSubview(m_liveImage);
    m_soonBeginImage = imageView(Rect{kCoverWidth - 48, 0, 48, 12.5}, "BriskoSoonBegin@2x");
    addSubview(m_soonBeginImage);
    m_playNumBg = imageView(Rect{right, 0, kBadgeWidth, kBadgeHeight}, "playNumBg.png");
    addSubview(m_playNumBg);
    m_playNumLabel = label(Rect{0, 0, kBadgeWidth, kBadgeHeight}, 9);
    m_playNumLabel->setTextColor(Color::whiteColor());
    m_playNumLabel->setTextAlignment(TextAlignment::Center);
    m_playNumBg->addSubview(m_playNumLabel);

    m_titleLabel =
        label(Rect{(bounds().size.width - 138) / 2, bounds().size.height - kTitleHeight, 138, kTitleHeight}, 10);
    // In a tile of 160 × 170 the title's frame starts at x (160 - 138) / 2 = 11 and y 170 - 30 =
    // 140.
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setText("Brisko标题");
    addSubview(m_titleLabel);

    // Added last so that it lies over the cover and badges and gets their touches; the title is
    // outside its frame.
    m_button = Button::make(Rect{0, 0, kCoverWidth, kCoverHeight});
    m_button->setBackgroundColor(Color::clearColor());
    // Weak, because the tile owns the button and the button owns its actions; a strong pointer
    // would keep the tile alive for good.
    std::weak_ptr<BriskoCellView> weak = std::static_pointer_cast<BriskoCellView>(shared_from_this());
    m_button->addAction(
        [weak](const std::shared_ptr<Control>& sender) {
            if (weak.lock()) sender->setBackgroundColor(Color::colorWithWhiteAlpha(1, 0.2));
        },
        ControlEvent::TouchDown);
    m_button->addAction(
        [weak](const std::shared_ptr<Control>& sender) {
            // Cleared before the tile is looked up, so the highlight goes even when there is no
            // tile or delegate left to tell.
            sender->setBackgroundColor(Color::clearColor());
            auto self = weak.lock();
            if (!self) return;
            if (auto delegate = self->m_delegate.lock()) delegate->pushToRoom(self->m_brisko);
        },
        ControlEvent::TouchUpInside);
    // Without this a touch that slides off or is cancelled would leave the highlight on.
    m_button->addAction([](const std::shared_ptr<Control>& sender) { sender->setBackgroundColor(Color::clearColor()); },
                        ControlEvent::TouchUpOutside | ControlEvent::TouchCancel);
    addSubview(m_button);
}

void BriskoCellView::showBadges(bool live, bool soon, bool playCount) {
    m_liveImage->setHidden(!live);
    m_soonBeginImage->setHidden(!soon);
    m_playNumBg->setHidden(!playCount);
    m_playNumLabel->setHidden(!playCount);
}

void BriskoCellView::setBrisko(const std::shared_ptr<Brisko>& topic) {
    m_brisko = topic;
    // A null topic replaces the stored one, but the views are not touched.
    if (!topic) return;
    m_room = topic->room;
    m_numLabel->setText(topic->roomId);
    if (m_room)
        m_liveImageView->setImageWithURLPlaceholderImage(m_room->bkIconUrl(),
                                                         Image::imageNamed("BriskoListDefault.png"));
    m_titleLabel->setText(topic->title);
    // 999 is shown as it is, 1000 and above as "999+", which keeps the text short enough for the
    // small badge.
    m_playNumLabel->setText(topic->playNum < 1000 ? std::to_string(topic->playNum) : "999+");
    m_button->setTag(m_room ? static_cast<int>(m_room->roomId()) : 0);
    switch (topic->status) {
        case Brisko::kStateOver: showBadges(false, false, true); break;
        case Brisko::kStateLive: showBadges(true, false, false); break;
        case Brisko::kStateNotBegun: showBadges(false, true, false); break;
        default: break;
    }
}
