/*
 * Builds the vote bar, keeps its two segments and counts in step with the votes, and passes
 * touches on to the handler. Counts come in by notification or through updateVoteBlueVoteRed, and
 * both ways end in setSegments for the coloured widths and sizeLabels for the count frames.
 * setVFrame gives the icons and the button their places and puts the segments back to equal
 * halves, so it belongs before the counts. showGzLogo reads the count frames, so it belongs after
 * them. hideUI and showUI switch visibility and title alone, so counts that arrive while hidden
 * are in place when shown.
 */
#include "debate/views/BriskoSupportBtnView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ColorHex.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// A picture that can't be loaded comes back null, and the check keeps the resize call off it.
std::shared_ptr<Image> stretched(const char* name) {
    auto image = Image::imageNamed(name);
    return image ? image->resizableImageWithCapInsets({26, 1, 0, 1}) : image;
}

// The font size must match the 13 that build gives the count labels, or the frames computed from
// this size would not fit the text. The 1200-point width leaves a count room to stay on one line.
Size measured(const std::string& text) {
    return TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(text, Font::systemFontOfSize(13), {1200, 25},
                                                                   LineBreakMode::CharWrapping);
}

}  // namespace

std::shared_ptr<BriskoSupportBtnView> BriskoSupportBtnView::initWithFrameSelectHandler(const Rect& frame,
                                                                                       SelectHandler handler) {
    // build runs after make_shared because it takes weak_from_this, which would be empty inside
    // the constructor. It also runs before the observer is added, since the callback writes to
    // labels that build creates.
    auto bar = std::make_shared<BriskoSupportBtnView>(frame);
    bar->m_handler = std::move(handler);
    bar->build();
    // The callback holds the bar weakly, so the registration does not keep the bar alive and its
    // destructor can still run.
    std::weak_ptr<View> weak = bar;
    platform::NotificationCenter::defaultCenter().addObserver(
        notification::kBriskoVoteCount, bar.get(), [weak](const platform::Notification& n) {
            auto self = std::static_pointer_cast<BriskoSupportBtnView>(weak.lock());
            if (!self) return;
            const auto& red = n.userInfo["nRed"];
            const auto& blue = n.userInfo["nBlue"];
            self->setSegments(blue.intValue(), red.intValue());
            // A count sent as a string is shown exactly as received, a number is formatted. The
            // segments use the integer value in both cases.
            self->m_leftCoutLabel->setText(blue.isString() ? blue.stringValue() : fmt::format("{}", blue.intValue()));
            self->m_rightCoutLabel->setText(red.isString() ? red.stringValue() : fmt::format("{}", red.intValue()));
            // Comes after both texts are set, because the frames are measured from them.
            self->sizeLabels();
        });
    bar->m_observing = true;
    return bar;
}

BriskoSupportBtnView::~BriskoSupportBtnView() {
    // The flag is set once the factory has registered the observer, so a bar made by the
    // constructor alone skips the removal.
    if (m_observing) platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// The order of addSubview is the drawing order: the background lies at the back, the button covers
// the segments, icons and counts so that it takes their touches, and the vote logo comes last, on
// top.
void BriskoSupportBtnView::build() {
    m_background = ImageView::make({0, 0, 320, 26});
    m_background->setImage(stretched("supportBtnBgimage@2x.png"));
    addSubview(m_background);
    m_leftIV = ImageView::make();
    m_leftIV->setImage(stretched("supportBlueVoteBgs"));
    addSubview(m_leftIV);
    m_rightIV = ImageView::make();
    m_rightIV->setImage(stretched("supportRedVoteBgs"));
    addSubview(m_rightIV);
    m_leftSupportIV = ImageView::make();
    m_leftSupportIV->setImage(Image::imageNamed("supportBlueLike@2x.png"));
    m_leftSupportIV->setBackgroundColor(Color::clearColor());
    addSubview(m_leftSupportIV);
    m_rightSupportIV = ImageView::make();
    m_rightSupportIV->setImage(Image::imageNamed("supportRedLike@2x.png"));
    m_rightSupportIV->setBackgroundColor(Color::clearColor());
    addSubview(m_rightSupportIV);
    auto countLabel = [this](const char* colour, TextAlignment alignment) {
        auto label = Label::make();
        label->setTextColor(hexChangeFloat(colour));
        label->setFont(Font::systemFontOfSize(13));
        label->setTextAlignment(alignment);
        label->setNumberOfLines(0);
        label->setBackgroundColor(Color::clearColor());
        addSubview(label);
        return label;
    };
    m_leftCoutLabel = countLabel("6d94a9", TextAlignment::Left);
    m_rightCoutLabel = countLabel("f16060", TextAlignment::Right);
    m_btn = Button::make();
    m_btn->setTitleColorForState(hexChangeFloat("ffffff"), ControlStates::Normal);
    m_btn->titleLabel()->setTextShadowColor(hexChangeFloat("ee504e"));
    m_btn->titleLabel()->setTextShadowOffset({0.8, 0.8});
    m_btn->titleLabel()->setFont(Font::boldSystemFontOfSize(14));
    m_btn->setBackgroundColor(Color::clearColor());
    m_btn->setTag(0);
    // The button belongs to the bar, so a strong capture here would form a cycle and neither would
    // be freed.
    std::weak_ptr<View> weak = weak_from_this();
    m_btn->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<BriskoSupportBtnView>(weak.lock())) self->btnAction();
        },
        ControlEvent::TouchUpInside);
    addSubview(m_btn);
    m_gzVoteLogo = ImageView::make();
    m_gzVoteLogo->setImage(Image::imageNamed("gzVoteLogo@2x.png"));
    m_gzVoteLogo->setBackgroundColor(Color::clearColor());
    addSubview(m_gzVoteLogo);
}

