/*
 * Loads face tables from bundle files, in-memory documents and a loopback web peer, and checks
 * what ends up in the session and what the delegates hear. In most cases a loader parses a
 * document and reports to the chain, which fills the session's lists and maps; failures travel on
 * to the recorder set as the session's delegate. The download case puts its own delegate in place
 * of the chain, so it sees the loader's reports directly. Delegates have to be set before a load.
 */
#include "ConfigTestSupport.h"

#include "core/config/FaceConfigUtil.h"
#include "core/config/FaceSpecial.h"
#include "core/config/FaceSpecialConfig.h"
#include "core/config/PFace.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "core/session/UserStatusConfigLoader.h"
#include "peers/web/ConfigRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Value.h"
#include "platform/http/Reachability.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace platform;
using peers::ConfigRoutes;

namespace {

// The chain is built on *status, so status must stay declared before it: members are initialised
// in declaration order.
struct Emoticons : ::testing::Test {
    std::shared_ptr<UserStatus> status = std::make_shared<UserStatus>();
    std::shared_ptr<configtest::Recorder> recorder = std::make_shared<configtest::Recorder>();
    std::shared_ptr<UserStatusConfigLoader> chain = std::make_shared<UserStatusConfigLoader>(*status);
    void SetUp() override { status->setDelegate(recorder); }
    // Reachability is shared by the whole process, so a status set by one case would otherwise
    // carry over into the next.
    void TearDown() override { Reachability::shared().clearStatus(); }

    // Flattens the list to "code=name " per entry, in list order and with a trailing blank; "?"
    // stands for a missing value. One comparison then covers order, duplicates and omissions.
    std::string specialNames() const {
        std::string out;
        for (const auto& f : status->facesname()) out += f->hk.value_or("?") + "=" + f->cn.value_or("?") + " ";
        return out;
    }
};

}  // namespace

// The loader keeps all four parsed faces, but the session's list gets only the two that have both
// a code and a picture. A code without a picture goes to the no-image map under its name, as
// "/[MRF_100002" does.
TEST_F(Emoticons, FacesWithAndWithoutBundlePictures) {
    configtest::ScopedBundle bundle;
    bundle.add("faceconfig.xml", ConfigRoutes::faceConfigXml({
                                     {"1.gif", "微笑", "/[MRF_100001"},
                                     {"2.gif", "撇嘴", "/[MRF_100002"},
                                     {"pic3.png", "色", "/[MRF_100003"},
                                     {"4.gif", "无码", ""},
                                 }) + "<!-- a face without a code is left out -->");
    bundle.add("1@2x.png", "png");
    bundle.add("pic3.png", "png");
    auto loader = FaceConfigUtil::make();
    loader->setDelegate(chain);
    loader->loadFaceConfigXml();
    ASSERT_EQ(loader->faces().size(), 4u);
    EXPECT_EQ(loader->faces()[0]->fp, "1@2x.png");
    EXPECT_EQ(loader->faces()[2]->fp, "pic3.png");
    ASSERT_EQ(status->faces().size(), 2u);
    EXPECT_EQ(status->faces()[0]->fn, "微笑");
    EXPECT_EQ(status->dicFacesMap(), Value::dictionary({{"/[MRF_100001", "1@2x.png"}, {"/[MRF_100003", "pic3.png"}}));
    EXPECT_EQ(status->dicNoImageFacesMap(), Value::dictionary({{"/[MRF_100002", "撇嘴"}}));
    EXPECT_EQ(status->faceVersion(), 0);
    EXPECT_TRUE(recorder->events.empty());

    // A broken file: the delegate hears it; the tables stay as the last report left them.
    bundle.add("faceconfig.xml", "<FS><FC><FP>1.gif</FP>");
    loader->loadFaceConfigXml();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"face:loadFaceConfigXml didParserFailWithError..."});
    EXPECT_EQ(status->faces().size(), 2u);
}

// No private bundle is set up here, so this reads the default bundle's own files. Editing the face
// list means changing faceconfig.xml and emotion.plist together: both hold 81 entries, and each
// face name must be a plist key of the form "[/name]".
TEST_F(Emoticons, BundleFilesAgree) {
    auto faces = FaceConfigUtil::make();
    faces->setDelegate(chain);
    faces->loadFaceConfigXml();
    ASSERT_EQ(faces->faces().size(), 81u);
    EXPECT_EQ(faces->faces()[11]->fp, "12@2x.png");
    EXPECT_EQ(faces->faces()[11]->hk, "/[MRF_100012");
    auto plist = Value::fromPlist(readFile(paths::bundleFile("emotion.plist")).value_or(""));
    ASSERT_TRUE(plist && plist->isDictionary());
    EXPECT_EQ(plist->size(), 81u);
    for (const auto& f : faces->faces()) EXPECT_TRUE(plist->contains("[/" + *f->fn + "]")) << *f->fn;

    auto special = FaceSpecialConfig::make();
    special->setDelegate(chain);
    special->loadFacenameXml();
    EXPECT_EQ(status->facesname().size(), 10u);
    EXPECT_EQ(status->dicFaceSpecialMap()["/{GZ"].string(), "[鼓掌]");
}

