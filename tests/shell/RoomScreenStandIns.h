#pragma once
// Stand-ins for the room screen and its online-users panel, which the shared room entry makes
// by name, with their registration. The screens made are kept, the room screens under a lock
// (the entry may make one off the main thread), so that a test can wait for the n-th room
// screen on top of its navigation controller.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "shell/IAnchorView.h"
#include "shell/IOnlineUsers.h"
#include "shell/ScreenRegistry.h"
#include "support/Wait.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace roomtest {

// The room screen: records the thread it was made on, its leaving and the menu flag.
class AnchorStandIn : public platform::ui::ViewController, public IAnchorView {
public:
    AnchorStandIn() : madeOnMain(platform::RunLoop::isMainThread()) {}
    void ExitHangupRoom() override { ++exits; }
    bool isFromMenuView() const override { return fromMenu; }
    void setIsFromMenuView(bool f) override { fromMenu = f; }
    std::string className() const override { return "AnchorView"; }
    const bool madeOnMain;
    int exits = 0;
    bool fromMenu = false;
};

// The online-users panel: records its visibility calls; `withView` false gives a panel
// without a view.
class PanelStandIn : public platform::ui::ViewController, public IOnlineUsers {
public:
    explicit PanelStandIn(bool withView = true) : m_withView(withView) {}
    std::shared_ptr<platform::ui::View> view() override {
        if (!m_withView) return nullptr;
        if (!m_view) m_view = platform::ui::View::make({0, 0, 200, 300});
        return m_view;
    }
    void setVisible(bool visible) override {
        if (m_view) m_view->setHidden(!visible);
        calls.push_back(visible ? "show" : "hide");
    }
    bool isHidden() const override { return !m_view || m_view->isHidden(); }
    std::string className() const override { return "OnlineUsers"; }
    std::vector<std::string> calls;

private:
    bool m_withView;
    std::shared_ptr<platform::ui::View> m_view;
};

// A fixture's part: registers both stand-ins on construction and keeps what was made.
struct RoomScreenStandIns {
    // The navigation controller the room screens are pushed on (the fixture sets it).
    std::shared_ptr<platform::ui::NavigationController> navigation;
    std::mutex madeMutex;
    std::vector<std::shared_ptr<AnchorStandIn>> anchors;
    std::vector<std::shared_ptr<PanelStandIn>> panels;
    // Whether the panels made from now on have a view.
    std::atomic<bool> panelsHaveViews{true};

    RoomScreenStandIns() {
        ScreenRegistry::registerViewController("AnchorView", [this] {
            auto anchor = std::make_shared<AnchorStandIn>();
            std::lock_guard lock(madeMutex);
            anchors.push_back(anchor);
            return anchor;
        });
        ScreenRegistry::registerViewController("OnlineUsers", [this] {
            auto panel = std::make_shared<PanelStandIn>(panelsHaveViews.load());
            panels.push_back(panel);
            return panel;
        });
    }

    size_t anchorCount() {
        std::lock_guard lock(madeMutex);
        return anchors.size();
    }

    // Waits until the n-th room screen is on top of `navigation`.
    bool pushed(size_t n) {
        return testsupport::runUntil([&] {
            std::lock_guard lock(madeMutex);
            return anchors.size() >= n && navigation->topViewController() == anchors[n - 1];
        });
    }
};

}  // namespace roomtest
