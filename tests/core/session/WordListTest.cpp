#include "core/config/ColourBarData.h"
#include "core/config/SensitiveCharacterXmlParser.h"

#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/Reachability.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;
using peers::ServiceWebPeer;
using peers::WebReply;
using Words = std::vector<std::string>;

TEST(ColourBars, BuiltInTable) {
    ColourBarData data;
    data.initWithColourBarDefaultData();
    const auto& bars = data.colourBars();
    ASSERT_EQ(bars.size(), 10u);
    const char* titles[] = {"赞", "非常棒", "啪啪啪", "笑脸", "加油", "红心", "感动", "强悍", "掌声", "真好听"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(bars[i]->colourBarId, i + 1);
        EXPECT_EQ(bars[i]->title, titles[i]);
    }
    EXPECT_EQ(bars[5]->imageName, "colourbar_good.png");
    EXPECT_EQ(bars[5]->imageName2, "colourbar_good_2.png");
    EXPECT_EQ(bars[8]->imageName, "colourbar_applause.png");
}

TEST(WordList, ParsingRules) {
    auto parser = SensitiveCharacterXmlParser::make();
    EXPECT_FALSE(parser->strArray());
    EXPECT_TRUE(parser->parserXmlData("<filter><string>甲</string><x>乙</x><string>丙</string><string>丁</string></filter>"));
    EXPECT_EQ(parser->strArray(), Words({"甲", "丙", "丁"}));
    parser->parserXmlData("<r><filter><string>a</string></filter><filter><string>b</string></filter></r>");
    EXPECT_EQ(parser->strArray(), Words({"b"}));
    // A broken document keeps the words read before the error.
    EXPECT_FALSE(parser->parserXmlData("<filter><string>x</string><string>y</str"));
    EXPECT_EQ(parser->strArray(), Words({"x"}));
    // GB2312 as the declaration says, and a downloaded GB 18030 body.
    parser->parserXmlData(ServiceWebPeer::filterXml({"赌博", "外挂"}));
    EXPECT_EQ(parser->strArray(), Words({"赌博", "外挂"}));
    parser->handleResponseData(ServiceWebPeer::filterXml({"私服"}));
    EXPECT_EQ(parser->strArray(), Words({"私服"}));
}

TEST(WordList, WebOrBundleByReachability) {
    ServiceWebPeer peer;
    peer.setFilterList(ServiceWebPeer::filterXml({"网上的词", "另一个"}));
    const std::string url = peer.url("bkurl/filter/filter.xml");

    Reachability::shared().setStatus(Reachability::Status::NotReachable);
    auto offline = SensitiveCharacterXmlParser::make();
    offline->loadSensitiveCharacterConfigXmlFromUrl(url);
    ASSERT_TRUE(offline->strArray());  // the bundle's, at once
    EXPECT_EQ(offline->strArray()->front(), "法轮功");
    EXPECT_EQ(offline->strArray()->size(), 20u);

    Reachability::shared().setStatus(Reachability::Status::ReachableViaWWAN);
    auto online = SensitiveCharacterXmlParser::make();
    online->loadSensitiveCharacterConfigXmlFromUrl(url);
    EXPECT_FALSE(online->strArray());  // until the download is parsed
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return online->strArray().has_value(); }, 10s));
    EXPECT_EQ(online->strArray(), Words({"网上的词", "另一个"}));

    // A failed download falls back to the bundle's list.
    for (int status : {500, 404}) {
        peer.route(ServiceWebPeer::kFilterPath, WebReply::text("<html>error</html>", "text/html", status));
        auto failed = SensitiveCharacterXmlParser::make();
        failed->loadSensitiveCharacterConfigXmlFromUrl(url);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !failed->isLoading(); }, 10s));
        ASSERT_TRUE(failed->strArray());
        EXPECT_EQ(failed->strArray()->size(), 20u);
    }
    auto unreachable = SensitiveCharacterXmlParser::make();
    unreachable->loadSensitiveCharacterConfigXmlFromUrl("http://127.0.0.1:1/bkurl/filter/filter.xml");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !unreachable->isLoading(); }, 10s));
    ASSERT_TRUE(unreachable->strArray());
    EXPECT_EQ(unreachable->strArray()->size(), 20u);
    Reachability::shared().clearStatus();
}

TEST(WordList, MatchingAndMaskingTable) {
    const Words words = {"外挂", "私服", "a", "𠀀字"};
    struct Case {
        std::optional<std::string> text;
        int level;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"大家好", 1, "大家好"},
        {"卖外挂了", 11, std::nullopt},
        {"卖外挂了", 12, "卖**了"},
        {"私服外挂", 12, "私服**"},           // the first word of the list found, not the first in the text
        {"外挂外挂", 12, "**外挂"},           // only its first occurrence
        {"xa", 12, "x*"},
        {"有𠀀字", 12, "有***"},              // characters counted as the phone counted them
        {std::nullopt, 0, std::nullopt},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)") + " level " + std::to_string(c.level));
        EXPECT_EQ(SensitiveCharacterXmlParser::SensitiveCharacterFilterArrayFromUserPopedomLevel(c.text, words, c.level),
                  c.expected);
    }
    // An empty word in a list never matches.
    EXPECT_EQ(SensitiveCharacterXmlParser::SensitiveCharacterFilterArrayFromUserPopedomLevel(std::string("hi"), {""}, 1), "hi");
}
