/*
 * Builds a fixed 320 by 44 strip when the view loads and passes a tap on its button to whatever
 * delegate is still alive.
 */
#include "offmsg/list/RegToolBarVC.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

using namespace platform::ui;

void RegToolBarVC::viewDidLoad() {
    auto root = view();
    root->setFrame(Rect{0, 0, 320, 44});
    const auto background = Color::fromHexString("#f9e8b5");
    // The label ends at x 240, five points before the button; the button ends at 310 and has 7
    // points above and below.
    m_txtLable = Label::make(Rect{10, 0, 230, 44});
    m_txtLable->setText("注册账号免费使用离线消息功能");
    m_txtLable->setFont(Font::systemFontOfSize(15));  // fits the label beside the button
    m_txtLable->setBackgroundColor(background);
    root->setBackgroundColor(background);
    root->addSubview(m_txtLable);
    m_regLoginButn = Button::make(Rect{245, 7, 65, 30});
    m_regLoginButn->setImageForState(Image::imageNamed("registerLoginBtn"), ControlStates::Normal);
    // Weak, because the controller owns the button and the button keeps this action; a strong
    // capture would close a cycle.
    std::weak_ptr<RegToolBarVC> weak = std::static_pointer_cast<RegToolBarVC>(shared_from_this());
    m_regLoginButn->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto me = weak.lock()) me->clickRegLoginButn();
        },
        ControlEvent::TouchUpInside);
    root->addSubview(m_regLoginButn);
}

void RegToolBarVC::clickRegLoginButn() {
    if (auto delegate = m_delegate.lock()) delegate->showRegLoginView();
}
