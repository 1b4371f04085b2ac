/*
 * Builds a small card with a title, a message and two buttons in code, and passes button taps on
 * to a delegate. The four texts live in the controller and writeTexts copies them into whichever
 * controls exist, so they can be set before or after loadView. Taps run from a button's action
 * through leftButtonClick or rightButtonClick to the delegate, which is held weakly. The
 * controller must be owned by a shared_ptr before loadView runs, because loadView calls
 * shared_from_this.
 */
#include "shell/views/PopupViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/text/Font.h"

using namespace platform::ui;

namespace {

// The pop-up's own layout: a 260 × 170 card.
constexpr double kWidth = 260, kHeight = 170;

std::shared_ptr<Button> makeButton(const Rect& frame) {
    auto button = Button::make(frame);
    button->setBackgroundColor(Color{0.87, 0.20, 0.20, 1});
    button->setTitleColorForState(Color::whiteColor(), ControlStates::Normal);
    button->titleLabel()->setFont(Font::boldSystemFontOfSize(15));
    button->setCornerRadius(4);
    return button;
}

}  // namespace

// The name only decides whether a line is logged; the layout itself comes from loadView.
std::shared_ptr<PopupViewController> PopupViewController::initWithNibNameBundle(const std::string& nibName) {
    if (nibName != kNibName) platform::logf("PopupViewController: unknown layout \"{}\", using its own", nibName);
    return std::make_shared<PopupViewController>();
}

void PopupViewController::loadView() {
    auto view = View::make({0, 0, kWidth, kHeight});
    view->setBackgroundColor(Color::whiteColor());
    view->setCornerRadius(6);

    // The width of 240 leaves a margin of 10 on both sides of the 260-wide card.
    m_titleLabel = Label::make({10, 12, kWidth - 20, 26});
    m_titleLabel->setFont(Font::boldSystemFontOfSize(18));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    view->addSubview(m_titleLabel);

    m_messageLabel = Label::make({10, 44, kWidth - 20, 66});
    m_messageLabel->setFont(Font::systemFontOfSize(14));
    // Zero means no limit on lines, so a long message wraps within the 66-point height.
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setTextAlignment(TextAlignment::Center);
    view->addSubview(m_messageLabel);

    // The two buttons fill the width evenly: 15 + 110 = 125, a gap of 10, then 135 + 110 = 245,
    // which leaves 15 on the right.
    m_leftButton = makeButton({15, 120, 110, 36});
    m_rightButton = makeButton({135, 120, 110, 36});
    // The controller owns the buttons and the buttons own these actions, so a strong pointer here
    // would form a cycle that keeps all of them alive.
    std::weak_ptr<PopupViewController> weak = std::static_pointer_cast<PopupViewController>(shared_from_this());
    m_leftButton->addAction(
        [weak](const std::shared_ptr<Control>& sender) {
            if (auto self = weak.lock()) self->leftButtonClick(std::static_pointer_cast<Button>(sender));
        },
        ControlEvent::TouchUpInside);
    m_rightButton->addAction(
        [weak](const std::shared_ptr<Control>& sender) {
            if (auto self = weak.lock()) self->rightButtonClick(std::static_pointer_cast<Button>(sender));
        },
        ControlEvent::TouchUpInside);
    view->addSubview(m_leftButton);
    view->addSubview(m_rightButton);
    setView(view);
}

// Texts set before the view existed reach the labels and buttons here.
void PopupViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    writeTexts();
}

// The strings stay, so a later load can show them again; until then writeTexts skips the empty
// pointers.
void PopupViewController::viewDidUnload() {
    m_titleLabel.reset();
    m_messageLabel.reset();
    m_leftButton.reset();
    m_rightButton.reset();
}

void PopupViewController::setTitleMessageLeftButtonNameRightButtonName(std::string title, std::string message,
                                                                       std::string leftButtonName,
                                                                       std::string rightButtonName) {
    m_myTitle = std::move(title);
    m_myMessage = std::move(message);
    m_myLeftButtonName = std::move(leftButtonName);
    m_myRightButtonName = std::move(rightButtonName);
    writeTexts();
}

// Works at any time, since a control that is not there is passed over.
void PopupViewController::writeTexts() {
    if (m_titleLabel) m_titleLabel->setText(m_myTitle);
    if (m_messageLabel) m_messageLabel->setText(m_myMessage);
    for (const auto& [button, name] :
         {std::pair{m_leftButton, &m_myLeftButtonName}, std::pair{m_rightButton, &m_myRightButtonName}}) {
        if (!button) continue;
        button->setTitleForState(*name, ControlStates::Normal);
        // The selected state gets the same title, so the wording does not depend on the button's
        // state.
        button->setTitleForState(*name, ControlStates::Selected);
    }
}

// With the delegate gone the tap does nothing. The pop-up does not close itself here.
void PopupViewController::leftButtonClick(const std::shared_ptr<Button>& sender) {
    if (auto delegate = m_delegate.lock()) delegate->leftButtonClick(sender);
}

void PopupViewController::rightButtonClick(const std::shared_ptr<Button>& sender) {
    if (auto delegate = m_delegate.lock()) delegate->rightButtonClick(sender);
}
