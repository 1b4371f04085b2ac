/*
 * Composes a greeting to the signed-in account followed by a notice, and keeps the text view in
 * step with it. The notice may be set before the view exists: it is then only stored, and
 * viewDidLoad composes the text through shownText.
 */
#include "offmsg/notices/SystemViewController.h"

#include "core/session/UserStatus.h"
#include "offmsg/OffMsgTexts.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/text/Font.h"
#include "shell/common/ColorHex.h"
#include "shell/common/ViewControllerCustom.h"

#include <fmt/format.h>

using namespace platform::ui;

std::shared_ptr<SystemViewController> SystemViewController::initWithNibNameBundle(const std::string&) {
    return std::make_shared<SystemViewController>();
}

void SystemViewController::setTextContent(std::optional<std::string> text) {
    m_textContent = std::move(text);
    if (m_textView) m_textView->setText(shownText(m_textContent));
}

// Only a missing notice brings up the welcome text; an empty string counts as a notice and leaves
// the greeting alone. Without a username the greeting starts with a blank name.
std::string SystemViewController::shownText(const std::optional<std::string>& text) {
    const std::string notice =
        text ? *text
             : std::string("2013年11月26日，") + kProductName + "已初步完成，即日开始演示，力争良好的用户体验！";
    return fmt::format("{} 您好:\n\n{}", UserStatus::getGlobalUserStatus()->username().value_or(""), notice);
}

void SystemViewController::viewDidLoad() {
    custom::customTitle(*this, texts::kSystemNotices);
    // Held weakly so that the button's handler does not itself keep the screen alive.
    std::weak_ptr<ViewController> weak = shared_from_this();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", shared_from_this(), [weak](const auto&) {
            if (auto self = weak.lock()) custom::backAction(*self);
        }));
    view()->setBackgroundColor(Color::whiteColor());
    m_textView = TextView::make({{0, 0}, {320, 200}});
    m_textView->setEditable(false);
    m_textView->setFont(Font::systemFontOfSize(16));
    m_textView->setTextColor(hexChangeFloat("333333"));
    m_textView->setText(shownText(m_textContent));
    view()->addSubview(m_textView);
}

void SystemViewController::viewWillAppear(bool) {
    // Composed again because the account name may have changed since the view was loaded.
    if (m_textView) m_textView->setText(shownText(m_textContent));
}
