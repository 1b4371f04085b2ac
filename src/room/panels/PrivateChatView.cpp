/*
 * Adds private chat behaviour to the shared panel. Each write of lines is announced by a
 * notification, which the public panel counts on its button. A finished page load sends an empty
 * line through the panel's own line name, and taps are sorted by the words in their address.
 */
#include "room/panels/PrivateChatView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Image.h"
#include "room/road/RoomNotifications.h"

namespace ui = platform::ui;

std::shared_ptr<PrivateChatView> PrivateChatView::make() { return std::make_shared<PrivateChatView>(); }

PrivateChatView::PrivateChatView() : ChatWebPanel(notification::kPrivateMessage) {}

void PrivateChatView::viewDidLoad() {
    ChatWebPanel::viewDidLoad();
    m_backButton = ui::Button::buttonWithType(ui::Button::Type::Custom);
    m_backButton->setFrame(ui::Rect{280, 60, 40, 30});
    m_backButton->setImageForState(ui::Image::imageNamed("briskoCloseAtNoti.png"), ui::ControlStates::Normal);
    // Weak, because the button belongs to the panel and a strong capture would form a cycle that
    // keeps both alive.
    std::weak_ptr<PrivateChatView> weak = std::static_pointer_cast<PrivateChatView>(shared_from_this());
    m_backButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->showMessageButtonAction();
        },
        ui::ControlEvent::TouchUpInside);
    view()->addSubview(m_backButton);
}

void PrivateChatView::showMessageButtonAction() {
    if (auto d = delegate()) d->showAllMessage();
}

// One post per write, not per line: lines collected during a load and written together are
// announced once.
void PrivateChatView::linesWritten() {
    platform::NotificationCenter::defaultCenter().post(notification::kShowMyNewMessage);
}

// The empty line adds no text; it prompts the panel to write what it collected while loading,
// without waiting for the next message.
void PrivateChatView::pageLoaded() {
    platform::NotificationCenter::defaultCenter().post(notification::kPrivateMessage, std::string());
}

void PrivateChatView::userLinkTapped(const std::string& userId) { updateChatPersonOnThread(userId); }

void PrivateChatView::updateChatPersonOnThread(const std::string& userId) {
    // The delegate goes first, so anything it sets up during the call can already hear the
    // notifications below.
    if (auto d = delegate()) d->creatChatToolViewToUpDateChatPeopleNameFromPrivateChatView();
    postPersonChoice(userId, {notification::kUpdateSelectPersonColourBar, notification::kUpdateSelectPersonChatTool,
                              notification::kUpdateSelectPersonGift, notification::kUpdatePeopleNameArray});
}

void PrivateChatView::httpLinkTapped(const std::string& address, const std::string& parameter) {
    auto d = delegate();
    // The whole address is searched and the first match wins. A pay link needs no delegate, as it
    // opens in the system browser, and only the last case scrolls the page.
    if (address.find("openOrCloseWorldPropsAnimation") != std::string::npos) {
        if (d) d->openOrCloseWorldPropsAnimation();
    } else if (address.find("mobilepay/paystr") != std::string::npos) {
        openPayAddress(parameter);
    } else {
        if (d) d->showWeb(parameter);
        scrollToPageEnd();
    }
}