void BriskoSupportBtnView::setVFrame(const Rect& frame) {
    setFrame(frame);
    const double h = frame.size.height;
    // Equal halves until the next setSegments call divides the width by votes.
    m_leftIV->setFrame({0, 0, 160, h});
    m_rightIV->setFrame({160, 0, 160, h});
    m_leftSupportIV->setFrame({0, 0.5, 24, 24});
    m_rightSupportIV->setFrame({296, 0.5, 24, 24});
    m_leftCoutLabel->setFrame({25, 0, 100, 25});
    m_rightCoutLabel->setFrame({195, 0, 100, 25});
    // Replaces the two count frames just set with ones that fit the current texts.
    sizeLabels();
    m_btn->setFrame({0, 0, 320, h});
}

// The blue count starts at x 25 and grows to the right, the red count ends at x 295, just before
// its icon at 296, and grows to the left. A red text 20 wide is placed from 275 to 295.
void BriskoSupportBtnView::sizeLabels() {
    const Size blue = measured(m_leftCoutLabel->text());
    m_leftCoutLabel->setFrame({25, 6, blue.width, blue.height});
    const Size red = measured(m_rightCoutLabel->text());
    m_rightCoutLabel->setFrame({295 - red.width, 6, red.width, red.height});
}

// Blue takes its share of the 320 points and red the rest, so the two always meet without a gap.
// With 30 blue and 10 red votes, blue is 30 * 320 / 40 = 240 wide and red runs from 240 to 320.
// The parameters are doubles, which keeps the fraction and keeps the sum from overflowing an int.
// A total of 0 takes the other branch, as it can't be divided by.
void BriskoSupportBtnView::setSegments(double blue, double red) {
    if (blue + red != 0) {
        const double w = blue * 320 / (blue + red);
        m_leftIV->setFrame({0, 0, w, 26});
        m_rightIV->setFrame({w, 0, 320 - w, 26});
    } else {
        m_leftIV->setFrame({0, 0, 160, 26});
        m_rightIV->setFrame({160, 0, 160, 26});
    }
}

// The texts must be set before sizeLabels, which measures them.
void BriskoSupportBtnView::updateVoteBlueVoteRed(int32_t blue, int32_t red) {
    m_rightCoutLabel->setText(fmt::format("{}", red));
    m_leftCoutLabel->setText(fmt::format("{}", blue));
    sizeLabels();
    setSegments(blue, red);
}

void BriskoSupportBtnView::showGzLogo(int32_t side) {
    // The logo is 24 wide and keeps 1 point from the count, hence the 25 on the red side: a red
    // count starting at 275 puts the logo from 250 to 274. The position is computed once per call,
    // so call again after the counts change width.
    if (side == 1)
        m_gzVoteLogo->setFrame({m_leftCoutLabel->frame().maxX() + 1, 0.5, 24, 24});
    else if (side == 2)
        m_gzVoteLogo->setFrame({m_rightCoutLabel->frame().minX() - 25, 0.5, 24, 24});
    else
        m_gzVoteLogo->setFrame({});
}

// The background and the button stay visible, so the bar can still be touched while it shows the
// prompt.
void BriskoSupportBtnView::hideUI() {
    m_btn->setTitleForState(kPrompt, ControlStates::Normal);
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             m_leftIV, m_rightIV, m_leftSupportIV, m_rightSupportIV, m_leftCoutLabel, m_rightCoutLabel})
        v->setHidden(true);
}

// Reverses hideUI for the same six views; keep the two lists alike. The button title is replaced
// too, so one set through updateTitile does not outlast this call.
void BriskoSupportBtnView::showUI() {
    m_btn->setTitleForState("", ControlStates::Normal);
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             m_leftIV, m_rightIV, m_leftSupportIV, m_rightSupportIV, m_leftCoutLabel, m_rightCoutLabel})
        v->setHidden(false);
}

void BriskoSupportBtnView::updateTitile(const std::string& title) {
    m_btn->setTitleForState(title, ControlStates::Normal);
}

void BriskoSupportBtnView::btnAction() {
    // The handler may release the last outside reference to the bar; this one keeps it alive until
    // the call returns.
    auto keep = shared_from_this();
    // Runs before the handler, so a handler that calls hideUI has the last word.
    showUI();
    if (m_handler) m_handler(m_btn);
}
