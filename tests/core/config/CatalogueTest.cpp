/*
 * Feeds gift catalogues to ItemConfigUtil and checks what it parses, reports and caches. Documents
 * come from ConfigRoutes, from literals, from the bundle or from a local web server. Some tests
 * listen to the loader directly through CatalogueHeard; the Arranging ones put
 * UserStatusConfigLoader between loader and UserStatus, so they see the gifts after filtering,
 * renumbering and sorting. The cached itemconfig.xml and the shared Reachability are state outside
 * the loader that affects what a load does. The last test covers ItemXmlVersion, which reads
 * version numbers alone.
 */
#include "ConfigTestSupport.h"

#include "core/config/Gift.h"
#include "core/config/GiftHead.h"
#include "core/config/ItemConfigUtil.h"
#include "core/config/ItemXmlVersion.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "core/session/UserStatusConfigLoader.h"
#include "peers/web/ConfigRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Utf8.h"
#include "platform/http/Reachability.h"

#include <gtest/gtest.h>

#include <climits>

using namespace platform;
using peers::ConfigRoutes;
using Item = ConfigRoutes::ItemEntry;

namespace {

// Turns callbacks into strings, so one comparison checks their kind, order and number. The finish
// entry reads the gift count during the callback, which shows that the list is already filled by
// then.
struct CatalogueHeard : ItemConfigUtilDelegate {
    std::vector<std::string> events;
    void loadItemConfigXmlFromNetDidFailWithError(ItemConfigUtil&, const std::optional<std::string>& e) override {
        events.push_back("fail:" + e.value_or("nil"));
    }
    void loadItemConfigXmlDidFinishLoadingWithVersion(ItemConfigUtil& l, int64_t v) override {
        events.push_back("finish:" + std::to_string(v) + ":" + std::to_string(l.gifts().size()));
    }
};

// A session whose chain arranges whatever the loader reports.
struct Arranging : ::testing::Test {
    std::shared_ptr<UserStatus> status = std::make_shared<UserStatus>();
    std::shared_ptr<configtest::Recorder> recorder = std::make_shared<configtest::Recorder>();
    // Built from *status, so `status` has to be declared before it.
    std::shared_ptr<UserStatusConfigLoader> chain = std::make_shared<UserStatusConfigLoader>(*status);
    std::shared_ptr<ItemConfigUtil> loader = ItemConfigUtil::make();
    void SetUp() override {
        status->setDelegate(recorder);
        loader->setDelegate(chain);
    }
    std::string indexes() const {
        std::string out;
        for (const auto& g : status->gifts()) out += g->index.value_or("?") + " ";
        return out;
    }
};

}  // namespace

// The version is read as a number clamped to 32 bits: 20140301000 is above 2147483647 and becomes
// INT_MAX, -3000000000 becomes INT_MIN. Leading space is skipped and reading stops at the first
// character that is no digit, so " 12abc" gives 12.
TEST(GiftCatalogue, Gb2312DocumentWithHeadsAndA32BitVersion) {
    struct Case {
        std::string newVer;
        int64_t version;
    };
    for (const auto& c :
         std::vector<Case>{{"7", 7}, {"20140301000", INT_MAX}, {"-3000000000", INT_MIN}, {" 12abc", 12}}) {
        SCOPED_TRACE(c.newVer);
        auto loader = ItemConfigUtil::make();
        auto heard = std::make_shared<CatalogueHeard>();
        loader->setDelegate(heard);
        const std::string doc =
            ConfigRoutes::itemConfigXml({{"1", "鲜花", "1", "1"}, {"2", "掌声", "1", "2"}}, c.newVer);
        // Without this the name checks below would pass even if the loader did no conversion to
        // UTF-8.
        ASSERT_FALSE(isValidUtf8(doc));  // really GB2312 bytes
        ASSERT_TRUE(loader->parserXmlDataIsParserXmlFromNet(doc, false));
        EXPECT_EQ(heard->events, std::vector<std::string>{"finish:" + std::to_string(c.version) + ":2"});
        EXPECT_EQ(loader->version(), c.version);
        ASSERT_EQ(loader->gifts().size(), 2u);
        EXPECT_EQ(loader->gifts()[0]->itemname, "鲜花");
        EXPECT_EQ(loader->gifts()[1]->unitname, "个");
        ASSERT_EQ(loader->giftHeads().size(), 2u);
        EXPECT_EQ(loader->giftHeads()[1]->giftName, "豪华");
        EXPECT_EQ(loader->giftHeads()[1]->giftType, "2");
    }
}

