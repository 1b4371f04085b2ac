#pragma once
// The main tab bar controller in a window, with both bars made as the start-up makes them
// (50 points high right above the bottom bar, inserted below it) and stand-ins registered for
// its two tab screens.

#include "shell/ScreenTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/ShellNotifications.h"
#include "shell/bars/HangupBar.h"
#include "shell/bars/JBInfoBar.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <string>
#include <vector>

struct RootTest : ScreenTest {
    // A tab screen; like the hall, it takes the invitation bar's tap while it is on screen.
    struct Named : platform::ui::ViewController {
        explicit Named(std::string n) : name(std::move(n)) {}
        ~Named() override { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }
        std::string className() const override { return name; }
        void viewWillAppear(bool animated) override {
            ViewController::viewWillAppear(animated);
            platform::NotificationCenter::defaultCenter().addObserver(notification::kEnterInviteRoom, this,
                                                                      [this](const platform::Notification& n) {
                                                                          const auto* room = n.objectAs<std::string>();
                                                                          invitations.push_back(room ? *room : "?");
                                                                      });
        }
        void viewWillDisappear(bool animated) override {
            ViewController::viewWillDisappear(animated);
            platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        }
        std::string name;
        std::vector<std::string> invitations;  // the rooms it was asked to enter
    };

    std::shared_ptr<RootViewController> root;
    std::shared_ptr<Named> hall;
    // (name, object text) of the bars' notifications, in order.
    std::vector<std::pair<std::string, std::string>> posted;

    RootTest() {
        for (const char* name : RootViewController::kTabScreens) {
            ScreenRegistry::registerViewController(name, [this, n = std::string(name)] {
                auto screen = std::make_shared<Named>(n);
                if (n == "HallViewControl") hall = screen;
                return screen;
            });
        }
        PDataBase store;
        store.open();
        store.deleteMessageByType(RootViewController::kInviteMessageType);
        store.close();
        root = RootViewController::make();
        show(root);
        auto& bars = JBInfoBarManager::sharedManager();
        const double top = root->view()->bounds().size.height - SSCustomTabBarView::kHeight;
        bars.initInfoBarWithFrame({0, top, 320, 50});
        root->view()->insertSubviewBelowSubview(bars.infoBar(), root->tabBarView());
        root->view()->insertSubviewBelowSubview(bars.hangupBar(), root->tabBarView());
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const char* name :
             {notification::kEnterInviteRoom, notification::kEnterHangupRoom, notification::kQuitHangupRoom}) {
            center.addObserver(name, this, [this](const platform::Notification& n) {
                const auto* text = n.objectAs<std::string>();
                posted.emplace_back(n.name, text ? *text : "?");
            });
        }
    }
    ~RootTest() override {
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        JBInfoBarManager::sharedManager().reset();
    }

    static JBInfoBarManager& bars() { return JBInfoBarManager::sharedManager(); }
};
