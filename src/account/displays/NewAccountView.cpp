/*
 * Builds the card in two steps: the factory creates the object, build() lays out the labels and
 * buttons, and setUserIdNickName() fills in the two texts that vary. The buttons hold no behaviour
 * of their own; each looks up its block field on the card at the moment of the tap, so the owner
 * may set or change blocks after the card is built.
 */
#include "account/displays/NewAccountView.h"

#include "core/session/FileHelperAPI.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

using namespace platform::ui;

NewAccountView::NewAccountView(const Rect& frame) : View(frame) {}

std::shared_ptr<NewAccountView> NewAccountView::initWithFrameUserIdNickName(const Rect& frame,
                                                                            const std::string& userId,
                                                                            const std::string& nickName) {
    // build() needs shared_from_this(), which works only once a shared_ptr owns the card, so it
    // cannot run in the constructor.
    auto card = std::make_shared<NewAccountView>(frame);
    card->build();
    card->setUserIdNickName(userId, nickName);
    return card;
}

std::shared_ptr<Label> NewAccountView::addLabel(const Rect& frame, const std::string& text, const char* color) {
    auto label = Label::make(frame);
    label->setText(text);
    label->setFont(Font::systemFontOfSize(14));
    label->setTextColor(FileHelperAPI::colorWithHexString1(color));
    addSubview(label);
    return label;
}

// The block parameter is a pointer to member, not a copy of the block: build() runs before the
// owner has set one, so the field is read on each tap instead.
std::shared_ptr<Button> NewAccountView::addButton(const Rect& frame, const char* image, Block NewAccountView::*block) {
    auto button = Button::make(frame);
    button->setImageForState(Image::imageNamed(image), ControlStates::Normal);
    // The card holds the button and the button holds this action, so a strong pointer here would
    // form a cycle and keep the card alive.
    std::weak_ptr<NewAccountView> weak = std::static_pointer_cast<NewAccountView>(shared_from_this());
    button->addAction(
        [weak, block](const std::shared_ptr<Control>&) {
            auto self = weak.lock();
            if (!self || !((*self).*block)) return;
            // A copy: the block may replace itself or drop the card.
            Block run = (*self).*block;
            run();
        },
        ControlEvent::TouchUpInside);
    addSubview(button);
    return button;
}

void NewAccountView::build() {
    const double w = bounds().size.width;
    setBackgroundColor(Color::colorWithPatternImage(Image::imageNamed("guestBg.png")));

    m_title = addLabel({20, 12, w - 80, 24}, "新人帐号", "#333333");
    m_title->setFont(Font::systemFontOfSize(15));
    auto line = View::make({10, 44, w - 20, 0.5});
    line->setBackgroundColor(FileHelperAPI::colorWithHexString1("#cccccc"));
    addSubview(line);

    m_id = addLabel({20, 56, w - 40, 22}, "", "#000000");
    addLabel({20, 86, 50, 22}, "昵称:", "#000000");
    m_nickName = addLabel({70, 86, w - 90, 22}, "", "#1575f9");
    addLabel({20, 116, 50, 22}, "等级:", "#000000");
    m_level = addLabel({70, 116, w - 90, 22}, "VIP1(7天)", "#1575f9");
    addLabel({20, 146, 50, 22}, "资产:", "#000000");
    m_assets = addLabel({70, 146, w - 90, 22}, "400币", "#1575f9");

    // The two buttons share the width left after three gaps of 20: with w = 300 each is 120 wide,
    // at 20 to 140 and 160 to 280.
    const double buttonWidth = (w - 60) / 2;
    m_useButton =
        addButton({20, 190, buttonWidth, 40}, "guestUseNewAccount.png", &NewAccountView::m_useNewAccountBlock);
    m_dontUseButton = addButton({40 + buttonWidth, 190, buttonWidth, 40}, "guestDontUseAccount.png",
                                &NewAccountView::m_dontUseNewAccountcloseBlock);
    m_closeButton = addButton({w - 40, 0, 40, 40}, "guestClose.png", &NewAccountView::m_closeBlock);
}

void NewAccountView::setUserIdNickName(const std::string& userId, const std::string& nickName) {
    m_id->setText("ID: " + userId);
    m_nickName->setText(nickName);
}
