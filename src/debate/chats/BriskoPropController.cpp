/*
 * Explains how vote props are obtained and sells them through a dialog. viewDidLoad builds the
 * page and starts listening for purchase results; the exchange button leads to btnAction, which
 * dims the page and shows the dialog, and the dialog reports a tag and a count to dialogAnswered.
 * Answers that pass its checks reach the caller's handler, whose return value decides whether the
 * screen closes. The purchase result arrives separately, as a notification turned into a toast.
 */
#include "debate/chats/BriskoPropController.h"

#include "core/session/UserStatus.h"
#include "debate/views/BriskoSupportView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ColorHex.h"
#include "shell/common/NavigationItemMargin.h"
#include "shell/common/ViewControllerCustom.h"

using namespace platform::ui;

namespace {

constexpr const char* kHowTo =
    "尊敬的用户:\r\n    您可以通过以下几种方式获取用于投票的幸运亲亲道具:\r\n \r\n   "
    "1.在特殊楼层抢杠（沙发、板凳、地板和随机特定奖励杠）获得不同数目的道具奖励;\r\n\n    "
    "2.在支持红蓝方投票的过程中，有一定几率获得500倍道具奖励；\r\n\n     3.通过平台币兑换。";

}  // namespace

std::shared_ptr<BriskoPropController> BriskoPropController::initWithNibNameBundleSelectHandler(SelectHandler handler) {
    auto screen = std::make_shared<BriskoPropController>();
    screen->m_selectHandler = std::move(handler);
    return screen;
}

BriskoPropController::~BriskoPropController() {
    // The observer is registered under this object in viewDidLoad, so a screen whose view never
    // loaded has nothing to remove.
    if (m_observing) platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void BriskoPropController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(Color::whiteColor());
    custom::SetSubViewExternNone(*this);
    if (auto nav = navigationController()) {
        if (Device::currentDevice().systemVersionNumber() < 7)
            nav->navigationBar()->setBackgroundImage(Image::imageNamed("customNavigationBar.png"));
        else
            nav->navigationBar()->setBarTintColor(hexChangeFloat("3d82c9"));
    }

    // The button actions hold the screen weakly: the screen owns its views, and a strong capture
    // would form a cycle that keeps it alive. shared_from_this also needs the screen to be owned
    // by a shared_ptr already.
    std::weak_ptr<BriskoPropController> weak = std::static_pointer_cast<BriskoPropController>(shared_from_this());
    platform::NotificationCenter::defaultCenter().addObserver(
        notification::kBriskoCoinBag, this, [](const platform::Notification& n) {
            // Results other than -1 and 1 show nothing.
            const int result = n.userInfo["pVoteResult"].intValue();
            if (result == -1)
                Toast::showText("购买失败,币不足");
            else if (result == 1)
                Toast::showText("购买成功");
        });
    m_observing = true;
    // The back button goes on the bar.
    margin::setLeftBarButtonItem(navigationItem(), custom::leftBarItemSyleButtonWithTitleTargetAction(
                                                       *this, "", nullptr, [weak](const std::shared_ptr<Control>&) {
                                                           if (auto self = weak.lock()) self->backAction();
                                                       }));
    custom::customTitle(*this, "如何获取");

    const Font font = Font::systemFontOfSize(14);
    const double width = root->frame().size.width;
    const Size size = TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(kHowTo, font, {width, 1000},
                                                                              LineBreakMode::WordWrapping);
    // The text is measured at full width, and the 30 extra points leave room below it. A measured
    // height of 200 gives a view 230 high and puts the exchange button at y 240.
    m_textView = TextView::make({0, 0, size.width, size.height + 30});
    m_textView->setUserInteractionEnabled(false);
    m_textView->setFont(font);
    m_textView->setTextColor(hexChangeFloat("333333"));
    m_textView->setText(kHowTo);
    root->addSubview(m_textView);

    m_exchange = Button::make({10, m_textView->frame().maxY() + 10, 300, 46});
    m_exchange->setBackgroundImageForState(Image::imageNamed("dh_btn"), ControlStates::Normal);
    m_exchange->setTag(2);
    m_exchange->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->btnAction();
        },
        ControlEvent::TouchUpInside);
    root->addSubview(m_exchange);
}

void BriskoPropController::btnAction() {
    // The dialog is made on the first tap and reused later, so its position for the screen height
    // is also chosen just once.
    if (!m_tpView) {
        std::weak_ptr<BriskoPropController> weak = std::static_pointer_cast<BriskoPropController>(shared_from_this());
        m_tpView = BriskoPropView::initWithFrameSelectHandler({10, 130, 300, 184}, [weak](int tag, int count) {
            if (auto self = weak.lock()) self->dialogAnswered(tag, count);
        });
        if (Screen::mainScreen().bounds().height() != 568) m_tpView->setFrame({10, 90, 300, 184});
    }
    // The dimming view is new for each showing and goes in before the dialog, which therefore lies
    // above it.
    m_bgView = View::make(view()->bounds());
    m_bgView->setBackgroundColor(Color::blackColor());
    m_bgView->setAlpha(0.3);
    view()->addSubview(m_bgView);
    view()->addSubview(m_tpView);
}

void BriskoPropController::dialogAnswered(int tag, int count) {
    // The checks apply to tag 1 alone; other tags go straight to closing the dialog. A failed
    // check returns early and leaves the dialog up for another try: 10001 is over the limit, while
    // 500 with a balance of 300 fails at the cash check.
    if (tag == 1 && count > kMaxCount) {
        Toast::showText("您一次性最多只能兑换一万个亲亲");
        return;
    }
    if (tag == 1 && count < 1) {
        // Nothing to buy: an empty field or a count below one is not sent.
        platform::logf("BriskoPropController: count {} not sent", count);
        return;
    }
    if (tag == 1 && UserStatus::getGlobalUserStatus()->userCash() < count) {
        Toast::showText("兑换失败,币不足");
        return;
    }
    // Keeps the screen alive to the end of this method, even if the handler drops the last outside
    // reference.
    auto keep = shared_from_this();
    m_tpView->removeFromSuperview();
    if (m_bgView) {
        m_bgView->removeFromSuperview();
        m_bgView.reset();
    }
    // A handler result of 0 closes the whole screen. With another result, or no handler, just the
    // dialog is gone and the page stays.
    if (m_selectHandler && m_selectHandler(tag, count) == 0) dismissViewControllerAnimatedCompletion(true);
}

void BriskoPropController::backAction() { dismissViewControllerAnimatedCompletion(true); }

void BriskoPropController::touchesEnded(const Touches& touches) {
    if (m_tpView) {
        // Ends editing when a touch lands outside the field; only direct subviews of the dialog
        // are searched.
        for (const auto& sub : m_tpView->subviews())
            if (auto field = std::dynamic_pointer_cast<TextField>(sub)) field->resignFirstResponder();
    }
    ViewController::touchesEnded(touches);
}
