// The hall's start-up: what loading and showing it sets up, the network notice, the login
// and search screens, and the gift-catalogue reload against the web peer's catalogue.
#include "HallTestSupport.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"

#include "core/config/Gift.h"
#include "hall/GiftCatalogueReload.h"
#include "hall/HallSettingsKeys.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/lists/TableView.h"
#include "shell/account/AccountManager.h"
#include "shell/login/LoginViewController.h"
#include "support/Wait.h"

#include <atomic>
#include <thread>

using namespace platform::ui;
using platform::Value;

namespace {

// Counts the reloads that have ended, for a wait on the condition.
struct ReloadsEnded {
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
    ReloadsEnded() {
        GiftCatalogueReload::setFinishedObserver([this] {
            std::lock_guard lock(mutex);
            ++count;
            cv.notify_all();
        });
    }
    ~ReloadsEnded() { GiftCatalogueReload::setFinishedObserver(nullptr); }
    bool waitFor(int n) {
        std::unique_lock lock(mutex);
        return testsupport::waitFor(cv, lock, [&] { return count >= n; });
    }
};

std::vector<std::string> alertMessages() {
    std::vector<std::string> out;
    for (const auto& v : UiTesting::findByClass("AlertView"))
        out.push_back(std::static_pointer_cast<AlertView>(v)->message());
    return out;
}

}  // namespace

TEST_F(HallTest, LoadingSetsUpTheHall) {
    platform::UserDefaults::standard().setIntegerForKey(4, settings::kEnterToHomePageCount);
    open();
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(settings::kEnterToHomePageCount), 5);
    EXPECT_EQ(hall->directory().currentRoomClassId(), -1);
    EXPECT_EQ(hall->directory().table()->separatorStyle(), TableViewCellSeparatorStyle::None);
    // The table ends where the hall's view ends, at the tab bar, so that its last row can be
    // scrolled into sight (the view is loaded at the screen's height and fitted afterwards).
    const auto table = hall->directory().table();
    EXPECT_EQ(table->frame(), (Rect{0, 32, 320, hall->view()->bounds().height() - 32}));
    EXPECT_LT(hall->view()->bounds().height(), Screen::mainScreen().bounds().height());
    // The pull header sits just above the table's content, made as large as the table was at
    // loading: never shorter than the table, so a pull never shows past it.
    ASSERT_NE(hall->directory().refreshHeaderView(), nullptr);
    EXPECT_EQ(hall->directory().refreshHeaderView()->superview(), table);
    EXPECT_EQ(hall->directory().refreshHeaderView()->frame().origin.y +
                  hall->directory().refreshHeaderView()->frame().size.height,
              0);
    EXPECT_GE(hall->directory().refreshHeaderView()->frame().size.height, table->frame().size.height);
    EXPECT_EQ(hall->navigationItem().title(), HallViewControl::kTitle);
    EXPECT_NE(hall->navigationItem().leftBarButtonItem(), nullptr);
    EXPECT_NE(hall->navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->delegate(), hall);
    EXPECT_TRUE(hall->shouldAutorotateToInterfaceOrientation(DeviceOrientation::Portrait));
    EXPECT_FALSE(hall->shouldAutorotateToInterfaceOrientation(DeviceOrientation::LandscapeLeft));
}

TEST_F(HallTest, NetworkNoticeByReachability) {
    struct Case {
        platform::Reachability::Status status;
        std::string message;  // empty: no alert
    };
    const std::vector<Case> cases = {
        {platform::Reachability::Status::ReachableViaWiFi, ""},
        {platform::Reachability::Status::NotReachable, HallViewControl::kNoNetwork},
        {platform::Reachability::Status::ReachableViaWWAN, HallViewControl::kMobileNetwork},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        for (const auto& v : UiTesting::findByClass("AlertView"))
            std::static_pointer_cast<AlertView>(v)->dismissWithClickedButtonIndexAnimated(0, false);
        platform::Reachability::shared().setStatus(c.status);
        hall->showNetInfo();
        const auto messages = alertMessages();
        if (c.message.empty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
        }
    }
}

TEST_F(HallTest, LoginPushesTheSavedAccountsOrTheLoginScreenWithTheBarsHidden) {
    open();
    hall->login();
    EXPECT_NE(std::dynamic_pointer_cast<LoginViewController>(hallNavigation()->topViewController()), nullptr);
    EXPECT_TRUE(tabs->tabBarView()->isHidden());
    hallNavigation()->popViewControllerAnimated(false);

    PDataBase store;
    store.open();
    store.insertLoginSetNameSetPassWordSetLoginTime(10086, "alice", "pa", 1000);
    store.close();
    hall->login();
    EXPECT_NE(std::dynamic_pointer_cast<AccountManager>(hallNavigation()->topViewController()), nullptr);
    // Back in the hall, the saved account signs in by itself; the test waits for it, so no
    // login is still under way when the test ends.
    acceptLogin("10086");
    hallNavigation()->popViewControllerAnimated(false);
    ASSERT_TRUE(runUntil([] { return UserStatus::getGlobalUserStatus()->isLogin(); }));

    hall->search();
    EXPECT_EQ(hallNavigation()->topViewController()->className(), "SearchRoom");
    EXPECT_TRUE(hallNavigation()->topViewController()->hidesBottomBarWhenPushed());
}

