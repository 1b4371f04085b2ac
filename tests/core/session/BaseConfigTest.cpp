/*
 * Loads the base configuration by three routes, the local copy, the web and XML text given
 * directly, and checks what reaches the delegate. The fixture joins a fresh loader to a recording
 * delegate, and tests read the recorded lists after each load. A local load uses the cached file
 * if it is usable and the bundle's copy otherwise. A good web load only refreshes the cache, while
 * a failed one falls back to the local copy. Network status and service roots are shared state, so
 * the fixture puts both back after each test.
 */
#include "core/config/BaseConfigUtil.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/ServiceRoots.h"

#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/Http.h"
#include "platform/http/Reachability.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;
using peers::ServiceWebPeer;
using peers::WebReply;

namespace {

// Keeps results and errors in separate lists in order of arrival, so a test can check how many
// callbacks came as well as what they carried.
struct Heard : BaseConfigUtilDelegate {
    std::vector<std::string> failures;
    std::vector<std::shared_ptr<BaseConfig>> configs;
    void loadBaseConfigXmlDidParserFailWithError(BaseConfigUtil&, const std::string& e) override {
        failures.push_back(e);
    }
    void loadBaseConfigXmlDidParserFinishWithResult(BaseConfigUtil&, const std::shared_ptr<BaseConfig>& c) override {
        configs.push_back(c);
    }
};

// GoogleTest builds a new fixture for each test, so the lists start empty and no loader is reused.
struct BaseConfigLoading : ::testing::Test {
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    std::shared_ptr<BaseConfigUtil> loader = BaseConfigUtil::make();
    void SetUp() override {
        loader->setDelegate(heard);
        // Forces a reachable status so the outcome does not hang on the machine's own network; web
        // loads take the local copy when the status is NotReachable.
        Reachability::shared().setStatus(Reachability::Status::ReachableViaWiFi);
    }
    // Runs even after a failed ASSERT in the test body, so a pinned host or forced status cannot
    // leak into the next test.
    void TearDown() override {
        Reachability::shared().clearStatus();
        ServiceRoots::reset();
    }

    // Clears both lists first, so what they hold afterwards comes from this call alone. The parser
    // calls the delegate before it returns, which is why the result can be read at once. Null
    // means no configuration was reported; any error is then in heard->failures.
    std::shared_ptr<BaseConfig> parseLocal(const std::string& xml) {
        heard->configs.clear();
        heard->failures.clear();
        loader->parserXmlDataIsDataFromNet(xml, false);
        return heard->configs.empty() ? nullptr : heard->configs.back();
    }
};

// Flattens the list to "ip:port " entries, each with a trailing space, so one comparison covers
// order, count and content. A missing list gives "none" but an empty one gives "", and a missing
// half shows as "?". The configuration itself must not be null.
std::string servers(const std::shared_ptr<BaseConfig>& c) {
    if (!c->loginServerList) return "none";
    std::string out;
    for (const auto& s : *c->loginServerList) out += s->ip.value_or("?") + ":" + s->port.value_or("?") + " ";
    return out;
}

}  // namespace

TEST_F(BaseConfigLoading, BundleCopyWhenNothingIsCached) {
    loader->loadBaseConfigXmlFromLocation();
    // ASSERT rather than EXPECT, because the next line indexes the first element.
    ASSERT_EQ(heard->configs.size(), 1u);
    const auto& c = heard->configs[0];
    EXPECT_EQ(c->lowestVer, "1.0.0");
    EXPECT_EQ(c->dianXin, "电信");
    EXPECT_EQ(servers(c), "login1.corvina.cn:9100 login2.corvina.cn:9100 login3.corvina.cn:9101 ");
    ASSERT_TRUE(c->testLoginServerList);
    EXPECT_EQ(c->testLoginServerList->port, "9200");
}

TEST_F(BaseConfigLoading, CachedCopyFirstAndBundleWhenTheCacheIsUnusable) {
    // Version 2.0 differs from the bundle's 1.0.0, so lowestVer alone tells which copy was loaded.
    ASSERT_TRUE(FileHelperAPI::saveConfigFile2LocationDirToFile(
        ServiceWebPeer::baseConfigXml({{"10.0.0.1", "1"}}, "2.0"), "baseconfig.xml"));
    loader->loadBaseConfigXmlFromLocation();
    ASSERT_EQ(heard->configs.size(), 1u);
    EXPECT_EQ(heard->configs[0]->lowestVer, "2.0");

    // Three ways to be unusable: well-formed XML without LowestVer, bytes that are not XML, and an
    // empty file.
    for (const char* broken : {"<BaseConfig><LatestVer>1</LatestVer></BaseConfig>", "\x01\x02 not xml", ""}) {
        SCOPED_TRACE(broken);
        ASSERT_TRUE(FileHelperAPI::saveConfigFile2LocationDirToFile(broken, "baseconfig.xml"));
        heard->configs.clear();
        loader->loadBaseConfigXmlFromLocation();
        ASSERT_EQ(heard->configs.size(), 1u);
        EXPECT_EQ(heard->configs[0]->lowestVer, "1.0.0");  // the bundle's
        // The failures are not cleared between rounds, so this also covers the earlier loads:
        // falling back to the bundle is silent.
        EXPECT_TRUE(heard->failures.empty());
    }
}

