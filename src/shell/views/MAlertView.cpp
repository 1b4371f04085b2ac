/*
 * Builds a modal card and drives its way onto and off the key window. Creation goes through the
 * static initializer, which makes the object and then builds its subviews. show() places the card
 * above the window and adds it; the superview hooks add the dimming view, start the entrance and
 * fix the stacking order. A button tap records its side, then dismissAlert starts the exit and
 * runs the dismiss block, and the button's own block comes last. The m_leaving flag ties these
 * together: it blocks taps during the exit and lets show() cancel a pending removal.
 */
#include "shell/views/MAlertView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/text/Font.h"
#include "shell/views/ImageColorful.h"

#include <numbers>

using namespace platform::ui;

namespace {

constexpr double kAnimationTime = 0.35;
// The block-animation curve options; the headless animator applies end states at once and
// only keeps the timing, so they document intent.
constexpr unsigned kCurveEaseIn = 1u << 16;
constexpr unsigned kCurveEaseOut = 2u << 16;

// Takes channels from 0 to 255 and scales them to 0 to 1, so 127 becomes about 0.498; the result
// is opaque.
Color rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0, 1}; }

std::shared_ptr<Button> makeButton(const Rect& frame, const std::string& title, const Color& background) {
    auto button = Button::make(frame);
    button->setBackgroundImageForState(imageWithColor(background), ControlStates::Normal);
    button->setTitleForState(title, ControlStates::Normal);
    button->setTitleColorForState(Color::whiteColor(), ControlStates::Normal);
    button->titleLabel()->setFont(Font::boldSystemFontOfSize(14));
    button->setCornerRadius(3);
    button->setMasksToBounds(true);
    return button;
}

}  // namespace

MAlertView::MAlertView() : View(Rect{0, 0, alertWidth(), alertHeight()}) {}

std::shared_ptr<MAlertView> MAlertView::initWithTitleContentTextLeftButtonTitleRightButtonTitleTextField(
    const std::string& title, const std::optional<std::string>& content, const std::optional<std::string>& leftTitle,
    const std::string& rightTitle, const std::shared_ptr<TextField>& textField) {
    auto alert = std::make_shared<MAlertView>();
    // Building can't happen in the constructor: addButtons calls shared_from_this(), which needs a
    // shared_ptr that already owns the card.
    alert->build(title, content, leftTitle, rightTitle, textField);
    return alert;
}

void MAlertView::build(const std::string& title, const std::optional<std::string>& content,
                       const std::optional<std::string>& leftTitle, const std::string& rightTitle,
                       const std::shared_ptr<TextField>& textField) {
    setCornerRadius(5);
    setBackgroundColor(Color::whiteColor());

    m_titleLabel = Label::make({0, 15, alertWidth(), 25});
    m_titleLabel->setFont(Font::boldSystemFontOfSize(20));
    m_titleLabel->setTextColor(rgb(56, 64, 71));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setText(title);
    addSubview(m_titleLabel);

    const double contentTop = 15 + 25;
    m_contentLabel = Label::make({8, contentTop, alertWidth() - 16, 60});
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setTextAlignment(TextAlignment::Center);
    m_contentLabel->setTextColor(rgb(127, 127, 127));
    m_contentLabel->setFont(Font::systemFontOfSize(15));
    m_contentLabel->setText(content.value_or(""));
    addSubview(m_contentLabel);

    if (textField) {
        // The field spans y 60 to 92, within the message label's 40 to 100, and is added after it,
        // so it lies on top.
        textField->setFrame({8, contentTop + 20, alertWidth() - 16, 32});
        textField->setFont(Font::boldSystemFontOfSize(20));
        textField->setBorderStyle(TextField::BorderStyle::RoundedRect);
        addSubview(textField);
    }

    addButtons(leftTitle, rightTitle);
}

// One button in the middle, or two side by side: the left one red, the right one blue.
void MAlertView::addButtons(const std::optional<std::string>& leftTitle, const std::string& rightTitle) {
    const double buttonTop = 110, buttonHeight = 40;
    if (leftTitle) {
        // Two buttons fill the width evenly: 10.5 + 107 + 10 + 107 + 10.5 = 245.
        const double width = 107, left = 10.5;
        m_leftBtn = makeButton({left, buttonTop, width, buttonHeight}, *leftTitle, rgb(227, 100, 83));
        m_rightBtn = makeButton({left + width + 10, buttonTop, width, buttonHeight}, rightTitle, rgb(87, 135, 173));
    } else {
        const double width = 160;
        m_rightBtn =
            makeButton({(alertWidth() - width) / 2, buttonTop, width, buttonHeight}, rightTitle, rgb(87, 135, 173));
    }
    // The card owns its buttons and they own these actions, so a strong pointer here would form a
    // cycle and keep the card alive.
    std::weak_ptr<MAlertView> weak = std::static_pointer_cast<MAlertView>(shared_from_this());
    if (m_leftBtn) {
        m_leftBtn->addAction(
            [weak](const std::shared_ptr<Control>&) {
                if (auto self = weak.lock()) self->leftBtnClicked();
            },
            ControlEvent::TouchUpInside);
        addSubview(m_leftBtn);
    }
    m_rightBtn->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->rightBtnClicked();
        },
        ControlEvent::TouchUpInside);
    addSubview(m_rightBtn);
}

