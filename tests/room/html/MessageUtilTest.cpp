/*
 * Pins the HTML pieces that chat lines are built from: level and badge icons, names that can be
 * touched, faces, gifts, links and the validation picture. The tests call the builders and compare
 * whole results, so spacing, quotes and letter case all count. Several builders also read shared
 * state, such as the global user status, the service roots and the data folders, which a test must
 * set before the call it affects; where a user name is cleared, that is the test's last step. The
 * gift cache test also writes files, and the last one fetches from a local web server.
 */
#include "room/RoomTestSupport.h"

#include "core/config/ColourBar.h"
#include "core/config/Gift.h"
#include "core/config/PFace.h"
#include "core/login/EventCount.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "peers/base/WebPeer.h"
#include "peers/web/ValidateCodeRoutes.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/views/Image.h"
#include "room/html/MessageUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace roomtest;
using platform::Value;

namespace {

struct MessageUtilTest : RoomScreenTest {};

// The expected form of a link: the address goes into the touchHttp call and the HREF stays "#".
// Nothing is escaped here, so pass text that is already in its final form.
std::string span(const std::string& address, const std::string& text) {
    return "<SPAN onClick=\"touchHttp('" + address + "')\"><A HREF=\"#\">" + text + "</A></SPAN>";
}

const std::string kUserLink = "<span onClick=\"touchAt('";

TEST_F(MessageUtilTest, IconTables) {
    // 0x383 sets the bits 0x1, 0x2, 0x80, 0x100 and 0x200, and each gives one badge. The order is
    // fixed by the builder, not by bit value: 0x200 alone is "zun.png", yet it comes before the
    // last two. A bit without a badge, such as 0x4, adds nothing.
    EXPECT_EQ(MessageUtil::getspecialImageNameByUserVp(0x383),
              (std::vector<std::string>{"isvideo.png", "liang.png", "zun.png", "babyn.png", "usern.png"}));
    EXPECT_TRUE(MessageUtil::getspecialImageNameByUserVp(0x4).empty());

    const Value gender("男");
    EXPECT_EQ(MessageUtil::getPopedomImageNameByPopedomLevelGenderKing(5, gender, 0), "lv5.png");
    // The king value 9999 makes no difference in this variant, unlike in the two groups of cases
    // below.
    EXPECT_EQ(MessageUtil::getPopedomImageNameByPopedomLevelGenderKing(99, gender, 9999), "lv99.png");
    EXPECT_EQ(MessageUtil::getPopedomImageNameByPopedomLevelGenderKing(120, gender, 0), "ld120.png");

    struct ListCase {
        int level, king;
        std::optional<std::string> icon;
    };
    // Levels below 1 take the icon of level 1. Some levels, such as 15, 27 and 40, have no icon
    // and give nullopt. The king value is looked at first and gives an empty string instead, even
    // for level 15, so callers can tell the two results apart.
    for (const ListCase& c : std::vector<ListCase>{{1, 0, "lv1.png"},
                                                   {0, 0, "lv1.png"},
                                                   {-3, 0, "lv1.png"},
                                                   {14, 0, "lv14.png"},
                                                   {15, 0, std::nullopt},
                                                   {21, 0, "lv21.png"},
                                                   {27, 0, std::nullopt},
                                                   {31, 0, "lv31.png"},
                                                   {36, 0, "lv36.png"},
                                                   {40, 0, std::nullopt},
                                                   {36, 9999, ""},
                                                   {15, 9999, ""}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(MessageUtil::getPopedomImageNameByPopedomLevelUserListViewGenderKing(c.level, gender, c.king),
                  c.icon);
    }

    struct RankCase {
        int king, guest, manager;
        const char* gender;
        std::optional<std::string> icon;
    };
    // The order of the tests decides: king first, then manager level, then guest, then gender. A
    // guest with level 500 still gets the manager icon, and one with level 99 gets "none.bmp"
    // whatever the gender. Level 500 has an icon to itself, since 501 gives "ld300.png"; 250 falls
    // to "ld200v.png". An unknown gender is the one case here without a result.
    for (const RankCase& c : std::vector<RankCase>{{9999, 1, 500, "女", "king.png"},
                                                   {0, 1, 500, "男", "ld500.png"},
                                                   {0, 0, 501, "男", "ld300.png"},
                                                   {0, 0, 250, "男", "ld200v.png"},
                                                   {0, 0, 120, "男", "ld120.png"},
                                                   {0, 0, 110, "男", "ld110.png"},
                                                   {0, 0, 109, "男", "ld109.png"},
                                                   {0, 0, 105, "男", "ld105.png"},
                                                   {0, 0, 100, "男", "ld100.png"},
                                                   {0, 1, 99, "女", "none.bmp"},
                                                   {0, 0, 0, "男", "boy.bmp"},
                                                   {0, 0, 0, "女", "girl.bmp"},
                                                   {0, 0, 0, "", std::nullopt}}) {
        SCOPED_TRACE(c.manager);
        EXPECT_EQ(MessageUtil::getStarVipImageNameIsGuestManagerLevelGender(c.king, c.guest, c.manager, c.gender),
                  c.icon);
        // The same decision with the arguments in another order: the king value comes last here
        // and first above. Both are plain integers, so a mix-up would still compile.
        EXPECT_EQ(MessageUtil::getFrogImageNameByIsGuestManagerLevelGenderKing(c.guest, c.manager, c.gender, c.king),
                  c.icon);
    }
    EXPECT_EQ(MessageUtil::getManagerImageNameByManagerLevelGender(500, "男"), "");
}

TEST_F(MessageUtilTest, UserFragments) {
    // The parts come in a fixed order: level icon, badges, then the name inside the touchAt link.
    // 0x3 sets two badge bits, so two pictures stand between the level and the name.
    const Value zhang = person(5, 0x3);
    EXPECT_EQ(MessageUtil::formatUser2HtmlUserIdUserName(&zhang, "2002", std::string("张三")),
              "<IMG SRC='lv5.png' height='10px'/><img src='isvideo.png' height='12px'/><img src='liang.png' "
              "height='12px'/><span onClick=\"touchAt('2002')\"><font "
              "style=\"color:#808080;font-size:12px;\">张三</font></span>");
    // "-1": no level icon, but the badges and the link.
    const Value system = person(5, 0x200);
    // Without a name the id is shown in its place. An empty name, as in the next case, is a name
    // and stays empty.
    EXPECT_EQ(MessageUtil::formatUser2HtmlUserIdUserName(&system, "-1", std::nullopt),
              "<img src='zun.png' height='12px'/><span onClick=\"touchAt('-1')\"><font "
              "style=\"color:#808080;font-size:12px;\">-1</font></span>");
    // A record without a level: level 0.
    const Value bare = Value::dictionary({{"IS_PRIVATE_MESSAGE", "0"}});
    EXPECT_EQ(MessageUtil::formatUser2HtmlUserIdUserName(&bare, "7", std::string("")),
              "<IMG SRC='lv0.png' height='10px'/><span onClick=\"touchAt('7')\"><font "
              "style=\"color:#808080;font-size:12px;\"></font></span>");
    // No record: the grey name (or the id) without a link.
    EXPECT_EQ(MessageUtil::formatUser2HtmlUserIdUserName(nullptr, "2002", std::nullopt),
              "<SPAN><FONT style=\"color:#808080;font-size:12px;\">2002</FONT></SPAN>");
    // A name and an id that try to leave the element and the touchAt call.
    const std::string hostile =
        MessageUtil::formatUser2HtmlUserIdUserName(&bare, "1');alert(\"1", std::string("<b>'x"));
    // The id sits in a script string inside an HTML attribute, so it is escaped twice: the quote
    // becomes \' for the script and then \&#39; for the attribute. The browser turns &#39; back
    // into a quote before the script runs, so without the backslash it would end the string. The
    // name is plain element text and needs the HTML step only.
    EXPECT_EQ(hostile,
              "<IMG SRC='lv0.png' height='10px'/><span onClick=\"touchAt('1\\&#39;);alert(\\&quot;1')\"><font "
              "style=\"color:#808080;font-size:12px;\">&lt;b&gt;&#39;x</font></span>");
}

TEST_F(MessageUtilTest, EscapingForTheLinkArguments) {
    // "&" has to be handled before the others, or the "&" of a fresh "&lt;" would be escaped
    // again.
    EXPECT_EQ(MessageUtil::escapeHtml("a&<>\"'b"), "a&amp;&lt;&gt;&quot;&#39;b");
    EXPECT_EQ(MessageUtil::escapeLinkArgument("12345"), "12345");
    // The backslash is doubled before other escapes are added, otherwise theirs would be doubled
    // too. A line break turns into the two characters \n, because a quoted script string can't run
    // over a line end.
    EXPECT_EQ(MessageUtil::escapeLinkArgument("a\\b'c\nd"), "a\\\\b\\&#39;c\\nd");
    // The three bytes are U+2028 in UTF-8, a line separator that older script engines treat as a
    // line end inside a string.
    EXPECT_EQ(MessageUtil::escapeLinkArgument("x\xE2\x80\xA8y"), "x\\u2028y");
}

TEST_F(MessageUtilTest, SystemLines) {
    ServiceRoots::setPaymentRoot("http://pay.test/");
    // This address carries the digest in upper case hex; the recharge address further down wants
    // lower case.
    const std::string password = platform::md5UpperHex("secret");
    const auto pay = [&](const std::string& page, const std::string& word) {
        return "<SPAN onClick=\"touchHttp('http://pay.test/" + page +
               "?useridx=1000&username=tester&password=" + password + "&masterid=8888')\"><A HREF=\"#\">" + word +
               "</A></SPAN>";
    };
    // "办理vip" links "办理VIP" beside it too; "升级vip" is not a word of the line.
    EXPECT_EQ(MessageUtil::formatSystemMessage2Html("办理vip和办理VIP,请升级vip"),
              pay("MobilePay/AlipayVip.aspx", "办理vip") + "和" + pay("MobilePay/AlipayVip.aspx", "办理vip") +
                  ",请升级vip<BR>");
    EXPECT_EQ(MessageUtil::formatSystemMessage2Html("去充值"), "去" + pay("MobilePay/Alipayway.aspx", "充值") + "<BR>");
    // The two prefixes are treated differently: this one is replaced by a picture, while "临时公告:"
    // stays as coloured text.
    EXPECT_EQ(MessageUtil::formatSystemMessage2Html("系统提示:欢迎"),
              "<FONT COLOR=\"#FF6600\"><IMG SRC='systemPrompt.png' HEIGHT='24px' style=\"vertical-align:middle;\"/> "
              "</FONT>欢迎<BR>");
    EXPECT_EQ(MessageUtil::formatSystemMessage2Html("临时公告:举报"),
              "<FONT COLOR=\"#FF6600\">临时公告: </FONT><SPAN onClick=\"touchHttp('showreportview')\"><A "
              "HREF=\"#\">举报</A></SPAN><BR>");
    // Without a user name the payment words stay plain.
    UserStatus::getGlobalUserStatus()->setUsername(std::nullopt);
    EXPECT_EQ(MessageUtil::formatSystemMessage2Html("办理vip去充值"), "办理vip去充值<BR>");
}

TEST_F(MessageUtilTest, Faces) {
    auto status = UserStatus::getGlobalUserStatus();
    const Value faces = status->dicFacesMap();
    const Value noImage = status->dicNoImageFacesMap();
    const auto faced = [&](const std::string& text) {
        return MessageUtil::formatFace2HtmlFacesMapNoImageFacesMap(text, &faces, &noImage);
    };
    // A code ends with its digits. The "]" is not part of it and stays in the line.
    EXPECT_EQ(faced("/[MRF_100001]好"), "<IMG SRC='f01.png' HEIGHT='20' />]好");
    // The second code is in lower case and still finds its picture. Codes need no space around
    // them.
    EXPECT_EQ(faced("a/[MRF_100001b/[mrf_100001"),
              "a<IMG SRC='f01.png' HEIGHT='20' />b<IMG SRC='f01.png' HEIGHT='20' />");
    // A code in neither map stays as typed, while one known only to the map without images becomes
    // its name in brackets.
    EXPECT_EQ(faced("/[MRF_100099 /[MRF_100003"), "/[MRF_100099 [撇嘴]");
    // Special faces: every metacharacter of a code is itself ("(" and "." included).
    EXPECT_EQ(faced("/(A.B 和 /(AxB /{GZ /{ZAN"), "[点] 和 /(AxB [鼓掌] /{ZAN");
    const Value empty = Value(Value::Dictionary());
    EXPECT_EQ(MessageUtil::formatFace2HtmlFacesMapNoImageFacesMap("/[MRF_100001 /{GZ", &empty, &noImage),
              "/[MRF_100001 /{GZ");
    // Takes the text without any face map and counts codes by their form: the first two have six
    // digits, the third only four, so the result is 2.
    EXPECT_EQ(MessageUtil::getCountOfFaceFromMessageContent("/[MRF_100001x/[MRF_100077/[MRF_1000"), 2);
}

TEST_F(MessageUtilTest, RobotLinksAndLoudspeakerAnchors) {
    const std::string link = "http://a.cn/x?y=1";
    const std::string once = span(link, link);
    // The address stands twice in one link, as argument and as text, so the second round puts two
    // whole links inside it. replaceAll must not search what it has just inserted: the replacement
    // contains the address itself and the search would never end.
    const std::string twice = MessageUtil::replaceAll(once, link, once);
    // The same address twice: the second match puts a link inside each link of the first.
    EXPECT_EQ(MessageUtil::formatRebotMessage2Html("看 " + link + " 和 " + link),
              "看 " + twice + " 和 " + twice + "<BR>");
    EXPECT_EQ(MessageUtil::formatRebotMessage2Html("没有地址"), "没有地址<BR>");

    // Only the anchor is rewritten; its address moves into the touchHttp call and the text around
    // it is kept.
    EXPECT_EQ(MessageUtil::replayHttpLink("看<a href=\"http://x.cn/p?a=1\">点这里</a>!"),
              "看" + span("http://x.cn/p?a=1", "点这里") + "!");
    // Not exactly one address: the missing value's text.
    EXPECT_EQ(MessageUtil::replayHttpLink("<A HREF=\"nowhere\">x</A>"), span("(null)", "x"));
    // The anchor passes through unchanged, quotes included, while the text on both sides of it is
    // escaped.
    EXPECT_EQ(MessageUtil::escapeHtmlOutsideAnchors("<b>x</b><a href=\"http://x.cn\">y</a>&"),
              "&lt;b&gt;x&lt;/b&gt;<a href=\"http://x.cn\">y</a>&amp;");
    EXPECT_EQ(MessageUtil::formatBroadcast2HtmlByBroadcastType(1),
              "<IMG SRC='broadcast_smallicon.png' HEIGHT='24px' style=\"vertical-align:middle;\" />");
    EXPECT_EQ(MessageUtil::formatBroadcast2HtmlByBroadcastType(7),
              "<IMG SRC='broadcast_bigicon.png' HEIGHT='24px' style=\"vertical-align:middle;\" />");
}

TEST_F(MessageUtilTest, RechargeSentence) {
    // A second payment root, separate from the one used for system lines. This address also
    // carries the device id and other parameter names.
    ServiceRoots::setPaymentRoot2("http://pay2.test/");
    const std::string sentence = MessageUtil::kRechargeSentence;
    const std::string address =
        "http://pay2.test/mobilepay/paystr.aspx?uidx=1000&uid=tester&pwd=" + platform::md5LowerHex("secret") +
        "&udid=" + EventCount::getDeviceUdid() + "&masterid=8888";
    EXPECT_EQ(MessageUtil::formatChatMessage2Recharge("嗨" + sentence), "嗨" + span(address, sentence));
    UserStatus::getGlobalUserStatus()->setUsername(std::nullopt);
    // Without a user name no address can be built, so the sentence remains as plain text.
    EXPECT_EQ(MessageUtil::formatChatMessage2Recharge("嗨" + sentence), "嗨" + sentence);
}

TEST_F(MessageUtilTest, PositionsOutsideTheListGiveNothing) {
    auto bar = std::make_shared<ColourBar>();
    bar->imageName2 = "cb1.png";
    const std::vector<std::shared_ptr<ColourBar>> bars = {bar};
    EXPECT_EQ(MessageUtil::formatColourBar2HtmlByPositionColourBars(0, bars), "<IMG SRC='cb1.png'  height='20'/>");
    EXPECT_EQ(MessageUtil::formatColourBar2HtmlByPositionColourBars(1, bars), "");
    // The position is signed, so the lower bound needs its own check; converted to an index, -1
    // would become a huge number.
    EXPECT_EQ(MessageUtil::formatColourBar2HtmlByPositionColourBars(-1, bars), "");
    EXPECT_EQ(MessageUtil::formatColourBar2HtmlByPositionColourBars(0, {}), "");
    auto face = std::make_shared<PFace>();
    face->fp = "face01.GIF";
    // The extension is swapped for "png", here from an upper case "GIF".
    EXPECT_EQ(MessageUtil::formatFace2HtmlByPositionFaces(0, {face}), "<IMG SRC='face01.png' HEIGHT='20' />");
    EXPECT_EQ(MessageUtil::formatFace2HtmlByPositionFaces(1, {face}), "");
    const auto gifts = UserStatus::getGlobalUserStatus()->gifts();
    EXPECT_EQ(MessageUtil::formatGift2HtmlByPositionGiftsGiftRootUrl(0, gifts, "http://pic.test/"),
              "<IMG SRC='http://pic.test/rose_big.png' HEIGHT='20' />");
    // Position 1 is already outside, as the fixture's list holds a single gift.
    EXPECT_EQ(MessageUtil::formatGift2HtmlByPositionGiftsGiftRootUrl(1, gifts, "http://pic.test/"), "");
}

// Gift pictures come from the bundle, else the gift cache, else the network address, and a
// line never waits for a download.
TEST_F(MessageUtilTest, GiftPicturesPreferBundleThenCache) {
    const Value gifts = UserStatus::getGlobalUserStatus()->dicGiftsMap();
    const std::string root = "http://127.0.0.1:9/pic/";
    // Neither bundle nor cache has the picture yet, so the network address is written into the
    // line. Index 11 has no entry in the map and gives an empty string.
    EXPECT_EQ(MessageUtil::formatGift2HtmlByGiftIndexGiftsMapGiftRootUrl(10, gifts, root),
              "<IMG SRC='" + root + "rose_big.png' HEIGHT='20' />");
    EXPECT_EQ(MessageUtil::formatGift2HtmlByGiftIndexGiftsMapGiftRootUrl(11, gifts, root), "");

    // A cached picture is named after the digest of its full network address, so the same file
    // under another root is a different entry.
    const std::string md5 = platform::md5UpperHex(root + "rose_big.png");
    const auto cached = FileHelperAPI::fullPath(FileHelperAPI::getGiftPath(), md5);
    platform::paths::ensureFolder(cached.parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(cached, "jpeg"));
    // The path is spelled out instead of taken from FileHelperAPI, so a change of the cache folder
    // shows up here. The file holds only the word "jpeg", so its being there is enough. This form
    // has no space before "/>", unlike the other two.
    EXPECT_EQ(MessageUtil::formatGift2HtmlByGiftIndexGiftsMapGiftRootUrl(10, gifts, root),
              "<IMG SRC='" + platform::paths::dataRoot().string() + "/Library/Caches/ZodaDizu/gift/" + md5 +
                  "' HEIGHT='20'/>");

    // The cached file is still in place at this point, so getting the bare name afterwards proves
    // that the bundle is asked first.
    const auto bundle = platform::paths::temporary() / "bundle";
    platform::paths::ensureFolder(bundle);
    // This check comes before the variable is set: a failed ASSERT leaves the test at once, and
    // the variable would then stay set for the tests that follow in the same process.
    ASSERT_TRUE(platform::writeFileAtomically(bundle / "rose_big.png", "png"));
    ::setenv("CORVINA_BUNDLE", bundle.c_str(), 1);
    EXPECT_EQ(MessageUtil::formatGift2HtmlByGiftIndexGiftsMapGiftRootUrl(10, gifts, root),
              "<IMG SRC='rose_big.png' HEIGHT='20' />");
    // The bundle has no file for this prop, so the address under the root is used, with the name
    // made from the index: 2001 gives "2001_1.gif".
    EXPECT_EQ(MessageUtil::formatWorldProps2HtmlByGiftIndexGiftRootUrl(2001, root),
              "<IMG SRC='" + root + "2001_1.gif' HEIGHT='20' />");
    ::unsetenv("CORVINA_BUNDLE");
}

TEST_F(MessageUtilTest, ValidationCodePictureIsDownloadedEachTime) {
    // The routes are built on the server, so it is declared first and destroyed last.
    peers::WebPeer web;
    peers::ValidateCodeRoutes codes(web);
    const auto picture = platform::ui::Image::imageWithColor(platform::ui::Color{1, 0, 0, 1}, {8, 4});
    codes.setPicture("abc", picture->jpegData(1.0));
    ServiceRoots::setValidateCodeRoot(web.baseUrl());

    const std::string url = web.baseUrl() + MessageUtil::kValidateCodePath + "abc";
    // The name ends in "gif" whatever the server sends; the picture here is JPEG data.
    const std::string name = platform::md5UpperHex(url) + "validate_code.gif";
    const std::string html = MessageUtil::formatValidateCodeImage2HtmlByCodeBase("abc");
    EXPECT_EQ(html,
              "<IMG SRC='" + platform::paths::dataRoot().string() + "/Library/Caches/ZodaDizu/image/" + name + "'/>");
    // The file is already there when the call returns, so the builder waits for this download,
    // unlike the gift pictures.
    EXPECT_TRUE(std::filesystem::is_regular_file(FileHelperAPI::fullPath(FileHelperAPI::getImagePath(), name)));
    EXPECT_EQ(MessageUtil::formatValidateCodeImage2HtmlByCodeBase("abc"), html);
    // Two equal results but two requests: the stored file is written again and never used in place
    // of a fetch. Counted before the unknown code below, whose request could add to the number.
    EXPECT_EQ(web.requestCount(peers::ValidateCodeRoutes::kPath), 2u);
    // A code the server has no picture for gives a fixed picture name instead of an empty string.
    EXPECT_EQ(MessageUtil::formatValidateCodeImage2HtmlByCodeBase("zzz"), "<IMG SRC='X.jpg'/>");
}

}  // namespace
