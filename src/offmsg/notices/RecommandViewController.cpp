/*
 * Shows a referral reward hidden under a scratch cover, with a greeting above and the remaining
 * count below. The views are built on load and built again when a notification asks for it. When
 * this screen's cover reports that scratching is done, the result is stored, the prize is
 * announced and the state changes so that later builds leave the prize open.
 */
#include "offmsg/notices/RecommandViewController.h"

#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "offmsg/OffMsgNotifications.h"
#include "offmsg/OffMsgTexts.h"
#include "offmsg/notices/ScratchCoverView.h"
#include "offmsg/views/OffChatPictures.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Screen.h"
#include "shell/common/ColorHex.h"
#include "shell/common/ViewControllerCustom.h"

#include <fmt/format.h>

using namespace platform::ui;

std::shared_ptr<RecommandViewController> RecommandViewController::init() {
    return std::make_shared<RecommandViewController>();
}

RecommandViewController::RecommandViewController() = default;

RecommandViewController::~RecommandViewController() {
    // The observers capture a bare this, so they must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void RecommandViewController::viewDidLoad() {
    custom::customTitle(*this, texts::kReferralAwards);
    std::weak_ptr<ViewController> weak = shared_from_this();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", shared_from_this(), [weak](const auto&) {
            if (auto self = weak.lock()) custom::backAction(*self);
        }));
    view()->setBackgroundColor(Color::whiteColor());
    auto& center = platform::NotificationCenter::defaultCenter();
    // Runs on the main thread only; a notification posted from another thread is dropped, not
    // moved over.
    center.addObserver(notification::kDrawScratchComponent, this, [this](const platform::Notification&) {
        if (platform::RunLoop::isMainThread()) drawSratchCompent();
    });
    center.addObserver(notification::kDrawFinish, this, [this](const platform::Notification& n) {
        // Only this screen's own cover.
        if (m_cover && n.sender == m_cover.get() && platform::RunLoop::isMainThread()) notiDrawFinish();
    });
    drawSratchCompent();
}

// Starts by emptying the root view, so repeated calls don't stack copies. Name, prize and count
// are read here; a later change shows only after another call.
void RecommandViewController::drawSratchCompent() {
    auto root = view();
    while (!root->subviews().empty()) root->subviews().back()->removeFromSuperview();
    const Rect frame = Screen::mainScreen().applicationFrame();
    const double w = frame.size.width, h = frame.size.height;
    const std::string name = UserStatus::getGlobalUserStatus()->username().value_or("");

    m_textView = TextView::make({{0, 0}, {w, h / 5}});
    m_textView->setEditable(false);
    m_textView->setFont(Font::systemFontOfSize(16));
    m_textView->setTextColor(hexChangeFloat("333333"));
    m_textView->setText(
        fmt::format("{} 您好:\n\n 您成功完成一次推广操作，可获取包括7天体验VIP,专属Brisko印章等道具奖励，"
                    "赶快点击刮刮卡查看获得的奖励吧。",
                    name));
    root->addSubview(m_textView);

    m_cardView = ImageView::make({{0, h / 6}, {w, h / 2}});
    m_cardView->setImage(offchatpictures::named("scratch", {w, h / 2}));
    root->addSubview(m_cardView);

    // Centred on the card: with w 320 and h 480 the card spans y 80 to 320, so the label sits at x
    // 60, y 180 to 220. The cover gets the same rectangle.
    const Rect prize{{(w - 200) / 2, h / 6 + h / 4 - 20}, {200, 40}};
    m_prizeLabel = Label::make(prize);
    m_prizeLabel->setText("奖品:" + m_msgContent);
    m_prizeLabel->setTextAlignment(TextAlignment::Center);
    m_prizeLabel->setFont(Font::systemFontOfSize(16));
    m_prizeLabel->setTextColor(Color::blackColor());
    m_prizeLabel->setBackgroundColor(Color::lightGrayColor());
    m_prizeLabel->setAlpha(0.8);
    root->addSubview(m_prizeLabel);

    // Only state -1 gets a new cover; in any other state the pointer stays empty and the prize is
    // readable at once.
    m_cover.reset();
    if (m_alreadySrach == -1) {
        m_cover = ScratchCoverView::make({{0, 0}, {w, h}}, prize);
        root->addSubview(m_cover);
    }

    m_leftLabel = Label::make({{0, h - 60}, {w, 30}});
    m_leftLabel->setTextAlignment(TextAlignment::Center);
    m_leftLabel->setFont(Font::systemFontOfSize(14));
    // A count of -1 is shown as 1000; other values appear as they are.
    m_leftLabel->setText(fmt::format("今日剩余推广次数：{}", m_leftCnt == -1 ? 1000 : m_leftCnt));
    root->addSubview(m_leftLabel);
    // The count label was added after the cover and would otherwise lie on top of it.
    if (m_cover) root->bringSubviewToFront(m_cover);
}

void RecommandViewController::notiDrawFinish() {
    PDataBase store;
    store.open();
    // The row's old entry is deleted before the one with state 1 goes in; both use m_cellRow,
    // which must be set by then.
    store.deleteScratchId(m_cellRow);
    store.insertScratchFlagSetScratchState(m_cellRow, 1);
    store.close();
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "",
        fmt::format("恭喜你获得推广奖励:{}。奖励已发送到你的包裹，你可以登录{}PC端查看", m_msgContent, kPcPlatformName),
        nullptr, "确定")
        ->show();
    m_alreadySrach = 1;
    // With the pointer empty the observer's sender check fails, so a repeated finish notice
    // neither stores nor announces again.
    m_cover.reset();
}