// Upper-casing turns "/{zan" into "/{ZAN", which collides with the second entry. The list keeps
// both, while the map keeps the first name, "[赞]".
TEST_F(Emoticons, SpecialCodesAreUpperCasedBracketedAndFirstWins) {
    status->setFacesname({});
    const std::string doc = ConfigRoutes::faceSpecialConfigXml({{"a.png", "/{zan", "赞", "1"},
                                                                {"b.png", "/{ZAN", "大赞", "1"},
                                                                {"c.png", "/{gz", "鼓&amp;掌", "2"},
                                                                {"d.png", "", "无码", "2"}},
                                                               "3000000000");
    auto loader = FaceSpecialConfig::make();
    loader->setDelegate(chain);
    ASSERT_TRUE(loader->parserXmlDataIsParserXmlFromNet(doc, false));
    // 3000000000 is above 2147483647, so the version is clamped instead of wrapping to a negative
    // number.
    EXPECT_EQ(loader->version(), INT32_MAX);
    EXPECT_EQ(specialNames(), "/{ZAN=[赞] /{ZAN=[大赞] /{GZ=[鼓&掌] ");  // no code: left out
    EXPECT_EQ(status->dicFaceSpecialMap(), Value::dictionary({{"/{ZAN", "[赞]"}, {"/{GZ", "[鼓&掌]"}}));
    // A second report of the same file doubles the list and leaves the map alone.
    ASSERT_TRUE(loader->parserXmlDataIsParserXmlFromNet(doc, false));
    // Each report appends its three coded faces, so 3 + 3 gives 6; the map's two keys already
    // exist and keep their values.
    EXPECT_EQ(status->facesname().size(), 6u);
    EXPECT_EQ(status->dicFaceSpecialMap().size(), 2u);
}

TEST_F(Emoticons, SpecialWebCopyOnlyRefreshesTheCache) {
    peers::ServiceWebPeer peer;
    ConfigRoutes files(peer);
    auto loader = FaceSpecialConfig::make();
    struct Heard : FaceSpecialConfigDelegate {
        std::vector<std::string> events;
        void loadFaceSpecialConfigDidParserFailWithError(FaceSpecialConfig&, const std::string& e) override {
            events.push_back("fail:" + e);
        }
        void loadFaceSpecialConfigDidFinishLoadingWithVersion(FaceSpecialConfig& l, int64_t v) override {
            events.push_back("finish:" + std::to_string(v) + ":" + std::to_string(l.faces().size()));
        }
    };
    auto spy = std::make_shared<Heard>();
    loader->setDelegate(spy);
    const std::string url = peer.url(ConfigRoutes::kFaceSpecialPath);
    Reachability::shared().setStatus(Reachability::Status::ReachableViaWiFi);

    // Here cached means the store must hold the trimmed good document afterwards; otherwise it
    // must equal what it held before the load.
    struct Case {
        std::string served;
        std::vector<std::string> events;
        bool cached;
    };
    std::string good = ConfigRoutes::faceSpecialConfigXml({{"a.png", "/{x", "x", "1"}}, "9");
    good.pop_back();  // stored as parsed: trimmed
    // The order matters: the first case fills the cache that the last one reads back, hence
    // version 9 with one face in "finish:9:1".
    const std::vector<Case> cases = {
        {"\n  " + good + "\n\n", {}, true},  // trimmed, cached, not reported
        {"<items><FC>", {}, false},          // unparseable: dropped
        {"<items/>", {}, false},             // no face: dropped
        {"\xff\xfe<items/>", {}, false},     // not UTF-8: dropped
        {"", {"finish:9:1"}, false},         // no data: the local copy (now the cached one) again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.served);
        spy->events.clear();
        files.setFaceSpecialConfig(c.served);
        const auto before = FileHelperAPI::getConfigFileDataByName(FaceSpecialConfig::kCacheName);
        loader->loadFaceSpecialConfigXmlFromNet(url);
        EXPECT_TRUE(loader->isLoading());  // the caller's loop is not held by the download
        // An empty event list proves something only once the load has ended, so the checks below
        // must come after this wait.
        ASSERT_TRUE(testsupport::runUntil([&] { return !loader->isLoading(); }));
        EXPECT_EQ(spy->events, c.events);
        EXPECT_EQ(FileHelperAPI::getConfigFileDataByName(FaceSpecialConfig::kCacheName),
                  c.cached ? std::optional(good) : before);
    }
    // Local failures reach the delegate.
    spy->events.clear();
    // Unlike the same kinds of document from the web, these are reported. Well-formed XML without
    // a face and XML that breaks off give different messages.
    loader->parserXmlDataIsParserXmlFromNet("<items/>", false);
    loader->parserXmlDataIsParserXmlFromNet("<items>", false);
    EXPECT_EQ(spy->events, (std::vector<std::string>{"fail:loadFaceSpecialConfigXml failed...please check",
                                                     "fail:loadFaceConfigXml failed...please check"}));
}