TEST(GiftCatalogue, TextSplitAroundEntitiesIsJoined) {
    auto loader = ItemConfigUtil::make();
    // The name mixes plain text, named entities and a character reference, the unit name a CDATA
    // section and plain text. Pieces have to be appended: keeping the last one alone would leave
    // "<" and "y".
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><items><item><index>1</index>"
        "<itemname>A&amp;B&#x4E2D;C&lt;</itemname><unitname><![CDATA[x]]>y</unitname>"
        "<type>1</type></item></items>";
    ASSERT_TRUE(loader->parserXmlDataIsParserXmlFromNet(doc, false));
    ASSERT_EQ(loader->gifts().size(), 1u);
    EXPECT_EQ(loader->gifts()[0]->itemname, "A&B中C<");
    EXPECT_EQ(loader->gifts()[0]->unitname, "xy");
}

TEST_F(Arranging, FiltersMapsAndSortsByNumber) {
    // Of the 15 items six go: 822, 560, 53, 5 and 700, and 30 with its third value 101, while 31
    // with 100 stays. Item 550 becomes 502.
    const std::vector<Item> items = {
        {"10", "ten", "10", "1"},    {"9", "nine", "9", "1"},     {"550", "lucky", "3", "5"},
        {"502", "lucky2", "3", "6"}, {"510", "clover", "3", "7"}, {"822", "test", "1", "1"},
        {"560", "act", "1", "1"},    {"53", "old", "1", "1"},     {"5", "old2", "1", "2"},
        {"700", "inner", "1", "3"},  {"30", "horn", "101", "1"},  {"31", "card", "100", "1"},
        {"40", "a", "3", "2"},       {"41", "b", "3", "10"},      {"42", "c", "3", "9"},
    };
    ASSERT_TRUE(loader->parserXmlDataIsParserXmlFromNet(ConfigRoutes::itemConfigXml(items, "5"), false));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"finish"});
    // Sorted by the third value, then by the fourth, both as numbers: 42 (3, 9) comes before 41
    // (3, 10), and 9 before 10, where text order would turn both pairs round.
    EXPECT_EQ(indexes(), "40 502 502 510 42 41 9 10 31 ");
    EXPECT_EQ(status->giftVersion(), 5);
    EXPECT_EQ(status->giftHeads().size(), 2u);
    EXPECT_TRUE(status->specialGiftList().empty());
    const auto& map = status->dicGiftsMap();
    // Nine gifts give eight keys, since 502 occurs twice. The key keeps the place of its first
    // gift and takes the value of its second.
    EXPECT_EQ(map.dictionaryValue().keys(),
              (std::vector<std::string>{"40", "502", "510", "42", "41", "9", "10", "31"}));
    ASSERT_TRUE(map["502"].object<Gift>());
    EXPECT_EQ(map["502"].object<Gift>()->itemname, "lucky2");  // the later one in sorted order
    // The former 550 has fourth value 5 and so stands before the real 502 with 6.
    EXPECT_EQ(status->gifts()[1]->itemname, "lucky");          // renumbered in place
}