void MAlertView::addTextFieldPlaceHolder(const std::shared_ptr<TextField>& field, const std::string& placeholder) {
    if (!field) return;
    // Any frame set earlier is lost here, so a caller that wants a size sets it after this call.
    field->setFrame({});
    field->setBorderStyle(TextField::BorderStyle::RoundedRect);
    field->setPlaceholder(placeholder);
    addSubview(field);
}

void MAlertView::show() {
    auto window = Application::sharedApplication().keyWindow();
    if (!window) {
        platform::log("MAlertView: no key window to show on");
        return;
    }
    // Cleared before the old animation is dropped, so the exit's completion finds the flag false
    // and doesn't remove the card shown again.
    m_leaving = false;
    setUserInteractionEnabled(true);
    if (superview()) {
        // Shown again while still on screen (or leaving): start over from above.
        removeAllAnimations();
        removeFromSuperview();
    }
    // At y = -190 a card 160 high ends 30 above the window's top. The frame must be set before
    // addSubview, which triggers the entrance through willMoveToSuperview.
    setFrame({(window->bounds().size.width - alertWidth()) / 2, -190, alertWidth(), alertHeight()});
    window->addSubview(shared_from_this());
}

void MAlertView::willMoveToSuperview(View* newSuperview) {
    View::willMoveToSuperview(newSuperview);
    if (!newSuperview) return;
    auto window = Application::sharedApplication().keyWindow();
    if (!window) return;
    // A card shown again without a dismissal still has its dimming view, so a second one isn't
    // stacked on it.
    if (!m_backImageView) {
        m_backImageView = View::make(window->bounds());
        m_backImageView->setBackgroundColor(Color::blackColor());
        m_backImageView->setAlpha(0.6);
        window->addSubview(m_backImageView);
    }
    // About -0.159 radians, or 9 degrees; the animation turns the card upright as it drops. In a
    // 320 by 480 window the target's origin is (37.5, 110).
    setTransform(AffineTransform::makeRotation(-1.0 / (2 * std::numbers::pi)));
    const Size size = window->bounds().size;
    const Rect target{(size.width - alertWidth()) / 2, (size.height - alertHeight()) / 2 - 50, alertWidth(),
                      alertHeight()};
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        kAnimationTime, 0, kCurveEaseIn,
        [this, target] {
            setTransform(AffineTransform::identity());
            setFrame(target);
        },
        nullptr);
}

void MAlertView::didMoveToSuperview() {
    View::didMoveToSuperview();
    // The dimming view was added while the card was on its way in; keep it under the card.
    auto parent = superview();
    if (parent && m_backImageView && m_backImageView->superview() == parent)
        parent->insertSubviewBelowSubview(m_backImageView, shared_from_this());
}

void MAlertView::leftBtnClicked() {
    if (m_leaving) return;  // a second tap during the exit would run the block again
    // Set before dismissAlert(), because leaveAnimated() picks the exit tilt from it.
    m_leftLeave = true;
    dismissAlert();
    if (m_leftBlock) m_leftBlock();
}

void MAlertView::rightBtnClicked() {
    if (m_leaving) return;
    m_leftLeave = false;
    dismissAlert();
    if (m_rightBlock) m_rightBlock();
}

void MAlertView::dismissAlert() {
    auto keep = shared_from_this();  // a block may drop the caller's last reference
    leaveAnimated();
    // Runs even if the card was not on screen, where leaveAnimated() returns early.
    if (m_dismissBlock) m_dismissBlock();
}

void MAlertView::leaveAnimated() {
    if (m_backImageView) {
        m_backImageView->removeFromSuperview();
        m_backImageView.reset();
    }
    if (!superview()) return;
    m_leaving = true;
    setUserInteractionEnabled(false);
    auto window = Application::sharedApplication().keyWindow();
    const Size size = window ? window->bounds().size : superview()->bounds().size;
    const double angle = (m_leftLeave ? -2.0 : 2.0) / (3 * std::numbers::pi);
    auto self = std::static_pointer_cast<MAlertView>(shared_from_this());
    // The completion holds a strong pointer, so the card outlives its removal from the parent.
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        kAnimationTime, 0, kCurveEaseOut,
        [this, size, angle] {
            // The frame is set with no rotation in force, so that it describes the upright card;
            // the tilt, about 12 degrees, is applied last.
            setTransform(AffineTransform::identity());
            setFrame({(size.width - alertWidth()) / 2, size.height, alertWidth(), alertHeight()});
            setTransform(AffineTransform::makeRotation(angle));
        },
        [self](bool) {
            if (self->m_leaving) {
                self->m_leaving = false;
                self->removeFromSuperview();
            }
        });
}
