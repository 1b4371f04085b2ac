#pragma once
// The profile screen in the main window as the start-up builds it (side-menu container with
// the tab bar controller in its centre and the real side menu on its left), against the
// loopback web peer with the profile, user, follow and avatar routes. Screens of other
// modules opened by name get recording stand-ins.

#include "shell/MainWindowTestSupport.h"

#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "peers/web/AvatarRoutes.h"
#include "peers/web/ConcernRoutes.h"
#include "peers/web/ProfileRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "personal/PersonalScreens.h"
#include "personal/profile/FollowRequest.h"
#include "personal/profile/ParallaxScrollView.h"
#include "personal/profile/PersonalInfo.h"
#include "personal/profile/account/PersonalInfoAccount.h"
#include "personal/profile/avatar/PersonalInfoAvatar.h"
#include "personal/profile/edit/PersonalInfoEdit.h"
#include "personal/profile/follow/PersonalInfoFollow.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/INewAccountChangePwdView.h"
#include "shell/IRechargeView.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/menu/MeunViewController.h"
#include "shell/tabbar/RootViewController.h"
#include "support/Toasts.h"

#include <algorithm>
#include <string>
#include <vector>

// The web payment and password screens of the account module.
class AccountScreenStandIn : public platform::ui::ViewController, public IRechargeView {
public:
    explicit AccountScreenStandIn(std::string name) : m_name(std::move(name)) {}
    std::string className() const override { return m_name; }
    void setIsFromMenuView(bool) override {}
    void setIsFromRoom(bool) override {}
    void setCustomTitle(const std::string& title) override { titles.push_back(title); }
    void loadRechargeWeb(const std::string& url) override { loads.push_back(url); }
    std::vector<std::string> titles, loads;

private:
    std::string m_name;
};

struct ProfileTest : MainWindowFixture {
    peers::ServiceWebPeer web;
    peers::ProfileRoutes profiles{web};
    peers::UserRoutes users{web};
    peers::ConcernRoutes concerns{web};
    peers::AvatarRoutes avatars{web};

    std::shared_ptr<platform::ui::NavigationController> navigation;
    std::shared_ptr<PersonalInfo> screen;
    std::vector<std::shared_ptr<AccountScreenStandIn>> made;

    ProfileTest() {
        ServiceRoots::setWebRoot(web.baseUrl());
        ServiceRoots::setAvatarRoot(web.baseUrl());
        ServiceRoots::setPaymentRoot(web.baseUrl());
        for (const char* name : {"RechargeView", "ChangePasswordViewController"}) {
            ScreenRegistry::registerViewController(name, [this, n = std::string(name)] {
                auto s = std::make_shared<AccountScreenStandIn>(n);
                made.push_back(s);
                return s;
            });
        }
        PersonalScreens::registerScreens();
        buildMainWindow();
    }
    ~ProfileTest() override {
        FollowRequest::setNumberSource(nullptr);
        platform::ui::ImagePickerController::resetSourceTypes();
    }

    void signIn(const std::string& id, const std::string& name = "alice", const std::string& password = "secret",
                bool guest = false) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setIsGuest(guest);
        status->setUserid(id);
        status->setUsername(name);
        status->setPassword(password);
    }

    // The screen made by name, opened as the side menu's centre screen or pushed on a
    // navigation controller of the centre; its load sent (0.3 s after the view loaded).
    void open(const std::string& selfId, const std::string& otherId, bool fromMenu) {
        screen = std::dynamic_pointer_cast<PersonalInfo>(ScreenRegistry::makeViewController("PersonalInfo"));
        ASSERT_TRUE(screen);
        screen->setSelfId(selfId);
        screen->setOtherId(otherId);
        screen->setUserFaceUrl("");
        screen->setIsFromMenuView(fromMenu);
        if (fromMenu) {
            navigation = platform::ui::NavigationController::initWithRootViewController(screen);
        } else {
            navigation = platform::ui::NavigationController::initWithRootViewController(
                std::make_shared<platform::ui::ViewController>());
            navigation->pushViewControllerAnimated(screen, false);
        }
        container->setRootControllerAnimated(navigation, false);
        drain();
        advance(PersonalInfo::kLateCall);
    }

    // Opens and waits for the load to be answered and shown.
    void openLoaded(const std::string& selfId, const std::string& otherId, bool fromMenu) {
        const size_t toasts = toastTexts().size();
        open(selfId, otherId, fromMenu);
        ASSERT_TRUE(runUntil([&] { return !screen->userName()->text().empty() || toastTexts().size() > toasts; }));
    }

    // The own profile on the web peer: load and follow passwords.
    void setOwnProfile(int64_t uid, const std::string& password, const std::string& json) {
        profiles.setProfile(uid, password, json);
    }

    static bool toastShown(const std::string& text) {
        const auto texts = toastTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The progress indicator over the navigation view is gone (a load or save answered).
    bool waitIndicatorGone() {
        return runUntil([] { return platform::ui::UiTesting::findByTag(custom::kProgressViewTag).empty(); });
    }
    // A tap on a view of the scrolling content: scrolled to the bottom first, so that the lower
    // rows and the log-out button are on the screen.
    void tapLow(const std::shared_ptr<platform::ui::View>& view) {
        auto scroll = screen->parallaxScrollView();
        scroll->setContentOffset(scroll->maximumContentOffset());
        platform::ui::UiTesting::tap(view);
        if (screen->parallaxScrollView()) scroll->setContentOffset({0, 0});
    }
    bool waitToast(const std::string& text) {
        return runUntil([&] { return toastShown(text); });
    }
    static std::string imageName(const std::shared_ptr<platform::ui::Button>& button) {
        auto image = button ? button->imageForState(platform::ui::ControlStates::Normal) : nullptr;
        return image ? image->name() : "";
    }
    static std::string title(const std::shared_ptr<platform::ui::Button>& button) {
        return button ? button->titleForState(platform::ui::ControlStates::Normal) : "";
    }
};
