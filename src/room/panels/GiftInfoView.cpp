/*
 * Fills in the shared chat panel for gift lines. A placeholder picture lies over the page until
 * the first write, which the base reports through linesWritten; a finished page load starts that
 * write itself when lines are waiting. Taps go out through the weakly held delegate, and a chosen
 * person is also announced by notifications.
 */
#include "room/panels/GiftInfoView.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/road/RoomNotifications.h"

namespace ui = platform::ui;

std::shared_ptr<GiftInfoView> GiftInfoView::make() { return std::make_shared<GiftInfoView>(); }

GiftInfoView::GiftInfoView() : ChatWebPanel(notification::kGiftInfoMessage) {}

void GiftInfoView::viewDidLoad() {
    ChatWebPanel::viewDidLoad();
    const ui::Size mode = ui::Screen::mainScreen().currentModeSize();
    const bool tall = mode.width == 640 && mode.height == 1136;
    // 65 + 190 + 65 = 320, so the picture is centred on a view 320 points wide.
    m_noGiftImageView = ui::ImageView::initWithImage(ui::Image::imageNamed("NoGift.png"));
    m_noGiftImageView->setFrame(ui::Rect{65, tall ? 80.0 : 40.0, 190, 120});
    view()->addSubview(m_noGiftImageView);
}

void GiftInfoView::hiddenNoGiftView() {
    // The picture is null until viewDidLoad has run; nothing in this class shows it again once
    // hidden.
    if (m_noGiftImageView) m_noGiftImageView->setHidden(true);
}

void GiftInfoView::linesWritten() { hiddenNoGiftView(); }

// The lines that came while the page loaded are written at once, not with the next gift.
void GiftInfoView::pageLoaded() {
    // With an empty buffer no write happens, so the picture stays up when the page loads before
    // any gift.
    if (!bufferedLines().empty()) writeBuffer();
}

void GiftInfoView::userLinkTapped(const std::string& userId) { updateChatPersonOnThread(userId); }

void GiftInfoView::updateChatPersonOnThread(const std::string& userId) {
    if (auto d = delegate()) d->showGiftToolViewToChatPeopleNameFromGiftInfoView();
    postPersonChoice(userId, {notification::kUpdateSelectPersonColourBar, notification::kUpdateSelectPersonChatTool,
                              notification::kUpdateSelectPersonGift, notification::kUpdatePeopleNameArray});
}

// Every address without the animation word goes to recharge, and the page then scrolls to its end
// even if the delegate has gone.
void GiftInfoView::httpLinkTapped(const std::string& address, const std::string& parameter) {
    auto d = delegate();
    if (address.find("openOrCloseWorldPropsAnimation") != std::string::npos) {
        if (d) d->openOrCloseWorldPropsAnimation();
    } else {
        if (d) d->recharge(parameter);
        scrollToPageEnd();
    }
}
