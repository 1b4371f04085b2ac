/*
 * Runs the public chat page together with a button that counts new private messages. The private
 * panel's notification may come from any thread, so it is moved to the main queue before the count
 * and button change. Tapping the button, or clearMsg, sets the count to 0 and puts the button
 * back. Link taps are sorted by words in their address and mostly passed to the delegate, while
 * person choices go out as notifications.
 */
#include "room/panels/PublicChatView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Image.h"
#include "room/road/RoomNotifications.h"

#include <string>

namespace ui = platform::ui;

namespace {
// At x 320 the button lies just past the right edge of a view 320 points wide, from where it
// slides in.
const ui::Rect kButtonHome{320, 50, 60, 50};
constexpr unsigned kCurveEaseInOut = 0;  // the default curve of block animations
}  // namespace

std::shared_ptr<PublicChatView> PublicChatView::make() { return std::make_shared<PublicChatView>(); }

PublicChatView::PublicChatView() : ChatWebPanel(notification::kPublicMessage) {}

void PublicChatView::viewDidLoad() {
    ChatWebPanel::viewDidLoad();
    m_showMyMsgBtn = ui::Button::buttonWithType(ui::Button::Type::Custom);
    m_showMyMsgBtn->setFrame(kButtonHome);
    m_showMyMsgBtn->setImageForState(ui::Image::imageNamed("briskoAtNoti.png"), ui::ControlStates::Normal);
    m_showMyMsgBtn->setHidden(true);
    std::weak_ptr<PublicChatView> weak = std::static_pointer_cast<PublicChatView>(shared_from_this());
    m_showMyMsgBtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->showMessageButtonAction();
        },
        ui::ControlEvent::TouchUpInside);
    view()->addSubview(m_showMyMsgBtn);
    m_myMsgCount = 0;
    m_shouldShowMyMsgBtn = true;
    // Registered under `this`, with a weak capture so that a late notification finds no panel
    // instead of a destroyed one.
    platform::NotificationCenter::defaultCenter().addObserver(notification::kShowMyNewMessage, this,
                                                              [weak](const platform::Notification&) {
                                                                  if (auto s = weak.lock()) s->showMyNewMessage();
                                                              });
    // The first line takes the same way as any chat line, so it is subject to the same buffering
    // while the page loads.
    platform::NotificationCenter::defaultCenter().post(notification::kPublicMessage, std::string(kLoggingInLine));
}

void PublicChatView::showMyNewMessage() {
    // The cast holds because onMain passes back this very panel; if it has gone by then, the work
    // is dropped.
    onMain([](ChatWebPanel& s) { static_cast<PublicChatView&>(s).showMyNewMessageOnMainThread(); });
}

void PublicChatView::showMyNewMessageOnMainThread() {
    if (!m_shouldShowMyMsgBtn || !m_showMyMsgBtn) return;
    // Counts notifications, and so writes of the private panel; one write may carry several lines.
    ++m_myMsgCount;
    m_showMyMsgBtn->setHidden(false);
    // 99 still shows as "99"; the 100th gives "99+", in a smaller font and with its own inset for
    // the wider text.
    if (m_myMsgCount < 100) {
        m_showMyMsgBtn->setTitleForState(std::to_string(m_myMsgCount), ui::ControlStates::Normal);
        m_showMyMsgBtn->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
        m_showMyMsgBtn->setTitleEdgeInsets(ui::EdgeInsets{0, -68, 0, 0});
    } else {
        m_showMyMsgBtn->setTitleForState("99+", ui::ControlStates::Normal);
        m_showMyMsgBtn->titleLabel()->setFont(ui::Font::systemFontOfSize(11));
        m_showMyMsgBtn->setTitleEdgeInsets(ui::EdgeInsets{0, -65, 0, 0});
    }
    m_showMyMsgBtn->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStates::Normal);
    // The animation captures the button itself, so it does not depend on the panel staying alive.
    auto button = m_showMyMsgBtn;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.3, 0, kCurveEaseInOut,
        [button] {
            ui::Rect f = button->frame();
            // 260 + 60 = 320, so the button ends flush with the right edge of a 320-point view.
            // Later messages find it there already and only change the number.
            f.origin.x = 260;
            button->setFrame(f);
        },
        nullptr);
}

// Moves the button back without animation and hides it, so the next message starts from 1 and
// slides in again.
void PublicChatView::resetButton() {
    if (!m_showMyMsgBtn) return;
    m_showMyMsgBtn->setFrame(kButtonHome);
    m_myMsgCount = 0;
    m_showMyMsgBtn->setHidden(true);
}

void PublicChatView::showMessageButtonAction() {
    // Reset before the delegate call, so the count is already 0 when the private list is asked
    // for.
    resetButton();
    if (auto d = delegate()) d->showMyMessage();
}

void PublicChatView::clearMsg() { resetButton(); }

void PublicChatView::pageLoaded() {
    // The empty line prompts a write of what was collected during the load; the gift panel instead
    // writes its buffer directly.
    platform::NotificationCenter::defaultCenter().post(notification::kPublicMessage, std::string());
}

void PublicChatView::userLinkTapped(const std::string& userId) {
    if (auto d = delegate()) d->creatChatToolViewToUpDateChatPeopleNameFromPublicChatView();
    // The notifications follow the delegate call by 0.2 seconds, unlike in the other two panels,
    // which post them at once. The id is captured by value because the reference would not last
    // that long.
    onMainAfter(0.2, "updateChatPersonOnThread", [userId](ChatWebPanel& s) { s.updateChatPersonOnThread(userId); });
}

void PublicChatView::updateChatPersonOnThread(const std::string& userId) {
    // The chat tool is told first here, whereas the private and gift panels start with the colour
    // bar.
    postPersonChoice(userId, {notification::kUpdateSelectPersonChatTool, notification::kUpdateSelectPersonGift,
                              notification::kUpdateSelectPersonColourBar, notification::kUpdatePeopleNameArray});
}

void PublicChatView::httpLinkTapped(const std::string& address, const std::string& parameter) {
    const auto has = [&address](const char* word) { return address.find(word) != std::string::npos; };
    auto d = delegate();
    // This link is swallowed: no delegate call and no scrolling.
    if (has("jieshao.html")) return;
    // The tests run in order and are case-sensitive, so an address holding both "mobilepay/paystr"
    // and "Alipay" opens in the system browser and never reaches recharge. Only the last two cases
    // scroll to the page's end.
    if (has("openOrCloseWorldPropsAnimation")) {
        if (d) d->openOrCloseWorldPropsAnimation();
    } else if (has("showreportview")) {
        if (d) d->showReportView();
    } else if (has("mobilepay/paystr")) {
        openPayAddress(parameter);
    } else if (has("Alipay")) {
        if (d) d->recharge(parameter);
        scrollToPageEnd();
    } else {
        if (d) d->showWeb(parameter);
        scrollToPageEnd();
    }
}
