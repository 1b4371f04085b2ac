/*
 * Runs the whole configuration load of a UserStatus and checks the order of its delegate events,
 * the resulting lists and the cached files. loadConfigXmlData reads the local copies before it
 * returns and queues the web loads, which run when settle turns the main loop. With a network,
 * serve must come first: it starts the local server, points ServiceRoots at it and caches the base
 * configuration that names the catalogue's address. Without one, the queued loads fall back to
 * local copies. Reachability and ServiceRoots are shared by the process, so TearDown resets them.
 */
#include "ConfigTestSupport.h"

#include "core/config/BaseConfig.h"
#include "core/config/BaseConfigUtil.h"
#include "core/config/ColourBar.h"
#include "core/config/FaceSpecialConfig.h"
#include "core/config/Gift.h"
#include "core/config/ItemConfigUtil.h"
#include "core/config/SensitiveCharacterXmlParser.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/session/UserStatusConfigLoader.h"
#include "peers/web/ConfigRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/Reachability.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;
using peers::ConfigRoutes;
using peers::ServiceWebPeer;

namespace {

struct Chain : ::testing::Test {
    std::shared_ptr<UserStatus> status = std::make_shared<UserStatus>();
    std::shared_ptr<configtest::Recorder> recorder = std::make_shared<configtest::Recorder>();
    std::unique_ptr<ServiceWebPeer> peer;
    // Built on *peer and declared after it, so it is destroyed before the server it uses.
    std::unique_ptr<ConfigRoutes> files;

    void SetUp() override { status->setDelegate(recorder); }
    // Runs even when an ASSERT ends the test early, so the overrides do not reach the next test.
    void TearDown() override {
        Reachability::shared().clearStatus();
        ServiceRoots::reset();
    }

    // A web server for every file; the cached base configuration sends the catalogue
    // download to `itemUrl` (the server's catalogue when empty).
    void serve(std::string itemUrl = {}) {
        peer = std::make_unique<ServiceWebPeer>();
        files = std::make_unique<ConfigRoutes>(*peer);
        ServiceRoots::setWebRoot(peer->baseUrl());
        ServiceRoots::setConfigHost(peer->baseUrl());
        ServiceRoots::setPictureHost(peer->baseUrl());
        if (itemUrl.empty()) itemUrl = peer->url(ConfigRoutes::kItemConfigPath);
        // The cached copy says 1.0 and the served one 2.0, so a test can tell which of them is in
        // use.
        const std::string base = ServiceWebPeer::baseConfigXml({{"127.0.0.1", "9100"}}, "1.0", itemUrl);
        peer->setBaseConfig(ServiceWebPeer::baseConfigXml({{"127.0.0.1", "9100"}}, "2.0", itemUrl));
        peer->setFilterList(ServiceWebPeer::filterXml({"坏词", "脏话"}));
        ASSERT_TRUE(FileHelperAPI::saveConfigFile2LocationDirToFile(base, "baseconfig.xml"));
        Reachability::shared().setStatus(Reachability::Status::ReachableViaWiFi);
    }

    // Runs the main loop until `done`, then until nothing is left to run.
    void settle(const std::function<bool()>& done) {
        ASSERT_TRUE(testsupport::runUntil(done));
        // Draining the loop lets a surplus event arrive before the test compares the list.
        while (RunLoop::main().runOnce()) {
        }
    }
    // A catalogue loader that does not exist yet counts as idle, and loads still waiting in the
    // queue are not considered. Callers therefore combine this with an event or request count.
    bool webIdle() const {
        const auto& config = *status->configLoader();
        const auto& loader = config.gItemConfigUtil();
        return !status->sensitiveXmlParser()->isLoading() && (!loader || !loader->request()) &&
               !config.m_facenamexml()->isLoading() && !config.gBaseConfigUtil()->isLoading();
    }
};

}  // namespace

TEST_F(Chain, WithANetworkTheCatalogueIsReportedTwice) {
    serve();
    status->loadConfigXmlData();
    // Everything local is in when the call returns.
    EXPECT_EQ(recorder->events, std::vector<std::string>{"finish"});
    EXPECT_EQ(status->giftVersion(), 20140301);  // the bundle's catalogue
    EXPECT_EQ(status->baseConfig()->lowestVer, "1.0");
    EXPECT_EQ(status->colourBars().size(), 10u);
    EXPECT_EQ(status->facesname().size(), 10u);
    EXPECT_EQ(peer->requestCount(ServiceWebPeer::kBaseConfigPath), 0u);  // queued

    // The second finish alone would not do: the base configuration and the other files may still
    // be under way when the catalogue is in.
    settle([&] {
        return recorder->count("finish") == 2 && peer->requestCount(ServiceWebPeer::kBaseConfigPath) == 1 && webIdle();
    });
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"finish", "finish"}));
    EXPECT_EQ(peer->requestCount(ConfigRoutes::kFaceSpecialPath), 1u);
    EXPECT_EQ(status->giftVersion(), 20140302);  // the web catalogue replaced it
    EXPECT_EQ(status->gifts().size(), 3u);
    EXPECT_TRUE(status->dicGiftsMap()["10"].object<Gift>());
    // Still ten although the special file was fetched: the web copy goes to the cache and is not
    // added to the list.
    EXPECT_EQ(status->facesname().size(), 10u);
    EXPECT_EQ(status->baseConfig()->lowestVer, "1.0");  // the web copy waits for the next start
    ASSERT_TRUE(status->sensitiveXmlParser()->strArray());
    EXPECT_EQ(*status->sensitiveXmlParser()->strArray(), (std::vector<std::string>{"坏词", "脏话"}));
    // Refreshed for the next start.
    EXPECT_NE(FileHelperAPI::getConfigFileDataByName("baseconfig.xml")->find("<LowestVer>2.0</LowestVer>"),
              std::string::npos);
    EXPECT_TRUE(FileHelperAPI::getConfigFileDataByName(FaceSpecialConfig::kCacheName));
    EXPECT_TRUE(FileHelperAPI::getConfigFileDataByName(ItemConfigUtil::kFileName));
}

