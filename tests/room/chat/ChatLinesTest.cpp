/*
 * Sends chat, loudspeaker and firework records from a room-server peer and compares the HTML lines
 * the room makes of them. say() builds a record as XML and sends it; the finished lines arrive at
 * the recorder under the names PublicMessage, PrivateMessage and BroadcastMessage. They arrive
 * some time after the send, so a test waits for a count before it reads, and where a line must not
 * appear it sends a later one that must. Sender names and levels come from the online map or from
 * the record itself, and the private sender mark is a global that a test sets beforehand.
 */
#include "room/RoomTestSupport.h"

#include "core/session/UserStatus.h"
#include "peers/chat/RoomPeer.h"
#include "platform/foundation/Log.h"
#include "protocol/room/RoomMessages.h"
#include "room/chat/AnchorChatLines.h"
#include "room/html/MessageUtil.h"
#include "room/road/RoomEventRoad.h"

#include <gtest/gtest.h>

using namespace roomtest;
namespace pr = peers::room;

namespace {

// The base fixture has made the recorder by the time room is initialised with it, so the peer's
// connection is recorded from the start.
struct ChatLinesTest : RoomScreenTest {
    ChatLinesTest() : room(*recorder) {}

    // A chat line as the room server sends it.
    void say(uint8_t kind, const std::string& target, int from, const std::string& name, const std::string& text,
             std::vector<std::pair<std::string, std::string>> extra = {}) {
        // Names travel as GBK in base64, while the text goes as it is. An empty target is written
        // as receiver 0 and "-1" stays -1; both are named 所有人.
        std::vector<std::pair<std::string, std::string>> xml = {
            {"B", "0"},
            {"I", "0"},
            {"U", "0"},
            {"FC", "0"},
            {"Fr", pr::base64Gbk(name)},
            {"To", pr::base64Gbk(target.empty() || target == "-1" ? "所有人" : "我自己")},
            {"CF", std::to_string(from)},
            {"CT", target.empty() ? "0" : target},
            {"Ft", "宋体"},
            {"Fs", "12"},
            {"Tx", text}};
        // Fields particular to one test, such as Fa or Rr, follow the common ones.
        xml.insert(xml.end(), extra.begin(), extra.end());
        room.peer().send(pr::chatLine(kind, target, "", pr::logXml(xml)));
    }

    EnteredRoom room;
};

const std::string kTo = "<FONT style=\"color:#bdc2ca;font-size:12px;\">对</FONT>";
const std::string kSaid = "<font style=\"color:#bdc2ca;font-size:12px;\">说:</font><br>";
// Differs from kSaid in the capital letters of its opening tag alone. Lines are compared character
// by character, so whispers need their own constant.
const std::string kWhisperSaid = "<FONT style=\"color:#bdc2ca;font-size:12px;\">说:</font><br>";

// The icons stand outside the span, so a click on them does not reach touchAt; the id is what the
// click passes on.
std::string link(const std::string& icons, const std::string& id, const std::string& name) {
    return icons + "<span onClick=\"touchAt('" + id + "')\"><font style=\"color:#808080;font-size:12px;\">" + name +
           "</font></span>";
}

std::string textPiece(const std::string& html) {
    return "<font style=\"color:#333333;font-size:15px;\">" + html + "</font>";
}

const std::string kZhangLink =
    link("<IMG SRC='lv5.png' height='10px'/><img src='isvideo.png' height='12px'/><img src='liang.png' height='12px'/>",
         "2002", "张三");

TEST_F(ChatLinesTest, APublicLine) {
    ASSERT_TRUE(room.entered());
    // Two kinds of emoticon in one text: the numbered code becomes a picture, the short "/{GZ"
    // becomes the word [鼓掌].
    say(3, "", kZhang, "张三", "你好/[MRF_100001 /{GZ");
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 1));
    // With an empty target the receiver is shown as id 0 with a level 0 icon, unlike the receiver
    // -1 of the next test.
    EXPECT_EQ(recorder->lines("PublicMessage")[0].html,
              kZhangLink + " " + kTo + " " + link("<IMG SRC='lv0.png' height='10px'/>", "0", "所有人") + " " + kSaid +
                  " " + textPiece("你好<IMG SRC='f01.png' HEIGHT='20' /> [鼓掌]") + "<BR>");
    EXPECT_TRUE(recorder->lines("PrivateMessage").empty());
}

// A line to everyone as the room server relays it from a client (receiver -1): everyone shows
// without a level, its link names -1.
TEST_F(ChatLinesTest, APublicLineToEveryone) {
    ASSERT_TRUE(room.entered());
    say(3, "-1", kZhang, "张三", "大家好");
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 1));
    EXPECT_EQ(recorder->lines("PublicMessage")[0].html, kZhangLink + " " + kTo + " " + link("", "-1", "所有人") + " " +
                                                            kSaid + " " + textPiece("大家好") + "<BR>");
    EXPECT_TRUE(recorder->lines("PrivateMessage").empty());
}

