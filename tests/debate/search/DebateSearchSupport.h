/*
 * Builds the surroundings in which the search screens run: requests go to a local web peer, and
 * screens requested by name come out as recording fakes. The fixture's constructor points the
 * service roots at the peer, registers the makers and clears the stored rooms, visits and search
 * words, so a test starts with an empty history. Screens made by name are kept in the fixture's
 * vectors, where a test can see what was created and which calls it received. A test sets the
 * peer's topics and opens its screen, and calls signIn() when it needs a user, since searches are
 * stored per user id.
 */
#pragma once
// The topic search and the search container against the web peer's debate routes, with a
// store in a fresh data root and stand-ins for what other modules and screens provide: the
// room screen with its online-users panel, the past-debate screen, the room search page and
// the recent-visit list.

#include "debate/DebateStandIns.h"
#include "shell/ScreenTestSupport.h"

#include "debate/IBriskoHistoryController.h"
#include "peers/web/DebateRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/IAnchorView.h"
#include "shell/IOnlineUsers.h"
#include "shell/IRecentVisitView.h"
#include "support/Toasts.h"

#include <mutex>
#include <string>
#include <vector>

namespace debatesearch {

class AnchorStandIn : public platform::ui::ViewController, public IAnchorView {
public:
    void ExitHangupRoom() override {}
    std::string className() const override { return "AnchorView"; }
};

// The room search page: a search field as its view's first subview.
class SearchRoomStandIn : public platform::ui::ViewController {
public:
    void loadView() override {
        ViewController::loadView();
        // The bar exists only once the view has been loaded; before that the pointer is null.
        bar = platform::ui::SearchBar::make({0, 0, 320, 44});
        view()->addSubview(bar);
    }
    void viewDidAppear(bool animated) override {
        ViewController::viewDidAppear(animated);
        ++appeared;
    }
    std::string className() const override { return "SearchRoom"; }
    std::shared_ptr<platform::ui::SearchBar> bar;
    int appeared = 0;
};

class RecentVisitStandIn : public platform::ui::ViewController, public IRecentVisitView {
public:
    void setIsFromMenuView(bool fromMenu) override { calls.push_back(fromMenu ? "menu" : "not menu"); }
    // The entry records whether the update came before or after the screen was put into a
    // navigation controller, so a test can check the order of update and push.
    void updateView() override { calls.push_back(navigationController() ? "update shown" : "update"); }
    void rightBtnAction() override { calls.push_back("right"); }
    std::string className() const override { return "RecentVisitView"; }
    std::vector<std::string> calls;
};

}  // namespace debatesearch

struct DebateSearchTest : ScreenTest, debatetest::PanelAndHistoryStandIns {
    peers::ServiceWebPeer web;
    // Refers to the peer above, so it has to be declared after it and is destroyed before it.
    peers::DebateRoutes debates{web};
    std::shared_ptr<platform::ui::NavigationController> navigation;
    // Taken when anchors are added or counted; the other two vectors are used without it.
    std::mutex madeMutex;
    std::vector<std::shared_ptr<debatesearch::AnchorStandIn>> anchors;
    std::vector<std::shared_ptr<debatesearch::SearchRoomStandIn>> roomPages;
    std::vector<std::shared_ptr<debatesearch::RecentVisitStandIn>> recents;

    static constexpr int64_t kUser = 10086;

    DebateSearchTest() {
        ServiceRoots::setWebRoot(web.baseUrl());
        ServiceRoots::setSiteRoot(web.baseUrl());
        // The makers capture this, so they may run only while the fixture is alive.
        ScreenRegistry::registerViewController("AnchorView", [this] {
            auto anchor = std::make_shared<debatesearch::AnchorStandIn>();
            std::lock_guard lock(madeMutex);
            anchors.push_back(anchor);
            return anchor;
        });
        ScreenRegistry::registerViewController("SearchRoom", [this] {
            roomPages.push_back(std::make_shared<debatesearch::SearchRoomStandIn>());
            return roomPages.back();
        });
        ScreenRegistry::registerViewController("RecentVisitView", [this] {
            recents.push_back(std::make_shared<debatesearch::RecentVisitStandIn>());
            return recents.back();
        });
        PDataBase store;
        store.open();
        store.deleteRoom();
        store.deleteRecentVisitRoom();
        // Id 0 is the one under which searches are stored when nobody is signed in.
        for (const int64_t uid : {int64_t{0}, kUser}) store.deleteBriskoTitleSearchKeyWordByUid(uid);
        store.close();
    }

    size_t anchorCount() {
        std::lock_guard lock(madeMutex);
        return anchors.size();
    }

    static void signIn() {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid(std::to_string(kUser));
    }

    // The other ids are derived from the room id, so a mixed-up field shows in a check: room 2
    // gets masterid 902, id "20" and mainuidx 502.
    static peers::DebateRoutes::TopicEntry topic(int64_t roomId, std::string title, int32_t state) {
        peers::DebateRoutes::TopicEntry t;
        t.room = {roomId, "房间" + std::to_string(roomId), "", "127.0.1.1", "127.0.2.2", "8000", 500, 7, 3};
        t.masterid = 900 + roomId;
        t.gttitle = std::move(title);
        t.id = std::to_string(roomId * 10);
        t.mainuidx = 500 + roomId;
        t.state = state;
        t.playNum = 12;
        return t;
    }
};