TEST_F(HallTest, ReloadArrangesTheCatalogueAndHandsItOver) {
    config.setItemConfig(peers::ConfigRoutes::itemConfigXml({
        {"7", "g7", "2", "1", "100", "0"},
        {"550", "g550", "1", "10", "100", "3"},
        {"510", "g510", "1", "9", "100", "0"},
        {"9", "g9", "1", "2", "100", "1"},  // another platform: left out
        {"11", "g11", "1", "1", "100", "3"},
    }));
    auto status = UserStatus::getGlobalUserStatus();
    status->setUpdateItemConfigXmlStatus(UserStatus::kItemConfigWanted);
    // The base configuration with the catalogue's address is in place at the first appearance
    // (loading the view installs the local one).
    ReloadsEnded ended;
    tabs = RootViewController::make();
    hall->view();
    useLoginServer();
    show(tabs);
    EXPECT_TRUE(HallViewControl::catalogueFlag());
    ASSERT_TRUE(ended.waitFor(1));
    EXPECT_EQ(status->updateItemConfigXmlStatus(), UserStatus::kItemConfigCurrent);
    std::vector<std::string> order;
    for (const auto& gift : status->gifts()) order.push_back(*gift->index);
    EXPECT_EQ(order, (std::vector<std::string>{"11", "510", "550", "7"}));
    EXPECT_EQ(status->specialGiftList(), (std::vector<int>{510, 550}));
    const Value map = status->dicGiftsMap();
    EXPECT_EQ(map.dictionaryValue().size(), 4u);
    EXPECT_TRUE(map.dictionaryValue().contains("550"));
    EXPECT_FALSE(map.dictionaryValue().contains("9"));

    // Looked at once per process.
    status->setUpdateItemConfigXmlStatus(UserStatus::kItemConfigWanted);
    auto navigation = hallNavigation();
    navigation->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
    navigation->popViewControllerAnimated(false);
    drain();
    EXPECT_EQ(status->updateItemConfigXmlStatus(), UserStatus::kItemConfigWanted);
}

TEST_F(HallTest, ReloadWithoutACatalogueEndsCurrent) {
    auto status = UserStatus::getGlobalUserStatus();
    status->setUpdateItemConfigXmlStatus(UserStatus::kItemConfigReloading);
    ReloadsEnded ended;
    hall = HallViewControl::make();
    hall->downloadItemConfigXml(web.baseUrl() + "bkurl/missing.xml");  // 404
    ASSERT_TRUE(ended.waitFor(1));
    EXPECT_EQ(status->updateItemConfigXmlStatus(), UserStatus::kItemConfigCurrent);
}

TEST_F(HallTest, HandOverIsWholeForAReaderOnAnotherThread) {
    auto status = UserStatus::getGlobalUserStatus();
    // Whatever catalogue an earlier case left (its gifts and map may differ in size) goes first.
    status->replaceGiftCatalogue({}, Value(), {});
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            // The room side asks for a reload and reads the catalogue meanwhile.
            status->testAndSetUpdateItemConfigXmlStatus(UserStatus::kItemConfigCurrent, UserStatus::kItemConfigWanted);
            // Gifts read between two reads of the same map belong to that map's hand-over
            // (each hand-over installs a new map; the one held here cannot be reused).
            const auto map = status->sharedDicGiftsMap();
            const auto gifts = status->gifts();
            if (status->sharedDicGiftsMap() != map) continue;
            if (map->isDictionary() && !gifts.empty() && map->dictionaryValue().size() != gifts.size()) ++torn;
        }
    });
    for (int round = 1; round <= 50; ++round) {
        std::vector<std::shared_ptr<Gift>> gifts;
        Value::Dictionary map;
        for (int i = 0; i < round; ++i) {
            auto gift = std::make_shared<Gift>();
            gift->index = std::to_string(i);
            gifts.push_back(gift);
            map.set(*gift->index, Value::object(gift));
        }
        status->replaceGiftCatalogue(std::move(gifts), Value(std::move(map)), {});
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(HallTest, FirstAppearanceMarksTheReloadRunningUntilTheCatalogueArrives) {
    // The catalogue is held back until the test has seen the running state.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    web.route("/bkurl/held.xml", [&](const peers::WebRequest&) {
        std::unique_lock lock(mutex);
        testsupport::waitFor(cv, lock, [&] { return release; });
        return peers::WebReply::text(peers::ConfigRoutes::itemConfigXml({{"1", "g1", "1", "1", "100", "0"}}),
                                     "text/xml");
    });
    auto status = UserStatus::getGlobalUserStatus();
    status->setUpdateItemConfigXmlStatus(UserStatus::kItemConfigWanted);
    ReloadsEnded ended;
    tabs = RootViewController::make();
    hall->view();
    useLoginServer();
    auto base = status->baseConfig();
    base->itemConfigUrl = web.baseUrl() + "bkurl/held.xml";
    show(tabs);
    EXPECT_EQ(status->updateItemConfigXmlStatus(), UserStatus::kItemConfigReloading);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(ended.waitFor(1));
    EXPECT_EQ(status->updateItemConfigXmlStatus(), UserStatus::kItemConfigCurrent);
    ASSERT_EQ(status->gifts().size(), 1u);
}