TEST_F(ChatLinesTest, AWhisperFromAnInvisibleSender) {
    ASSERT_TRUE(room.entered());
    // Fa replaces the name shown, but the link still carries the id 2002 and the icons of the true
    // sender.
    say(1, "", kZhang, "张三", "悄悄话", {{"Fa", "神秘人"}});
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 1));
    const std::string line = link(
                                 "<IMG SRC='lv5.png' height='10px'/><img src='isvideo.png' height='12px'/><img "
                                 "src='liang.png' height='12px'/>",
                                 "2002", "神秘人") +
                             " <FONT style=\"color:#FF0000;font-size:12px;\">隐身</FONT> <FONT "
                             "style=\"color:#FF0000;font-size:12px;\">悄悄的</FONT> " +
                             kTo + " " + link("<IMG SRC='lv0.png' height='10px'/>", "0", "您") + " " + kWhisperSaid +
                             " " + textPiece("悄悄话") + "<BR>";
    const auto lines = recorder->lines();
    // One whisper makes two identical lines, first for the private panel and then for the public
    // one.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "PrivateMessage");
    EXPECT_EQ(lines[0].html, line);
    EXPECT_EQ(lines[1].name, "PublicMessage");
    EXPECT_EQ(lines[1].html, line);
    EXPECT_EQ(g_nPrivateSenderMark.load(), 1);  // level 5, invisible
}

TEST_F(ChatLinesTest, APrivateLineThatIsNoWhisper) {
    ASSERT_TRUE(room.entered());
    // A value the code under test has no reason to write, so the check at the end can tell "left
    // alone" from "set again".
    g_nPrivateSenderMark = 7;
    // Kind 3 with the user's own id as target: private without being a whisper, so the "悄悄的" of
    // the whisper line is missing and the receiver is shown as "您".
    say(3, std::to_string(kMe), kLi, "李四", "你好", {{"Fa", "神秘人"}});
    ASSERT_TRUE(recorder->waitLines("PrivateMessage", 1));
    EXPECT_EQ(recorder->lines("PrivateMessage")[0].html,
              link("<IMG SRC='lv20.png' height='10px'/>", "2003", "神秘人") +
                  " <FONT style=\"color:#A5A5A5;font-size:12px;\">隐身</FONT>  " + kTo + " " +
                  link("<IMG SRC='lv3.png' height='10px'/>", "1000", "您") + " " + kSaid + " " + textPiece("你好") +
                  "<BR>");
    EXPECT_EQ(g_nPrivateSenderMark.load(), 7);  // level 20 keeps the mark
}

TEST_F(ChatLinesTest, ARobotLineOpensThePrivateChatOnce) {
    ASSERT_TRUE(room.entered());
    // Starts at 1 so that the 0 expected below must have been written by the robot's line.
    g_nPrivateSenderMark = 1;
    say(1, "", kRobot, "小助手", "看http://a.cn/x", {{"Rr", "realRobot"}});
    ASSERT_TRUE(recorder->waitLines("PrivateMessage", 1));
    const std::string html = recorder->lines("PrivateMessage")[0].html;
    // The bare address in the text becomes a link that hands the same address to touchHttp.
    EXPECT_NE(
        html.find("<SPAN onClick=\"touchHttp('http://a.cn/x')\"><A HREF=\"#\">http://a.cn/x</A></SPAN></font><BR><BR>"),
        std::string::npos)
        << html;
    EXPECT_EQ(g_nPrivateSenderMark.load(), 0);  // a robot sets no mark
    EXPECT_TRUE(g_bRobotTalkStarted.load());
}

