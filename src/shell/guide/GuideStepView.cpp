/*
 * Builds the common page and keeps its touch hint moving. buildFrame lays the background, puts the
 * buttons on it and ends by starting a repeating timer; each tick runs pulse, which moves the dot
 * and the hand to their second state and back. A page calls buildFrame first, since
 * addTouchButton, removeHint and the pulses use the views it makes. The timer and button callbacks
 * hold the page weakly, so they don't keep it alive.
 */
#include "shell/guide/GuideStepView.h"

#include "platform/ui/views/Image.h"

#include <chrono>

using namespace platform::ui;

GuideStepView::~GuideStepView() {
    // A virtual call to stopTimers from here would not reach a page's override, so the timer is
    // ended directly.
    if (m_hintTimer) m_hintTimer->invalidate();
}

void GuideStepView::stopTimers() { stopHint(); }

bool GuideStepView::isHinting() const { return m_hintTimer && m_hintTimer->isValid(); }

void GuideStepView::buildFrame(const Rect& dot, const Rect& hand, const Rect& handSecond) {
    m_background = ImageView::make(bounds());
    m_background->setImage(Image::imageNamed("userGuideBg.png")->resizableImageWithCapInsets({420, 0, 440, 320}));
    m_background->setUserInteractionEnabled(true);
    addSubview(m_background);

    // weak_from_this gives an empty pointer inside a constructor, so this has to run once a
    // shared_ptr owns the page; otherwise the back button would do nothing and the timer would end
    // itself on its first tick.
    std::weak_ptr<View> weak = weak_from_this();
    m_backButton = Button::make({0, 0, 44, 44});
    m_backButton->setShowsTouchWhenHighlighted(true);
    m_backButton->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<GuideStepView>(weak.lock())) self->backAction();
        },
        ControlEvent::TouchUpInside);
    m_background->addSubview(m_backButton);

    m_dotBtn = Button::make(dot);
    m_dotBtn->setImageForState(Image::imageNamed("userGuideDot.png"), ControlStates::Normal);
    m_background->addSubview(m_dotBtn);
    m_handBtn = Button::make(hand);
    m_handBtn->setImageForState(Image::imageNamed("userGuideHand.png"), ControlStates::Normal);
    m_background->addSubview(m_handBtn);
    // Comes last because it fires a pulse at once, and the pulse uses the dot and the hand.
    startHint(hand, handSecond);
}

void GuideStepView::startHint(const Rect& hand, const Rect& handSecond) {
    // Without this, two timers would pulse the same hand.
    stopHint();
    m_handFirst = hand;
    m_handSecond = handSecond;
    std::weak_ptr<View> weak = weak_from_this();
    m_hintTimer =
        platform::Timer::scheduled(platform::secondsToNanos(kHintInterval), true, [weak](platform::Timer& timer) {
            if (auto self = std::static_pointer_cast<GuideStepView>(weak.lock())) {
                self->pulse();
            } else {
                timer.invalidate();
            }
        });
    m_hintTimer->fire();
}

void GuideStepView::stopHint() {
    if (m_hintTimer) m_hintTimer->invalidate();
    m_hintTimer.reset();
}

void GuideStepView::pulse() {
    ++m_hintTicks;
    std::weak_ptr<View> weak = weak_from_this();
    // The two halves take 0.4 + 0.4 = 0.8 seconds, so a pulse is over before the next one starts
    // at 0.9.
    View::animateWithDurationAnimationsCompletion(
        kPulseDuration,
        [this] {
            m_dotBtn->setAlpha(0);
            m_handBtn->setFrame(m_handSecond);
        },
        [weak](bool) {
            // The places are read now: the page may have moved its hint meanwhile.
            auto self = std::static_pointer_cast<GuideStepView>(weak.lock());
            if (!self) return;
            View::animateWithDurationAnimations(kPulseDuration, [self] {
                self->m_dotBtn->setAlpha(1);
                self->m_handBtn->setFrame(self->m_handFirst);
            });
        });
}

std::shared_ptr<Button> GuideStepView::addTouchButton(const Rect& frame, std::function<void(GuideStepView&)> action,
                                                      ControlEvents events) {
    auto button = Button::make(frame);
    button->setBackgroundColor(Color::clearColor());
    std::weak_ptr<View> weak = weak_from_this();
    button->addAction(
        [weak, action = std::move(action)](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<GuideStepView>(weak.lock())) action(*self);
        },
        events);
    m_background->addSubview(button);
    return button;
}

void GuideStepView::removeHint() {
    // The members still hold both buttons and the timer is left alone, so later pulses animate
    // detached views rather than null ones.
    m_dotBtn->removeFromSuperview();
    m_handBtn->removeFromSuperview();
}