// Pointed at one web root (the demo, --web), the program reaches that host only: the servers a
// configuration names are looked for there, and an address naming any other host is served there.
TEST_F(BaseConfigLoading, PointedAtOneHostTheConfigurationsServersAndEveryAddressLeadThere) {
    ServiceWebPeer peer;
    peer.setBaseConfig(ServiceWebPeer::baseConfigXml({{"127.0.0.1", "9300"}}, "1.5"));
    ServiceRoots::pointAllAt(peer.baseUrl());
    EXPECT_EQ(ServiceRoots::pinnedHost(), "127.0.0.1");
    // rfind with position 0 matches only at the start, so this is a prefix test.
    for (const std::string& root :
         {ServiceRoots::webRoot(), ServiceRoots::oauthHost(), ServiceRoots::gameHost(), ServiceRoots::avatarRoot(),
          ServiceRoots::videoRoot(), ServiceRoots::shareHost(), ServiceRoots::siteRoot() + "/"})
        EXPECT_EQ(root.rfind(peer.baseUrl(), 0), 0u) << root;
    loader->loadBaseConfigXmlFromLocation();
    ASSERT_EQ(heard->configs.size(), 1u);
    // These are the bundle's three servers, not the peer's 9300 entry: the hosts are replaced but
    // the ports stay, so the third keeps 9101.
    EXPECT_EQ(servers(heard->configs[0]), "127.0.0.1:9100 127.0.0.1:9100 127.0.0.1:9101 ");
    // The production configuration host, as the bundle copy names it.
    const http::Result reply = http::send(http::get("http://config.corvina.cn/bkurl/baseconfig.xml"));
    EXPECT_EQ(reply.response.status, 200) << reply.error;
    // Only the peer serves version 1.5, so finding it proves that the request naming another host
    // was answered there.
    EXPECT_NE(reply.body.find("<LowestVer>1.5</LowestVer>"), std::string::npos) << reply.body;

    ServiceRoots::reset();
    EXPECT_EQ(http::confinedOrigin(), "");
    EXPECT_EQ(ServiceRoots::pinnedHost(), "");
    // With the pin lifted, the same kind of document keeps the host it names.
    const auto named = parseLocal(ServiceWebPeer::baseConfigXml({{"login1.corvina.cn", "9100"}}, "1.0"));
    ASSERT_TRUE(named && named->loginServerList && !named->loginServerList->empty());
    EXPECT_EQ(named->loginServerList->front()->ip, "login1.corvina.cn");
}

TEST_F(BaseConfigLoading, WebCopyIsCachedNotReported) {
    ServiceWebPeer peer;
    const std::string served = ServiceWebPeer::baseConfigXml({{"192.168.1.9", "9300"}}, "1.5");
    peer.setBaseConfig("\n\n  " + served + "\n");
    loader->loadBaseConfigXmlFromNet(peer.url("bkurl/baseconfig.xml"));
    EXPECT_EQ(peer.requestCount(), 0u);  // queued: runs after the caller returns
    // Both conditions matter: the peer can count the request before the loader has finished with
    // the answer.
    ASSERT_TRUE(testsupport::runUntil([&] { return peer.requestCount() == 1 && !loader->isLoading(); }));
    EXPECT_TRUE(heard->configs.empty());
    EXPECT_TRUE(heard->failures.empty());
    auto cached = FileHelperAPI::getConfigFileDataByName("baseconfig.xml");
    ASSERT_TRUE(cached);
    // The served text itself ends in a newline, which trimming removes along with the added
    // padding; hence the one put back here.
    EXPECT_EQ(*cached + "\n", served);  // trimmed at both ends

    // An invalid web copy leaves the cache alone.
    peer.setBaseConfig("<BaseConfig><LatestVer>9</LatestVer></BaseConfig>");
    // This variant finishes its work before returning, so the checks can follow without waiting.
    loader->loadBaseConfigXmlFromNetOnThread(peer.url("bkurl/baseconfig.xml"));
    EXPECT_EQ(FileHelperAPI::getConfigFileDataByName("baseconfig.xml"), cached);
    EXPECT_TRUE(heard->configs.empty());

    // No network, or no answer: the local copy (now the cached one) is reported instead.
    Reachability::shared().setStatus(Reachability::Status::NotReachable);
    loader->loadBaseConfigXmlFromNetOnThread(peer.url("bkurl/baseconfig.xml"));
    Reachability::shared().setStatus(Reachability::Status::ReachableViaWiFi);
    loader->loadBaseConfigXmlFromNetOnThread("http://127.0.0.1:1/bkurl/baseconfig.xml");
    // One report for each of the two failed loads above, since the invalid web copy produced none.
    ASSERT_EQ(heard->configs.size(), 2u);
    EXPECT_EQ(heard->configs[0]->lowestVer, "1.5");
    // The first load and the invalid copy make two; the load under NotReachable sent the peer
    // nothing.
    EXPECT_EQ(peer.requestCount(), 2u);
}

