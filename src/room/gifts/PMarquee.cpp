/*
 * Lays out a picture and coloured texts side by side, puts a translucent button behind them and
 * slides the whole row across the screen. The caller sets picture, texts and lap count first and
 * then calls calculateShowFrame, which records the row's width in m_moveWidth and starts the
 * animation through drawRect. That width fixes both the duration and the end position. When the
 * animation stops, the view hides and detaches itself.
 */
#include "room/gifts/PMarquee.h"

#include "platform/foundation/Log.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Screen.h"

#include <algorithm>
#include <cmath>

namespace ui = platform::ui;

namespace {

double screenWidth() { return ui::Screen::mainScreen().bounds().size.width; }

}  // namespace

std::shared_ptr<PMarquee> PMarquee::initWithFrame(const ui::Rect& frame) { return std::make_shared<PMarquee>(frame); }

PMarquee::PMarquee(const ui::Rect& frame) : View(frame) { setBackgroundColor(ui::Color::clearColor()); }

void PMarquee::calculateShowFrame() {
    int x = static_cast<int>(frame().origin.x);
    int rowHeight = 0;
    std::vector<std::shared_ptr<ui::View>> row;
    if (m_image) {
        if (m_image->image) {
            auto picture = ui::ImageView::initWithImage(m_image->image);
            picture->setBackgroundColor(ui::Color::clearColor());
            picture->setFrame(ui::Rect{static_cast<double>(x + 2), 0, m_image->width, m_image->height});
            addSubview(picture);
        }
        // Positions advance in whole points: from x = 0, a picture 20 wide sits at 2 and moves x
        // to 22; a text 50.6 wide then sits at 24 and moves x to 74.
        x += static_cast<int>(m_image->width) + 2;
        rowHeight = static_cast<int>(m_image->height);
    }
    for (const MarqueeText& text : m_texts) {
        const double width = ui::TextMetrics::widthOf(text.content, text.font);
        const double height = text.font.lineHeight();
        auto label = ui::Label::make(ui::Rect{static_cast<double>(x + 2), 0, width, height});
        label->setBackgroundColor(ui::Color::clearColor());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(text.font);
        label->setTextColor(text.color);
        label->setText(text.content);
        addSubview(label);
        x += static_cast<int>(width) + 2;
        // The picture's height wins; otherwise the first text at least one point high sets the
        // height of the backing.
        if (rowHeight < 1) rowHeight = static_cast<int>(height);
    }
    m_moveWidth = x;
    platform::logf("moveWidth: {}", m_moveWidth);

    auto backing = ui::Button::buttonWithType(ui::Button::Type::Custom);
    backing->setFrame(ui::Rect{0, 0, static_cast<double>(m_moveWidth), static_cast<double>(rowHeight)});
    backing->setBackgroundColor(ui::Color(0, 0, 0, 0.35));
    // The button belongs to this view, so a strong capture would form an ownership cycle.
    // shared_from_this also requires that a shared_ptr already owns the view, as initWithFrame
    // arranges.
    std::weak_ptr<PMarquee> weak = std::static_pointer_cast<PMarquee>(shared_from_this());
    backing->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->clickMarquee();
        },
        ui::ControlEvent::TouchDown);
    addSubview(backing);
    // Added last, the backing would otherwise cover the picture and labels.
    sendSubviewToBack(backing);
    setNeedsDisplay();
    drawRect(bounds());
}

// Rows no wider than the screen take 8 seconds; a 480-point row on a 320-point screen takes 8 ×
// 480 / 320 = 12.
double PMarquee::passSeconds() const {
    const double w = screenWidth();
    if (w <= 0) return 0;
    return 8.0 * std::max(static_cast<double>(m_moveWidth), w) / w;
}

void PMarquee::drawRect(const ui::Rect&) {
    platform::log("PMarquee drawRect...");
    ui::Rect f = frame();
    // The start position is set before the animation block opens; the frame set inside the block
    // is where the movement ends.
    f.origin.x = screenWidth();
    setFrame(f);
    std::weak_ptr<PMarquee> weak = std::static_pointer_cast<PMarquee>(shared_from_this());
    View::beginAnimationsContext("MarqueeAnimation");
    View::setAnimationDuration(passSeconds());
    View::setAnimationCurve(3);  // linear
    View::setAnimationRepeatAutoreverses(false);
    View::setAnimationRepeatCount(m_showLap);
    View::setAnimationDidStopHandler([weak](const std::string&, bool) {
        if (auto s = weak.lock()) s->hideSelf();
    });
    f.origin.x = -m_moveWidth;
    setFrame(f);
    View::commitAnimations();
    m_passesStarted = platform::Clock::now();
}

// The stop handler's locked pointer keeps the view alive while it leaves its superview.
void PMarquee::hideSelf() {
    setHidden(true);
    removeFromSuperview();
}

void PMarquee::clickMarquee() { platform::log("clickMarquee..."); }

// Answers seconds, not a width, and counts two passes whatever showLap is: 480 points on a
// 320-point screen give 24, an empty row 16.
int PMarquee::calculateShowWidthByImageShowTextsList(const std::optional<MarqueeImage>& image,
                                                     const std::vector<MarqueeText>& texts) {
    double row = 0;
    if (image) row += image->width + 2;
    for (const MarqueeText& text : texts) row += ui::TextMetrics::widthOf(text.content, text.font) + 2;
    const double screen = screenWidth();
    if (screen <= 0) return 0;
    return static_cast<int>(16.0 * std::max(row, screen) / screen);
}