TEST_F(ChatLinesTest, ALoudspeakerAndAFireworkNotice) {
    ASSERT_TRUE(room.entered());
    room.peer().send(pr::smallBroadcast(
        1, "2002", 0,
        pr::logXml({{"Fr", pr::base64Gbk("张三")},
                    {"Tx", "&lt;b&gt;买&lt;/b&gt;&lt;a href=\"http://x.cn/a\"&gt;这里&lt;/a&gt;"}})));
    pr::Firework fire;
    fire.from = kZhang;
    // A name with markup of its own, to tell it apart from the markup that belongs to the notice.
    fire.fromName = "<i>张三</i>";
    fire.roomName = "大厅";
    fire.room = 50001;
    room.peer().send(pr::firework(fire));
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 2));  // each after its "BroadcastMessage"
    const auto lines = recorder->lines("BroadcastMessage");
    EXPECT_EQ(lines[0].html,
              // The loudspeaker record names no sender id: the grey name without a link.
              MessageUtil::formatBroadcast2HtmlByBroadcastType(3) +
                  "<SPAN><FONT style=\"color:#808080;font-size:12px;\">张三</FONT></SPAN>" +
                  "<font style=\"color:#7d899f;font-size:12px;\">:</font> <font "
                  "style=\"color:#7d899f;font-size:12px;line-height:20px;\">&lt;b&gt;买&lt;/b&gt;<SPAN "
                  "onClick=\"touchHttp('http://x.cn/a')\"><A HREF=\"#\">这里</A></SPAN></font><BR>");
    // Kind 11: no sender link; the notice's own markup stays, the name in it is text.
    const std::string& firework = lines[1].html;
    // rfind with position 0 can match at the very start and nowhere else, so this tests for a
    // prefix.
    EXPECT_EQ(firework.rfind(MessageUtil::formatBroadcast2HtmlByBroadcastType(11) +
                                 "<font style=\"color:#7d899f;font-size:12px;line-height:20px;\"><IMG SRC='550.bmp'",
                             0),
              0u)
        << firework;
    EXPECT_NE(firework.find("&lt;i&gt;张三&lt;/i&gt;(2002)"), std::string::npos) << firework;
    EXPECT_EQ(firework.find("touchAt"), std::string::npos);
    EXPECT_EQ(recorder->lines("PublicMessage").size(), 2u);
}

TEST_F(ChatLinesTest, AHostileNameArrivesEscaped) {
    ASSERT_TRUE(room.entered());
    // Without a record in the online map the name has to come from the wire, which is the text
    // under test here.
    UserStatus::getGlobalUserStatus()->removeRoomUser(UserStatus::RoomUserMap::OnlineUsers, "2002");
    say(3, "", kZhang, "<b>'x", "&lt;script&gt;alert(1)&lt;/script&gt;");
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 1));
    const std::string html = recorder->lines("PublicMessage")[0].html;
    EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
    // The apostrophe becomes an entity as well as the angle brackets.
    EXPECT_NE(html.find("&lt;b&gt;&#39;x"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << html;
}

TEST_F(ChatLinesTest, FiltersDropOrMaskLines) {
    ASSERT_TRUE(room.entered());
    // Raises Li to level 99, so that a listed word is masked in his line where Zhang's, at level
    // 5, is dropped.
    UserStatus::getGlobalUserStatus()->setRoomUser(UserStatus::RoomUserMap::OnlineUsers, "2003", person(99));
    platform::LogCapture log;
    say(3, "", kLi, "李四", "加我+ Q");        // advertising: dropped at any level
    say(3, "", kZhang, "张三", "这是坏词啊");  // level 5 with a listed word: dropped
    say(3, "", kLi, "李四", "这是坏词坏词");   // level 99: the first occurrence masked
    say(3, "", kZhang, "张三", "正常的话");
    // Four lines go out and two come through. The last is harmless and sent last, so once it is
    // there the earlier ones have been decided.
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 2));
    ASSERT_TRUE(recorder->waitHandled(ROOM_MSG_PUBLIC_CHAT));
    const auto lines = recorder->lines("PublicMessage");
    ASSERT_EQ(lines.size(), 2u);
    // The first 坏词 becomes two asterisks and the second stays as it was.
    EXPECT_NE(lines[0].html.find(textPiece("这是**坏词")), std::string::npos) << lines[0].html;
    EXPECT_NE(lines[1].html.find(textPiece("正常的话")), std::string::npos);
    // One entry for four lines: the line dropped for its listed word writes no such entry.
    EXPECT_EQ(log.count("过滤了广告信息+妹"), 1u);
}

TEST_F(ChatLinesTest, ASensitiveWordFromLevelElevenDropsTheLine) {
    ASSERT_TRUE(room.entered());
    UserStatus::getGlobalUserStatus()->setRoomUser(UserStatus::RoomUserMap::OnlineUsers, "2003", person(11));
    say(3, "", kLi, "李四", "脏话");
    // The line that must arrive. Once it has, the one before it would have been there too.
    say(3, "", kZhang, "张三", "后面的");
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 1));
    settle();
    const auto lines = recorder->lines("PublicMessage");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].html.find("后面的"), std::string::npos);
}

TEST_F(ChatLinesTest, PublicLinesWaitForTheFirstEntry) {
    ASSERT_TRUE(room.entered());
    // While the flag is off, ordinary public lines are held back, but a whisper still reaches the
    // public panel.
    anchor->chatLines().setM_bShowPubChat(false);
    say(3, "", kZhang, "张三", "看不见");
    say(1, "", kZhang, "张三", "私聊照常");
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 1));
    settle();
    const auto lines = recorder->lines("PublicMessage");
    ASSERT_EQ(lines.size(), 1u) << lines[0].html;
    EXPECT_NE(lines[0].html.find("私聊照常"), std::string::npos);
}

}  // namespace