TEST_F(BaseConfigLoading, LoginServerRules) {
    struct Case {
        std::string body;
        std::string list;
        std::string test;  // ip:port of the test server, or "-"
    };
    // A Port completes the latest IP before it, so IP a, IP b, Port 2 gives only b:2, and a Port
    // ahead of its IP gives nothing. Inside TestLoginServerList either PORT or Port sets the test
    // server, but Port also appends it to a login list already begun: t:9 joins a:1 in the fifth
    // case, not in the sixth, where the test list comes first. Pairs after the list has closed are
    // ignored.
    const std::vector<Case> cases = {
        {"<LoginServerList><IP>a</IP><Port>1</Port><IP>b</IP><Port>2</Port><IP>c</IP><Port>3</Port></LoginServerList>",
         "a:1 b:2 c:3 ", "-"},
        {"<LoginServerList><IP>a</IP><IP>b</IP><Port>2</Port></LoginServerList>", "b:2 ", "-"},
        {"<LoginServerList><Port>1</Port><IP>a</IP></LoginServerList>", "", "-"},
        {"<LoginServerList><IP>a</IP><Port>1</Port></LoginServerList>"
         "<TestLoginServerList><IP>t</IP><PORT>9</PORT></TestLoginServerList>",
         "a:1 ", "t:9"},
        {"<LoginServerList><IP>a</IP><Port>1</Port></LoginServerList>"
         "<TestLoginServerList><IP>t</IP><Port>9</Port></TestLoginServerList>",
         "a:1 t:9 ", "t:9"},
        {"<TestLoginServerList><IP>t</IP><Port>9</Port></TestLoginServerList>"
         "<LoginServerList><IP>a</IP><Port>1</Port></LoginServerList>",
         "a:1 ", "t:9"},
        {"<LoginServerList/><IP>x</IP><Port>5</Port>", "", "-"},
        {"", "none", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // LowestVer is added to each body because a document without it is rejected whatever its
        // servers.
        auto config = parseLocal("<BaseConfig>" + c.body + "<LowestVer>1</LowestVer></BaseConfig>");
        ASSERT_TRUE(config);
        EXPECT_EQ(servers(config), c.list);
        const auto& t = config->testLoginServerList;
        EXPECT_EQ(t ? t->ip.value_or("?") + ":" + t->port.value_or("?") : "-", c.test);
    }
}

TEST_F(BaseConfigLoading, MalformedAndPartialDocuments) {
    // Only LowestVer: valid, nothing else, no server list.
    auto only = parseLocal("<BaseConfig><LowestVer>1.0</LowestVer></BaseConfig>");
    ASSERT_TRUE(only);
    EXPECT_FALSE(only->loginServerList);
    EXPECT_EQ(only->guestLoginUrl, std::nullopt);
    // Later texts win; the nesting does not matter.
    auto twice = parseLocal("<a><LowestVer>1</LowestVer><b><LowestVer>2</LowestVer><HostYu>h</HostYu></b></a>");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->lowestVer, "2");
    EXPECT_EQ(twice->hostYu, "h");
    // Read as far as the reader gets.
    auto cut = parseLocal(
        "<BaseConfig><LowestVer>3</LowestVer><GuestLoginURL>g</GuestLoginURL>"
        "<RechargeType>1</RechargeType><HostYu>h</HostYu><Broken");
    // The text breaks off inside a tag, yet the values completed before that point are kept.
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->guestLoginUrl, "g");
    EXPECT_FALSE(parseLocal("<BaseConfig><LatestVer>1</LatestVer></BaseConfig>"));
    // Exactly one error, because parseLocal emptied the list before this document was parsed.
    EXPECT_EQ(heard->failures, std::vector<std::string>{"parser BaseConfig xml failed..."});
    // The external entity points at a local file, whose content must not turn up in LowestVer.
    EXPECT_FALSE(parseLocal("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x><LowestVer>&e;</LowestVer></x>")
                     ->lowestVer->find("root") != std::string::npos);
    // No data: nothing reported.
    heard->failures.clear();
    // Calls the loader directly because parseLocal takes a string and cannot pass an absent value.
    EXPECT_FALSE(loader->parserXmlDataIsDataFromNet(std::nullopt, false));
    EXPECT_TRUE(heard->failures.empty());
}