TEST_F(Chain, WithoutANetworkTheLocalCopiesAreReportedAgain) {
    Reachability::shared().setStatus(Reachability::Status::NotReachable);
    status->loadConfigXmlData();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"finish"});
    // The list holds the ten names twice, while the map has one entry per key and stays at ten.
    EXPECT_EQ(status->facesname().size(), 20u);  // the local special file twice
    EXPECT_EQ(status->dicFaceSpecialMap().size(), 10u);
    ASSERT_TRUE(status->sensitiveXmlParser()->strArray());  // the bundle's list, at once
    EXPECT_FALSE(status->sensitiveXmlParser()->strArray()->empty());

    // One finish came before the call returned, three more come from the queued work.
    settle([&] { return recorder->count("finish") == 4; });
    EXPECT_EQ(recorder->events, std::vector<std::string>(4, "finish"));
    EXPECT_EQ(status->giftVersion(), 20140301);
    EXPECT_EQ(status->facesname().size(), 20u);
    // Catalogues read from a local copy are not written to the cache.
    EXPECT_FALSE(FileHelperAPI::getConfigFileDataByName(ItemConfigUtil::kFileName));

    // Loading again starts over: the special list is rebuilt, not extended.
    recorder->events.clear();
    status->loadConfigXmlData();
    settle([&] { return recorder->count("finish") == 4; });
    EXPECT_EQ(recorder->events.size(), 4u);
    // Extending the list would have given 40.
    EXPECT_EQ(status->facesname().size(), 20u);
}

TEST_F(Chain, AFailedWebCatalogueGivesTwoErrorsAndKeepsTheLocalOne) {
    // The catalogue alone is sent to port 1, where no server is expected; the other files still
    // come from the test server.
    serve("http://127.0.0.1:1/bkurl/itemconfig.xml");
    status->loadConfigXmlData();
    // The wait accepts more than three events, so that a surplus one fails the exact count below
    // instead of running into the time limit. That count also guards the indexing after it.
    settle([&] { return recorder->events.size() >= 3 && webIdle(); });
    ASSERT_EQ(recorder->events.size(), 3u);
    EXPECT_EQ(recorder->events[0], "finish");
    // One failed download gives two events: a fixed text, then the request's own error, of which
    // just the prefix is compared.
    EXPECT_EQ(recorder->events[1], "item:loadItemConfigXmlFromNet didFailWithError...");
    EXPECT_EQ(recorder->events[2].rfind("base:", 0), 0u);
    EXPECT_NE(recorder->events[2], "base:nil");  // carries the request's error
    EXPECT_EQ(status->giftVersion(), 20140301);
    EXPECT_FALSE(status->gifts().empty());
    EXPECT_TRUE(status->dicGiftsMap().contains("502"));
}

TEST_F(Chain, AMissingBaseConfigurationIsReported) {
    // Has to be in place before the load, which reads the bundle at once.
    configtest::ScopedBundle empty;
    Reachability::shared().setStatus(Reachability::Status::NotReachable);
    status->loadConfigXmlData();
    // Both errors arrive before the call returns. The catalogue gives no event at all, neither a
    // finish nor a failure.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"face:loadFaceConfigXml didParserFailWithError...",
                                                          "base:load BaseConfig xml failed..."}));
    // The queued web load falls back to the (missing) local copy once more.
    settle([&] { return recorder->events.size() == 3; });
    EXPECT_EQ(recorder->events.back(), "base:load BaseConfig xml failed...");
    EXPECT_EQ(recorder->count("finish"), 0u);
    EXPECT_FALSE(status->baseConfig());
    EXPECT_TRUE(status->gifts().empty());
}

TEST_F(Chain, WithoutADelegateItOnlyLogs) {
    status->setDelegate(nullptr);
    Reachability::shared().setStatus(Reachability::Status::NotReachable);
    // Created before the load because the first finish is logged before loadConfigXmlData returns.
    LogCapture log;
    status->loadConfigXmlData();
    // With no delegate the log is what shows progress; four lines match the four finishes a load
    // without a network gives above.
    settle([&] { return log.count("2. loadItemConfigXml [gift] finished...") == 4; });
    EXPECT_FALSE(status->gifts().empty());
}
