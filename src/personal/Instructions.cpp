/*
 * Shows a fixed HTML text in a web view and offers a way back. loadView() builds the views;
 * viewDidLoad() then sets up the bar and loads the page into the web view made before it. The
 * contact lines come from the constants of AboutMe, so a change there shows here as well.
 */
#include "personal/Instructions.h"

#include "personal/AboutMe.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/WebView.h"
#include "shell/common/ViewControllerCustom.h"

using namespace platform::ui;

namespace {
constexpr const char* kIntroduction =
    "Vemora 是一款视频语音聊天室应用：进入大厅挑选感兴趣的房间，与主播和朋友们实时视频、语音和文字互动。"
    "<P>使用小贴士<P>"
    "1. 在大厅中点击房间即可进入，房间内可以观看麦上视频、收听语音并参与公聊。<br>"
    "2. 在房间中可以向喜欢的主播送礼，礼物需要使用账户余额，可在“充值”中充值。<br>"
    "3. 在“设置”中可以管理帐号、修改资料和提交反馈意见。<br>"
    "4. 离开房间时可以选择挂机，挂机期间仍可收到房间消息。"
    "<P>联系我们<P>";
}  // namespace

std::shared_ptr<Instructions> Instructions::make() { return std::make_shared<Instructions>(); }

std::string Instructions::introductionHtml() {
    return std::string(kIntroduction) + "官方网站：" + AboutMe::kHomePage + "<br>客服电话：" + AboutMe::kServicePhone;
}

void Instructions::loadView() {
    const Rect screen = Screen::mainScreen().bounds();
    auto root = View::make(screen);
    m_wvDesc = WebView::make({0, 0, screen.size.width, screen.size.height - 64});
    root->addSubview(m_wvDesc);
    setView(root);
}

void Instructions::viewDidLoad() {
    custom::SetSubViewExternNone(*this);
    custom::customTitle(*this, "使用说明");
    // The bar item belongs to this screen, so a strong pointer in its action would keep the screen
    // alive after it is popped.
    std::weak_ptr<Instructions> weak = std::static_pointer_cast<Instructions>(shared_from_this());
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const auto&) {
            if (auto screen = weak.lock()) screen->backAction();
        }));
    // The heading is added here, not in introductionHtml(). The slash at the end makes the bundle
    // directory itself the base of relative addresses; without it the last path part would be
    // dropped.
    m_wvDesc->loadHTMLStringBaseURL("<P>产品简介<P>" + introductionHtml(),
                                    "file://" + platform::paths::bundle().string() + "/");
}

void Instructions::backAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