TEST_F(Arranging, EveryItemFilteredStillFinishesWithNoGifts) {
    // A gift from before shows that an empty result replaces the old list instead of leaving it.
    status->setGifts({std::make_shared<Gift>()});
    ASSERT_TRUE(loader->parserXmlDataIsParserXmlFromNet(
        ConfigRoutes::itemConfigXml({{"1", "a", "101", "1"}, {"822", "b", "1", "1"}}), false));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"finish"});
    EXPECT_TRUE(status->gifts().empty());
    EXPECT_TRUE(status->dicGiftsMap().empty());
}

TEST_F(Arranging, BundleCatalogue) {
    // Needs a cache without itemconfig.xml, because a cached copy is read in preference to the
    // bundle's. The load is finished when the call returns.
    loader->loadItemConfigXmlFromLocation();
    ASSERT_EQ(recorder->events, std::vector<std::string>{"finish"});
    EXPECT_EQ(status->giftVersion(), 20140301);
    EXPECT_EQ(status->giftHeads().size(), 3u);
    const auto& map = status->dicGiftsMap();
    EXPECT_TRUE(map.contains("502"));
    EXPECT_TRUE(map.contains("2001"));
    // 550 is missing because it is renumbered to 502. Item 31 survives in the made-up catalogue
    // above, so its index alone is not what removes it.
    for (const char* gone : {"550", "822", "560", "700", "5", "53", "30", "31"})
        EXPECT_FALSE(map.contains(gone)) << gone;
    EXPECT_EQ(status->gifts().front()->itemname, "鲜花");
}

