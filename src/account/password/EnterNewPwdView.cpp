/*
 * Draws a dimmed layer with a centred panel on it and takes one password through two checks, one
 * while typing and one on confirmation. The keyboard's Done key and the button both lead to
 * sureBtnClick. A refusal leaves the overlay up for another try, while an accepted password goes
 * on to finishEnterPwd, which ends the overlay.
 */
#include "account/password/EnterNewPwdView.h"

#include "account/password/ChangePasswordViewController.h"
#include "core/session/FileHelperAPI.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

using namespace platform::ui;

std::shared_ptr<EnterNewPwdView> EnterNewPwdView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<EnterNewPwdView>(frame);
    // Building is a separate step because it calls shared_from_this, which cannot work inside the
    // constructor.
    view->build();
    return view;
}

void EnterNewPwdView::build() {
    // The shade is a sibling of the panel and not its parent, so its 0.25 alpha does not fade the
    // panel as well.
    auto shade = View::make(bounds());
    shade->setBackgroundColor(Color::blackColor());
    shade->setAlpha(0.25);
    addSubview(shade);
    // Centres the 280 by 220 panel: bounds of 320 by 480 put it at x = 20, y = 130.
    const double x = (bounds().size.width - 280) / 2;
    const double y = (bounds().size.height - 220) / 2;
    m_imageView = ImageView::make({x, y, 280, 220});
    m_imageView->setImage(Image::imageNamed("dh_bg.png"));
    // Image views ignore touches by default, and that would also cut off the field and the button
    // placed inside this one.
    m_imageView->setUserInteractionEnabled(true);
    addSubview(m_imageView);
    auto label = Label::make({20, 20, 240, 60});
    label->setNumberOfLines(3);
    label->setFont(Font::systemFontOfSize(12));
    label->setTextColor(FileHelperAPI::colorWithHexString1("#333333"));
    label->setText("恭喜您完成新手引导任务,系统赠送给您一个新的VIP账号,您可以设置初始密码");
    m_imageView->addSubview(label);
    auto input = ImageView::make({20, 95, 240, 40});
    input->setImage(Image::imageNamed("changepwd_Enter.png"));
    m_imageView->addSubview(input);
    // Inset 10 points on either side from the 240-point image behind it, which stands in for the
    // border switched off below.
    m_pwdTextField = TextField::make({30, 95, 220, 40});
    m_pwdTextField->setPlaceholder("请输入初始密码");
    m_pwdTextField->setKeyboardType(KeyboardType::ASCIICapable);
    m_pwdTextField->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_pwdTextField->setReturnKeyType(ReturnKeyType::Done);
    m_pwdTextField->setBorderStyle(TextField::BorderStyle::None);
    m_pwdTextField->setDelegate(std::static_pointer_cast<EnterNewPwdView>(shared_from_this()));
    m_imageView->addSubview(m_pwdTextField);
    m_sureButton = Button::make({80, 155, 120, 44});
    m_sureButton->setImageForState(Image::imageNamed("dh_sure.png"), ControlStates::Normal);
    // The view owns the button, so a strong capture in its handler would form a cycle and neither
    // would be freed.
    std::weak_ptr<EnterNewPwdView> weak = std::static_pointer_cast<EnterNewPwdView>(shared_from_this());
    m_sureButton->addAction(
        [weak](const auto&) {
            if (auto view = weak.lock()) view->sureBtnClick();
        },
        ControlEvent::TouchUpInside);
    m_imageView->addSubview(m_sureButton);
    m_pwdTextField->becomeFirstResponder();
}

bool EnterNewPwdView::textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range,
                                                                              const std::string& replacement) {
    return ChangePasswordViewController::lettersAndDigits(replacement);
}

bool EnterNewPwdView::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    // Firing the button's own event keeps Done and a tap on one path, checks included.
    m_sureButton->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    return true;
}

void EnterNewPwdView::sureBtnClick() {
    const std::string password = m_pwdTextField->text();
    const char* refusal = nullptr;
    // Emptiness is tested first because front() is undefined on an empty string.
    if (password.empty())
        refusal = "密码不能为空...";
    else if (!ChangePasswordViewController::lengthAllowed(password))
        refusal = "密码长度必须在6-15个字符之间...";
    else if (password.front() == ' ')
        refusal = "密码首字符不能为空格...";
    if (refusal) {
        Toast::showText(refusal);
        return;
    }
    finishEnterPwd();
}

void EnterNewPwdView::finishEnterPwd() {
    // The delegate or the removal from the superview may drop the last outside reference to this
    // view; keep holds it until the method ends. With the delegate gone, the overlay still closes.
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock()) delegate->enterNewPwdViewFinishWithPwd(m_pwdTextField->text());
    m_pwdTextField->resignFirstResponder();
    removeFromSuperview();
}
