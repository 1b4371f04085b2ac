#pragma once
// The debate hall against the web peer's debate routes and the loopback login server, in a
// navigation controller of a visible window, with stand-ins for the screens it makes by name
// and that live elsewhere: the room screen and its online-users panel, the past-debate screen
// and the search container.

#include "debate/DebateStandIns.h"
#include "debate/views/BriskoCellView.h"
#include "platform/ui/lists/TableView.h"
#include "shell/LoginServerPeer.h"
#include "shell/ScreenTestSupport.h"

#include "core/login/OffChatSocketManager.h"
#include "core/models/Room.h"
#include "core/web/PRequest.h"
#include "debate/IBriskoHistoryController.h"
#include "debate/hall/BriskoHallLists.h"
#include "debate/hall/BriskoViewController.h"
#include "debate/models/BKRoomListPage.h"
#include "debate/models/Brisko.h"
#include "peers/base/TcpPeer.h"
#include "peers/web/DebateRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/IAnchorView.h"
#include "shell/IOnlineUsers.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/guide/UserGuidePopView.h"
#include "shell/room/RoomEntry.h"
#include "shell/views/BriskoSwitchView.h"
#include "support/Toasts.h"

#include <mutex>
#include <string>
#include <vector>

namespace debatehall {

// The room screen: records when it left its room and whether the guide's pop-up was up then.
class AnchorStandIn : public platform::ui::ViewController, public IAnchorView {
public:
    void ExitHangupRoom() override {
        exits.push_back(platform::ui::UiTesting::findByClass("UserGuidePopView").empty() ? "left"
                                                                                         : "left under pop-up");
    }
    std::string className() const override { return "AnchorView"; }
    std::vector<std::string> exits;
};

using screentest::NamedScreen;

}  // namespace debatehall

struct DebateHallTest : ScreenTest, LoginServerPeer, debatetest::PanelAndHistoryStandIns {
    peers::TcpPeer offline;
    peers::ServiceWebPeer web;
    peers::DebateRoutes debates{web};
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<BriskoViewController> hall;
    std::shared_ptr<platform::ui::NavigationController> navigation;
    std::mutex madeMutex;
    std::vector<std::shared_ptr<debatehall::AnchorStandIn>> anchors;

    static constexpr const char* kListPath = peers::DebateRoutes::kTopicListPath;

    DebateHallTest() {
        ServiceRoots::setWebRoot(web.baseUrl());
        ServiceRoots::setSiteRoot(web.baseUrl());
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        platform::ui::Application::sharedApplication().setDelegate(app);
        ScreenRegistry::registerViewController("AnchorView", [this] {
            auto anchor = std::make_shared<debatehall::AnchorStandIn>();
            std::lock_guard lock(madeMutex);
            anchors.push_back(anchor);
            return anchor;
        });
        ScreenRegistry::registerViewController("FNMyCollectionViewController", [] {
            return std::make_shared<debatehall::NamedScreen>("FNMyCollectionViewController");
        });
        debates.setPageSize(BriskoViewController::kPageSize);
        debates.setTabs({{"直播", "2"}, {"热门", "4"}});
        useLoginServer();
    }
    ~DebateHallTest() override {
        OffChatSocketManager::shareManager().disConnect();
        JBInfoBarManager::sharedManager().reset();
        AutoLogin::getAutoLogin()->setDelegate(nullptr);
        UserStatus::getGlobalUserStatus()->setDelegate(nullptr);
        platform::UserDefaults::standard().removeObjectForKey(settings::kShowNewTask);
    }

    void useLoginServer() { UserStatus::getGlobalUserStatus()->setBaseConfig(loginServerConfig()); }

    // The debate hall shown; waits for its first list (when `waitFirst`).
    void open(bool waitFirst = true) {
        // The application's window is known before the hall loads (the guide's pop-up goes
        // there at start-up).
        hall = BriskoViewController::make();
        window = platform::ui::Window::make(platform::ui::Screen::mainScreen().bounds());
        app->setWindow(window);
        window->makeKeyAndVisible();
        navigation = platform::ui::NavigationController::initWithRootViewController(hall);
        window->setRootViewController(navigation);
        drain();
        if (waitFirst) waitList(1);
    }

    size_t listRequests() const { return web.requestCount(kListPath); }

    // The last list request's query value.
    std::string lastListQuery(const std::string& key) const {
        std::string value;
        for (const auto& r : web.requests())
            if (r.path == kListPath) value = r.queryValue(key).value_or("-");
        return value;
    }

    // Waits until list request `n` (counted from 1) was sent and its answer read.
    void waitList(size_t n) {
        ASSERT_TRUE(runUntil([&] {
            auto loader = hall->lists().roomListLoader();
            return listRequests() >= n && loader && loader->request() && !loader->request()->isConnected();
        }));
        drain();
    }

    // The hall disappears under another screen and appears again.
    void appearAgain() {
        navigation->pushViewControllerAnimated(std::make_shared<platform::ui::ViewController>(), false);
        navigation->popViewControllerAnimated(false);
        drain();
    }

    size_t anchorCount() {
        std::lock_guard lock(madeMutex);
        return anchors.size();
    }

    static void signIn(int level = 5) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid("10086");
        status->setUsername("user10086");
        status->setBkLevel(level);
    }

    static peers::DebateRoutes::TopicEntry topic(int64_t roomId, int32_t state) {
        peers::DebateRoutes::TopicEntry t;
        t.room = {roomId, "房间" + std::to_string(roomId), "", "1.1.1.1", "2.2.2.2", "8000", 500, 7, 3};
        t.masterid = 900 + roomId;
        t.gttitle = "辩题" + std::to_string(roomId);
        t.id = std::to_string(roomId * 10);
        t.mainuidx = 500 + roomId;
        t.state = state;
        t.playNum = 12;
        return t;
    }

    static std::vector<peers::DebateRoutes::TopicEntry> liveTopics(int count, int64_t firstRoom = 20000) {
        std::vector<peers::DebateRoutes::TopicEntry> out;
        for (int i = 0; i < count; ++i) out.push_back(topic(firstRoom + i, Brisko::kStateLive));
        return out;
    }

    void tapTile(int row, int tag) {
        auto view = tile(row, tag);
        ASSERT_TRUE(view);
        platform::ui::UiTesting::tap(view->button());
    }

    std::vector<int32_t> shownStates() const {
        std::vector<int32_t> states;
        for (const auto& room : hall->lists().roomArray()) states.push_back(room->bkStatus());
        return states;
    }

    // The tile of row `row` (from 1) with `tag`, made by the table's data source.
    std::shared_ptr<BriskoCellView> tile(int row, int tag) {
        auto table = hall->lists().tableView();
        table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, row}, platform::ui::TableViewScrollPosition::Top,
                                                              false);
        auto cell = table->cellForRowAtIndexPath({0, row});
        if (!cell) return nullptr;
        for (const auto& child : cell->contentView()->subviews())
            if (child->tag() == tag) return std::dynamic_pointer_cast<BriskoCellView>(child);
        return nullptr;
    }
};