// A bad local document is reported as a failure, a bad one from the web is dropped without any
// event and leaves the cache as it was. Only good web documents are written to the cache. The rows
// share one loader and one cache, so their order matters.
TEST(GiftCatalogue, LocalFailuresAndWebCopies) {
    auto loader = ItemConfigUtil::make();
    auto heard = std::make_shared<CatalogueHeard>();
    loader->setDelegate(heard);
    const std::string good = ConfigRoutes::itemConfigXml({{"1", "a", "1", "1"}}, "3");
    struct Case {
        std::string doc;
        bool fromNet;
        std::vector<std::string> events;
        bool cached;  // the cache holds `doc` afterwards
    };
    const std::vector<Case> cases = {
        {"<items><item><index>1</index>", false, {"fail:nil"}, false},  // unparseable
        {"<items><gifthead/></items>", false, {"fail:nil"}, false},     // no item
        {"", false, {"fail:nil"}, false},                               // no data
        {good, false, {"finish:3:1"}, false},                           // local: never cached
        {"<items><item><index>1</index>", true, {}, false},             // web, unparseable: dropped
        {"<catalogue/>", true, {}, false},                              // web, no items: dropped
        {good, true, {"finish:3:1"}, true},                             // web, good: cached and reported
        {"<items><item>x</item></items>", true, {"finish:0:1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        heard->events.clear();
        // Taken before the parse, so a row that must not cache demands the same content, or the
        // same absence, afterwards.
        const auto before = FileHelperAPI::getConfigFileDataByName("itemconfig.xml");
        loader->parserXmlDataIsParserXmlFromNet(c.doc, c.fromNet);
        EXPECT_EQ(heard->events, c.events);
        EXPECT_EQ(FileHelperAPI::getConfigFileDataByName("itemconfig.xml"), c.cached ? std::optional(c.doc) : before);
    }
    // The cached copy is the local one from now on.
    heard->events.clear();
    // The last row left its document in the cache: no version, which reads as 0, and one item
    // without fields, which still counts as a gift. The bundle's catalogue would give another
    // version here.
    loader->loadItemConfigXmlFromLocation();
    EXPECT_EQ(heard->events, std::vector<std::string>{"finish:0:1"});
}

TEST(GiftCatalogue, NoLocalCopyAtAllFails) {
    // Neither the cache nor the bundle offers a catalogue inside this scope; the failure is
    // reported before the load returns and carries no error text.
    configtest::ScopedBundle bundle;
    auto loader = ItemConfigUtil::make();
    auto heard = std::make_shared<CatalogueHeard>();
    loader->setDelegate(heard);
    loader->loadItemConfigXmlFromLocation();
    EXPECT_EQ(heard->events, std::vector<std::string>{"fail:nil"});
}

TEST(GiftCatalogue, SynchronousWebLoadOfTheHall) {
    peers::ServiceWebPeer peer;
    ConfigRoutes files(peer);
    auto loader = ItemConfigUtil::make();
    auto heard = std::make_shared<CatalogueHeard>();
    loader->setDelegate(heard);
    // Without a network the call returns without a request and without any event, not even a
    // failure.
    Reachability::shared().setStatus(Reachability::Status::NotReachable);
    loader->loadItemConfigXmlFromNetUserFileHelper(peer.url(ConfigRoutes::kItemConfigPath));
    EXPECT_TRUE(heard->events.empty());
    EXPECT_EQ(peer.requestCount(), 0u);
    Reachability::shared().setStatus(Reachability::Status::ReachableViaWiFi);
    // The request runs inside the call, so the result can be checked without turning the run loop.
    loader->loadItemConfigXmlFromNetUserFileHelper(peer.url(ConfigRoutes::kItemConfigPath));
    // The status is shared by the whole process and would otherwise reach later tests.
    Reachability::shared().clearStatus();
    // The served catalogue is one version above the bundle's 20140301, so this cannot be the local
    // copy.
    EXPECT_EQ(heard->events, std::vector<std::string>{"finish:20140302:3"});
    EXPECT_TRUE(FileHelperAPI::getConfigFileDataByName("itemconfig.xml"));
}

TEST(GiftCatalogue, VersionReplyReader) {
    struct Heard : ItemXmlVersionDelegate {
        std::vector<std::string> events;
        void loadItemXmlVersionDidFailWithError(ItemXmlVersion&, const std::optional<std::string>& e) override {
            // Tells a missing error from a present one without depending on the wording of the
            // JSON parser's message.
            events.push_back(e ? "fail:text" : "fail:nil");
        }
        void loadItemXmlVersionDidFinishLoadingWithResult(ItemXmlVersion&,
                                                          const std::optional<std::string>& e) override {
            events.push_back("result:" + e.value_or("nil"));
        }
    };
    struct Case {
        std::string json;
        int64_t newVersion;
        std::string event;
    };
    // A JSON object arrives as a result, even when it refuses or lacks the version; the error text
    // then says why and newVersion stays 0. Other replies are failures: valid JSON of another
    // shape without a text, broken JSON with one.
    const std::vector<Case> cases = {
        {R"({"code":"A00006","ver":"20140302"})", 20140302, "result:nil"},
        {R"({"code":"A00006"})", 0, "result:服务器返回数据错误"},
        {R"({"code":"A40000","msg":"拒绝"})", 0, "result:拒绝"},
        {R"([1,2])", 0, "fail:nil"},
        {R"({"code":)", 0, "fail:text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto checker = ItemXmlVersion::make();
        auto heard = std::make_shared<Heard>();
        checker->setDelegate(heard);
        checker->parserJsonData(c.json);
        EXPECT_EQ(checker->newVersion(), c.newVersion);
        EXPECT_EQ(heard->events, std::vector<std::string>{c.event});
    }
    auto checker = ItemXmlVersion::make();
    // The number ItemConfigUtil clamps to INT_MAX comes through whole here. An XML catalogue sets
    // oldVersion, a JSON reply newVersion.
    checker->parserXmlDataFromLocation(ConfigRoutes::itemConfigXml({}, "20140301000"));
    EXPECT_EQ(checker->oldVersion(), 20140301000);  // the reply reader keeps 64 bits
    checker->loadItemXmlVersionFromLocation();      // the bundle's copy
    EXPECT_EQ(checker->oldVersion(), 20140301);
}
