/*
 * Lays out a bar from two buttons and a thin line, and turns their taps into calls of two optional
 * blocks. initWithFrame creates the bar and then builds its contents; the close action takes the
 * bar off its parent before it runs its block.
 */
#include "shell/views/RechargeBarView.h"

#include "core/session/FileHelperAPI.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

using namespace platform::ui;

RechargeBarView::RechargeBarView(const Rect& frame) : View(frame) {}

// Building is a separate step because shared_from_this does not work inside the constructor,
// before a shared_ptr owns the bar.
std::shared_ptr<RechargeBarView> RechargeBarView::initWithFrame(const Rect& frame) {
    auto bar = std::make_shared<RechargeBarView>(frame);
    bar->build(frame);
    return bar;
}

void RechargeBarView::build(const Rect& frame) {
    const double w = frame.size.width, h = frame.size.height;
    // The bar owns its buttons, so their actions hold it weakly to avoid a cycle.
    std::weak_ptr<RechargeBarView> weak = std::static_pointer_cast<RechargeBarView>(shared_from_this());

    // The creation rectangle itself: the room places the bar at its origin, where it covers it.
    m_rechargeButton = Button::make(frame);
    m_rechargeButton->setTitleForState("办理VIP和充值，请点击这里", ControlStates::Normal);
    m_rechargeButton->setTitleColorForState(FileHelperAPI::colorWithHexString1("#ffffff"), ControlStates::Normal);
    m_rechargeButton->setBackgroundColor(FileHelperAPI::colorWithHexString1("#ff7b7b"));
    m_rechargeButton->titleLabel()->setFont(Font::boldSystemFontOfSize(12));
    m_rechargeButton->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->rechargeBtnAction();
        },
        ControlEvent::TouchUpInside);
    addSubview(m_rechargeButton);

    // A square as high as the bar: at 320 × 30 it starts at x = 290. It is added after the
    // full-width button, so it lies on top and takes the taps there.
    m_closeButton = Button::make({w - h, 0, h, h});
    m_closeButton->setImageForState(Image::imageNamed("voteclose.png"), ControlStates::Normal);
    m_closeButton->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->closeBtnAction();
        },
        ControlEvent::TouchUpInside);
    addSubview(m_closeButton);

    // Half a point high along the lower edge, for instance from 29.5 to 30 in a bar 30 high.
    m_line = View::make({0, h - 0.5, w, 0.5});
    m_line->setBackgroundColor(FileHelperAPI::colorWithHexString1("#eb2e2e"));
    addSubview(m_line);
}

void RechargeBarView::rechargeBtnAction() {
    if (m_rechargeBlock) m_rechargeBlock();
}

void RechargeBarView::closeBtnAction() {
    auto self = shared_from_this();  // the block may drop the last hold on the bar
    // Removal comes first, so the block already finds the bar gone from its parent.
    removeFromSuperview();
    if (m_closeBlock) m_closeBlock();
}
