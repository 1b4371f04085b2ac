// The web recharge page in the window (an Xvfb server of its own): opened as the side menu's
// 充值 opens it, against the demo's loopback service, its page loads in WebKit, its progress
// box goes once the page has loaded, and WebKit shows the page's content, not the blank page
// under the box: WebKit's view is on the display only once it has drawn the page, and the display
// shows the page's heading.

#include "app/ProgramScreens.h"
#include "app/demo/DemoPeers.h"
#include "core/web/ServiceKeys.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/WebView.h"
#include "shell/IRechargeView.h"
#include "shell/ScreenRegistry.h"
#include "shell/common/ViewControllerCustom.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace platform::ui;
using testsupport::runUntil;

namespace {

namespace fs = std::filesystem;

class RechargeWindow : public ::testing::Test {
protected:
    RechargeWindow() {
        m_root = fs::temp_directory_path() / fs::path("corvina-recharge-window-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        ::setenv("CORVINA_HOME", (m_root / "home").c_str(), 1);
    }
    ~RechargeWindow() override {
        m_window.reset();
        m_host.reset();
        Application::sharedApplication().reset();
        ScreenRegistry::reset();
        ::unsetenv("CORVINA_HOME");
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    fs::path m_root;
    std::unique_ptr<DesktopWindow> m_host;
    std::shared_ptr<Window> m_window;
};

// A progress box shown over the screen's view (while its page loads).
bool busy(const std::shared_ptr<View>& view) {
    for (const auto& box : UiTesting::findByClass("ProgressHUD"))
        if (box->isDescendantOfView(view.get()) && !box->isHidden()) return true;
    return false;
}

}  // namespace

TEST_F(RechargeWindow, TheCoinsPageShowsItsContentOnceLoaded) {
    DemoPeers peers;
    std::string error;
    ASSERT_TRUE(peers.install(error)) << error;
    registerProgramScreens();
    m_host = DesktopWindow::open("corvina recharge window test", &error);
    ASSERT_TRUE(m_host) << error;

    auto screen = ScreenRegistry::makeViewController("RechargeView");
    auto recharge = std::dynamic_pointer_cast<IRechargeView>(screen);
    ASSERT_TRUE(recharge);
    auto navigation = NavigationController::initWithRootViewController(screen);
    custom::applyStandardBarStyle(*navigation);
    m_window = Window::make(Screen::mainScreen().bounds());
    m_window->setRootViewController(navigation);
    m_window->makeKeyAndVisible();
    recharge->setIsFromMenuView(true);
    recharge->setCustomTitle("充值");
    recharge->loadRechargeWeb(ServiceKeys::paymentAddress(ServiceKeys::kCoinsPage));

    std::shared_ptr<WebView> page;
    for (const auto& view : UiTesting::findByClass("WebView"))
        if (view->isDescendantOfView(screen->view().get())) page = std::static_pointer_cast<WebView>(view);
    ASSERT_TRUE(page);
    // Every turn until WebKit shows the page: WebKit's view (white until its web process has
    // drawn the page) is not on the display before the page has content.
    const Point header = page->convertPointToView({160, 30}, nullptr);  // the page's own heading
    int shownEarly = 0;
    ASSERT_TRUE(runUntil([&] {
        RemotePage* remote = page->remotePage();
        const bool content = remote != nullptr && remote->hasContent();
        if (!content && m_host->webPagesShown() != 0) ++shownEarly;
        return content && !page->isLoading() && !busy(screen->view()) && m_host->webPagesShown() == 1;
    })) << "the page did not load, its progress box stayed, or the page stays hidden";
    EXPECT_EQ(shownEarly, 0) << "turns on which WebKit showed the page before drawing it";
    // The display shows the page's heading as WebKit drew it (its snapshot, in the drawn
    // picture beneath), not a blank page.
    const auto drawn = [&] {
        const auto file = m_root / "drawn.png";
        EXPECT_TRUE(m_host->writePng(file));
        auto image = Image::imageWithContentsOfFile(file);
        return image ? image->pixelAt(static_cast<int>(header.x * 2), static_cast<int>(header.y * 2)) : Rgba{};
    };
    const Rgba heading = drawn();
    EXPECT_NE(heading, (Rgba{255, 255, 255, 255})) << "the page's heading is blank";
    EXPECT_TRUE(runUntil([&] { return m_host->displayedPixelAt(header) == heading; }))
        << "the display does not show the page's heading";
    // The page is the coins page.
    EXPECT_EQ(page->title(), "充值");
    const std::string text = page->stringByEvaluatingJavaScriptFromString("document.body.innerText");
    for (const char* part : {"充值中心", "10元 = 1000币", "支付宝支付"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " not in: " << text;
}
