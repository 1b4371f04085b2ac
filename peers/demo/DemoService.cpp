#include "peers/demo/DemoService.h"

#include "peers/base/Frame.h"
#include "peers/chat/LoginPeer.h"
#include "peers/chat/OffChatPeer.h"
#include "peers/demo/DemoDebateScript.h"
#include "peers/demo/DemoFault.h"
#include "peers/demo/DemoRoomService.h"
#include "peers/demo/LiveRoom.h"
#include "peers/game/GamePeer.h"
#include "peers/web/HtmlEscape.h"
#include "platform/foundation/Charset.h"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace peers::demo {

namespace {

// The game platform's lobby as the demo serves it: the games a player would choose from, and the
// way out ("hp://exit" closes the game page). Given a game server, the page's script connects to it
// through the program's bridge as it loads and says so once connected; a game tapped then asks the
// server for a seat (a packet of the choice command and the game's number) and shows the server's
// answer in the game's entry. Without a server the page only lists the games.
constexpr const char* kGamePageHead = R"(<html><head><meta charset="utf-8"><title>游戏大厅</title>
<style>
body { margin: 0; font-family: sans-serif; background: #1f2a3a; color: #ffffff; }
.bar { background: #3d82c9; padding: 12px 16px; font-size: 20px; font-weight: bold; }
.bar a { float: right; color: #ffffff; font-size: 15px; font-weight: normal; text-decoration: none; }
.note { padding: 10px 16px; color: #c8d3e0; font-size: 14px; }
.game { margin: 10px 16px; padding: 12px; background: #2c3b52; border-radius: 8px; cursor: pointer; }
.game b { font-size: 17px; }
.game span { display: block; color: #c8d3e0; font-size: 13px; margin-top: 4px; }
</style>)";

constexpr const char* kGamePageScript = R"(<script>
function getOrientation() {{ return '0'; }}
var connected = false, chosen = 0, about = {{}};
function connectSocketSuccess() {{ connected = true; document.getElementById('note').textContent = '已连接游戏服务器，选择一个游戏开始'; }}
function choose(game) {{
  if (!connected) return;
  // A player sits at one game: the one left says what it is again.
  if (chosen && chosen != game) document.getElementById('game' + chosen).textContent = about[chosen];
  chosen = game;
  document.getElementById('game' + game).textContent = '正在入座…';
  WebViewJavascriptBridge.callHandler('sendData', {{ param1: '[{{"type":"int","value":{}}},{{"type":"int","value":' + game + ',"length":4}}]' }});
}}
function getDataBySocket(head, result) {{
  if (head.cmd == '{}' && head.seq == chosen) document.getElementById('game' + chosen).textContent = result.resultInfo;
}}
window.addEventListener('load', function () {{
  var games = document.querySelectorAll('.game');
  for (var i = 0; i < games.length; ++i) {{
    about[i + 1] = document.getElementById('game' + (i + 1)).textContent;
    games[i].onclick = choose.bind(null, i + 1);
  }}
  WebViewJavascriptBridge.callHandler('initSocket', {{ param1: '[{{"head":[{{"content":"cmd"}},{{"content":"seq"}},{{"content":"uid"}},{{"content":"code"}},{{"content":"contentlength"}}]}}]' }});
  WebViewJavascriptBridge.callHandler('connectSocket', {{ param1: '{}', param2: {} }});
}});
</script>)";

constexpr const char* kGamePageBody = R"(</head><body>
<div class="bar">游戏大厅<a href="hp://exit">退出</a></div>
<div class="note" id="note">正在连接游戏服务器...</div>
<div class="game"><b>欢乐斗地主</b><span id="game1">三人对局，抢地主赢金币</span></div>
<div class="game"><b>中国象棋</b><span id="game2">与房间里的朋友对弈</span></div>
<div class="game"><b>五子棋</b><span id="game3">先连成五子者胜</span></div>
</body></html>)";

// The lobby page, connecting to the game server at `host`:`port` (none when `port` is 0).
std::string gamePage(const std::string& host, uint16_t port) {
    return std::string(kGamePageHead) +
           (port != 0 ? fmt::format(kGamePageScript, DemoService::kGameChoice, DemoService::kGameSeat, host, port)
                      : std::string()) +
           kGamePageBody;
}

// What the game server says to a seat asked for in the lobby's games, by the game's number.
constexpr const char* kGameSeats[] = {"已入座，正在等另外两位玩家", "已入座，执红先行，正在等对手",
                                      "已入座，执黑先行，正在等对手"};

// The service's activity page: this week's events, what each gives, and the account it was opened
// for (the address's "uid", the user name). The page's own way back is the web screen's bar.
constexpr const char* kActivityPageHead = R"(<html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width"><title>活动中心</title>
<style>
body { margin: 0; font-family: sans-serif; background: #f2f2f2; color: #333333; font-size: 14px; }
.head { background: #ff6a3c; color: #ffffff; padding: 16px 12px; }
.head h1 { margin: 0 0 4px 0; font-size: 20px; }
.event { background: #ffffff; margin: 10px 0; padding: 10px 12px; }
.event b { font-size: 16px; color: #ff6a3c; }
.event span { display: block; margin-top: 4px; color: #666666; }
.event i { display: block; margin-top: 4px; color: #999999; font-size: 12px; font-style: normal; }
.note { margin: 0 12px 16px 12px; color: #999999; font-size: 12px; }
</style></head><body>)";

constexpr const char* kActivityPageEvents = R"(
<div class="event"><b>每日签到</b><span>每天第一次登录送 100 金币，连续七天再送一份礼物。</span><i>每天 00:00 更新</i></div>
<div class="event"><b>人气主播榜</b><span>本周收到礼物最多的三位主播登上大厅首页推荐。</span><i>每周日 22:00 揭晓</i></div>
<div class="event"><b>辩论有奖</b><span>演示房间（直播大厅 → 演艺）的辩论正在进行：进入房间，在辩论页选择你支持的一方投票；支持获胜的一方，赢取奖励。</span><i>每场辩论结束时发放</i></div>
<p class="note">奖励发放到当前登录的帐号，如有疑问请联系客服。</p>
</body></html>)";

WebReply activityPage(const WebRequest& request) {
    const std::string user = request.queryValue("uid").value_or("");
    const std::string greeting =
        user.empty() ? "登录后参加活动，领取奖励" : "帐号 " + web::htmlEscaped(user) + "，欢迎参加";
    return WebReply::text(std::string(kActivityPageHead) + "<div class=\"head\"><h1>活动中心</h1><div>" + greeting +
                              "</div></div>" + kActivityPageEvents,
                          "text/html; charset=utf-8");
}

// The debate levels' page: the score that takes each level to the next (as the profile's bar
// counts it), how the score grows and what the levels open. The page's own way back is the web
// screen's bar.
constexpr const char* kLevelPage = R"(<html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width"><title>辩论等级</title>
<style>
body { margin: 0; font-family: sans-serif; background: #f2f2f2; color: #333333; font-size: 14px; }
.head { background: #3d82c9; color: #ffffff; padding: 16px 12px; }
.head h1 { margin: 0 0 4px 0; font-size: 20px; }
table { width: 100%; border-collapse: collapse; background: #ffffff; margin: 10px 0; }
td, th { padding: 8px 12px; border-bottom: 1px solid #eeeeee; text-align: left; }
th { color: #3d82c9; }
.note { background: #ffffff; margin: 10px 0; padding: 10px 12px; }
.note b { color: #3d82c9; }
</style></head><body>
<div class="head"><h1>辩论等级</h1><div>在辩论中积累积分，等级越高，能做的越多</div></div>
<table><tr><th>等级</th><th>升到下一级所需积分</th></tr>
<tr><td>LV1</td><td>20</td></tr><tr><td>LV2</td><td>60</td></tr><tr><td>LV3</td><td>100</td></tr>
<tr><td>LV4</td><td>200</td></tr><tr><td>LV5</td><td>400</td></tr><tr><td>LV6</td><td>800</td></tr>
<tr><td>LV7</td><td>1200</td></tr><tr><td>LV8</td><td>1600</td></tr><tr><td>LV9</td><td>2000</td></tr>
<tr><td>LV10</td><td>最高等级</td></tr></table>
<div class="note"><b>如何获得积分</b><br>在辩论中收听他人的发言，每听完一条新的发言都会增加积分。</div>
<div class="note"><b>等级的作用</b><br>LV3 起可以在辩论中发言、发图片和@他人；VIP 用户不受等级限制。完成新手任务可直接升到 LV3。</div>
</body></html>)";

// The accounts the service knows, as its login server and its profile pages both judge a
// password: the demo account and the VIP payment's (whose passwords the password change may
// have changed since), the trial and the guest accounts, and the registered ones (each under a
// number of its own, in the order they were made).
struct Accounts {
    DemoService::Account demo;
    RegisterRoutes registered;
    PasswordRoutes passwords;

    // The number `user` signs in as with `password`; nothing when it does not sign in.
    std::optional<std::string> numberOf(const std::string& user, const std::string& password) const {
        if (user == demo.user && password == passwords.password(demo.user).value_or(demo.password)) return demo.number;
        if (user == DemoService::kPaidNumber &&
            password == passwords.password(DemoService::kPaidNumber).value_or(DemoService::kPaidPassword))
            return DemoService::kPaidNumber;
        if (user == DemoService::kTrialNumber && password == DemoService::kTrialPassword)
            return DemoService::kTrialNumber;
        if (user == DemoService::kGuestNumber && password == DemoService::kGuestPassword)
            return DemoService::kGuestNumber;
        if (const auto made = registered.made(user); made && made->password == password)
            return registeredNumber(made->serial);
        return std::nullopt;
    }
    // Whether an account of `number` signs in with `password`.
    bool fits(const std::string& number, const std::string& password) const {
        if (number == demo.number) return numberOf(demo.user, password) == number;
        if (const auto made = registeredAt(number)) return made->password == password;
        // The other accounts sign in by their number.
        return numberOf(number, password) == number;
    }
    static std::string registeredNumber(size_t serial) {
        return std::to_string(DemoService::kFirstRegisteredNumber + static_cast<int64_t>(serial));
    }
    // The registered account of `number`, if it is one.
    std::optional<RegisterRoutes::Made> registeredAt(const std::string& number) const {
        int64_t n = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
        if (error != std::errc() || end != number.data() + number.size() || n < DemoService::kFirstRegisteredNumber)
            return std::nullopt;
        return registered.madeAt(static_cast<size_t>(n - DemoService::kFirstRegisteredNumber));
    }
};

// How many follow `uidx`.
int fansIn(const ConcernRoutes& concerns, const std::string& uidx) {
    return static_cast<int>(concerns.followerCount(uidx));
}

// The level and the coins of an account other than the demo user's.
struct Standing {
    int level = 1;
    int64_t coins = 0;
};
Standing standingOf(const std::string& number) {
    if (number == DemoService::kPaidNumber) return {DemoService::kVipLevel, 0};
    if (number == DemoService::kTrialNumber) return {DemoService::kVipLevel, DemoService::kTrialCoins};
    return {};
}

// The names of the room host's made-up fans: a family name and a given name, no two alike for
// as many as the given names times the family names.
constexpr std::array kFamilyNames = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴",
                                     "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗"};
constexpr std::array kGivenNames = {"小雨", "晓峰", "思琪", "子涵", "浩然", "欣怡", "俊杰", "雅婷",
                                    "明轩", "佳怡", "宇航", "梦瑶", "志强", "诗涵", "天佑", "晨曦"};
static_assert(static_cast<size_t>(DemoService::kHostOtherFans) <= std::size(kFamilyNames) * std::size(kGivenNames));

// The name of the host's made-up fan `i` (from 0): the family names in turn, each with given
// names that its earlier rounds did not take (13 is prime to the count of given names).
std::string otherFanName(size_t i) {
    const size_t round = i / kFamilyNames.size();
    return std::string(kFamilyNames[i % kFamilyNames.size()]) +
           kGivenNames[(3 * (i % kFamilyNames.size()) + 13 * round) % kGivenNames.size()];
}

// The sample photos the made-up fans show as their avatars, in turn.
constexpr std::array kFanPhotos = {"IMG_0001.png", "IMG_0002.png", "IMG_0003.png", "IMG_0004.png",
                                   "IMG_0005.png", "IMG_0006.png", "IMG_0007.png", "IMG_0008.png"};

// How `from` stands to `to`: 0 not following, 1 following, 2 following each other.
int relationIn(const ConcernRoutes& concerns, const std::string& from, const std::string& to) {
    if (!concerns.isFollowing(from, to)) return 0;
    return concerns.isFollowing(to, from) ? 2 : 1;
}

// A user's profile as the profile pages give it.
std::string profileJson(const UserRoutes::User& user) {
    return fmt::format(R"({{"id":{},"login_name":"{}","screen_name":"{}","birthday":{},"gender":{},)"
                       R"("province":"{}","city":"{}","level":{},"point":{},"ownscore":{},)"
                       R"("atCount":{},"fansCount":{},"tlevel":{},"tScore":{}}})",
                       user.uid, user.loginName, user.nickname, user.birthday, user.gender, user.province, user.city,
                       user.level, user.point, user.ownscore, user.atCount, user.fansCount, user.tlevel, user.tScore);
}

}  // namespace

DemoService::DemoService(const std::vector<uint16_t>& loginPorts) : m_login(loginPorts) {
    servePictures();
    m_avatars.servePictures();
    // The client's file root is this web root, where the files are served under "files/"; the
    // latest posts' files are kept.
    m_uploads.setUrlPrefix("files/");
    m_uploads.keepLatest(kKeptUploads);
    m_uploads.limitFiles(kUploadLimit);
    m_uploads.answerPicturesWithin(kPostedPictureSide);
    // The login server accepts the demo account, the registered ones, the one the VIP payment
    // made, the trial account and the guest account, and refuses anything else with 1.
    const Accounts accounts{m_account, m_register, m_passwords};
    m_login.on(login::kRequest, [accounts, wallet = m_wallet, signIns = m_signIns](TcpPeer& peer, const Frame& frame) {
        login::LoginRequest request;
        if (!login::readLoginRequest(frame, request)) {
            signIns->note("an unreadable login request: refused");
            peer.send(login::resultReply(1, ""), frame.client);
            return;
        }
        const std::optional<std::string> number = accounts.numberOf(request.user, request.password);
        if (!number) {
            signIns->note(fmt::format("\"{}\": refused (unknown account or wrong password)", request.user));
            peer.send(login::resultReply(1, ""), frame.client);
            return;
        }
        const bool isDemo = *number == accounts.demo.number;
        const std::string nickname = isDemo                                 ? accounts.demo.nickname
                                     : *number == DemoService::kPaidNumber  ? kPaidNickname
                                     : *number == DemoService::kTrialNumber ? kTrialNickname
                                     : *number == DemoService::kGuestNumber ? kGuestNickname
                                                                            : request.user;
        signIns->note(fmt::format("\"{}\": accepted as {} ({})", request.user, *number, nickname));
        peer.send(login::resultReply(0, *number), frame.client);
        const Standing standing = isDemo ? Standing{accounts.demo.level, wallet->coins()} : standingOf(*number);
        peer.send(login::accountReply({{"LV", std::to_string(standing.level)},
                                       {"NM", login::gbkBase64(nickname)},
                                       {"CP", "127.0.0.1"},
                                       {"LP", "127.0.0.1"},
                                       {"LT", "2024-05-01 10:00:00"},
                                       {"QXCA", std::to_string(standing.coins)},
                                       {"refRoomID", "0"}}),
                  frame.client);
    });
    publishUser(m_wallet->coins());
    // Whatever changes the coins (a gift in a room, a purchase) shows in the user's information.
    m_wallet->setOnChange([this](int64_t coins) { publishUser(coins); });
    m_pay.setAccount(0, "VIP1");
    m_pay.setBalance([wallet = m_wallet](int64_t add) { return wallet->credit(add); });
    m_paymentPages.setBalance([wallet = m_wallet](int64_t add) { wallet->credit(add); });
    m_paymentPages.setResult(kPaymentResult);
    m_paymentPages.setAlipayResult(kAlipayPaymentResult);
    m_passwords.addAccount(m_account.user, m_account.password);
    m_passwords.addAccount(kPaidNumber, kPaidPassword);
    // The other accounts' information and profiles; a profile is given to whoever signs in as
    // its account now.
    for (UserRoutes::User user : {UserRoutes::User{kPaidNumber, 0, 1, "", kPaidNickname},
                                  UserRoutes::User{kTrialNumber, 1, 1, "", kTrialNickname},
                                  UserRoutes::User{kGuestNumber, 1, 0, "", kGuestNickname}}) {
        const Standing standing = standingOf(user.uid);
        user.level = standing.level;
        user.point = standing.coins;
        m_users.setUser(user);
        user.loginName = user.uid;
        m_profiles.setProfile(std::stoll(user.uid), "", profileJson(user));
    }
    // Each account the registration makes: its number, its name (the account screen's 帐号) and
    // the sex it was made with ("1" male, else female), a new user's nickname.
    m_register.setMostAccounts(kMostRegistered);
    m_register.setOnCreated([users = m_users, profiles = m_profiles](const RegisterRoutes::Made& made) mutable {
        UserRoutes::User user{Accounts::registeredNumber(made.serial), made.sex == "1" ? 1 : 2, 1, "", "新用户"};
        const Standing standing = standingOf(user.uid);
        user.level = standing.level;
        user.point = standing.coins;
        user.loginName = made.name;
        users.setUser(user);
        profiles.setProfile(std::stoll(user.uid), "", profileJson(user));
    });
    m_profiles.setPasswordCheck(
        [accounts](const std::string& uid, const std::string& password) { return accounts.fits(uid, password); });
    m_trialAccounts.refuse("暂无可用帐号");
    // The offline-message server delivers two lines from the demo partner after the login.
    std::vector<Bytes> lines;
    for (const char* text : kOfflineLines) {
        offchat::Tail tail;
        tail.time = "2024-05-01 10:00:00";
        tail.fromId = kPartnerNumber;
        tail.fromName = offchat::gbkBase64(kPartnerName);
        tail.fromSex = 2;
        tail.toId = std::atoi(m_account.number.c_str());
        tail.toName = offchat::gbkBase64(m_account.nickname);
        tail.roomIdx = 7001;
        tail.platform = 1;
        const auto xml = platform::utf8ToGbk(std::string("<Log><Tx>") + text + "</Tx></Log>");
        lines.push_back(offchat::liveChat(xml.value_or(""), tail));
    }
    // Like the real server, it forgets them once they are delivered: a later login gets none.
    m_offline.on(offchat::kLogin,
                 [lines = std::move(lines), delivered = m_openingLinesDelivered](TcpPeer& peer, const Frame& frame) {
                     if (delivered->exchange(true)) return;
                     for (const auto& line : lines) peer.send(line, frame.client);
                 });
    // Every chat line is acknowledged with its serial number.
    m_offline.on(offchat::kChat, [](TcpPeer& peer, const Frame& frame) {
        peer.send(offchat::receipt(1, 0, static_cast<int32_t>(frame.sequence)), frame.client);
    });
    m_web.route(kGamePagePath, WebReply::text(gamePage("", 0), "text/html; charset=utf-8"));
    m_web.route(kActivityPagePath, activityPage);
    m_web.route(kDailyActivityPagePath, activityPage);
    m_web.route(kLevelPagePath, WebReply::text(kLevelPage, "text/html; charset=utf-8"));
    // The launch's review-mode question ("p=IsCheck10"): not in review unless told to; the page's
    // other question (the recharge type) always "0".
    m_web.route("bkurl/baseconfig.aspx", [review = m_reviewMode](const WebRequest& request) {
        const bool asked = request.queryValue("p").value_or("") == "IsCheck10";
        return WebReply::json(asked && review->load() ? R"({"ischeck":"1"})" : R"({"ischeck":"0"})");
    });
    // The configuration files: the base configuration names our login server.
    const std::vector<ServiceWebPeer::LoginServerEntry> servers = {{m_login.host(), std::to_string(m_login.port())}};
    // The gifts' pictures are the demo's own ("gift-<index>.png" among its pictures).
    m_baseConfig = ServiceWebPeer::baseConfigXml(servers, "1.0", m_web.url(ConfigRoutes::kItemConfigPath),
                                                 m_web.url(std::string(kPicturePath) + kGiftPicturePrefix));
    m_web.setBaseConfig(m_baseConfig);
    m_web.setFilterList(ServiceWebPeer::filterXml({"坏词"}));
    // The gift catalogue: a flower and a lucky gift (hot); a luxury gift, the world props, the
    // firework and the god of wealth (luxury). Every gift the room plays is in it.
    m_files.setItemConfig(ConfigRoutes::itemConfigXml(
        {{std::to_string(DemoRoomService::kFlower), "鲜花", "1", "1", std::to_string(DemoRoomService::kFlowerPrice)},
         {std::to_string(DemoRoomService::kLuckyGift), "幸运草", "1", "2",
          std::to_string(DemoRoomService::kLuckyGiftPrice)},
         {std::to_string(DemoRoomService::kLuxuryGift), "跑车", "2", "1",
          std::to_string(DemoRoomService::kLuxuryGiftPrice)},
         {"2000", "世界道具", "2", "2", std::to_string(DemoRoomService::kWorldPropPrice)},
         {std::to_string(DemoRoomService::kFirework), "烟花", "2", "3",
          std::to_string(DemoRoomService::kFireworkPrice)},
         {std::to_string(DemoRoomService::kGodOfWealth), "财神", "2", "4",
          std::to_string(DemoRoomService::kGodOfWealthPrice)}},
        "3"));
    m_files.setFaceSpecialConfig(ConfigRoutes::faceSpecialConfigXml(
        {{"s_gz.png", "/{gz", "鼓掌", "1"}, {"s_zan.png", "/{zan", "赞", "1"}}, "2"));
    listDebates();
    listFollows();
}

DemoService::~DemoService() {
    m_wallet->setOnChange(nullptr);
    // The registration's callback holds the profiles, whose password check holds the
    // registrations: the loop is cut here.
    m_register.setOnCreated(nullptr);
}

void DemoService::publishUser(int64_t coins) {
    // One record of the demo user, whichever page of the service tells of it.
    UserRoutes::User demo{m_account.number, 1, DemoDebateScript::kDebateLevel, "", m_account.nickname};
    demo.level = m_account.level;
    demo.point = coins;
    demo.ownscore = 9;
    demo.loginName = m_account.user;
    demo.birthday = 19900101;
    demo.province = "广东";
    demo.city = "深圳";
    demo.tScore = DemoDebateScript::kDebateScore;
    m_users.setUser(demo);
    // The profile counts the follows as they stand when it is loaded, as the follow lists do.
    m_profiles.setProfile(std::stoll(m_account.number), m_account.password, [demo, concerns = m_concerns]() mutable {
        demo.atCount = static_cast<int64_t>(concerns.followingCount(demo.uid));
        demo.fansCount = fansIn(concerns, demo.uid);
        return profileJson(demo);
    });
}

void DemoService::listFollows() {
    // The demo user follows the room's host, the partner and 张三; the partner, 张三 and three of
    // the room's regulars follow the demo user.
    struct Person {
        int uidx;
        const char* account;
        const char* nickname;
        int gender;
    };
    const Person host{DemoRoomService::kHostID, "xiaomei", DemoRoomService::kChat[0].name, 2};
    const Person guest{DemoRoomService::kGuestID, "zhangsan", DemoRoomService::kChat[1].name, 1};
    const Person partner{kPartnerNumber, "xiaohong", kPartnerName, 2};
    std::vector<Person> fans{partner, guest};
    for (const LiveRoom::Visitor& v : {LiveRoom::kVisitors[0], LiveRoom::kVisitors[1], LiveRoom::kVisitors[7]})
        fans.push_back({v.id, v.account, v.nick, 1});
    const std::vector<Person> followed{host, partner, guest};
    m_concerns.setMember({m_account.number, m_account.user, m_account.nickname, "", m_account.password});
    const auto know = [this](const Person& p) {
        const std::string uidx = std::to_string(p.uidx);
        m_concerns.setMember({uidx, p.account, p.nickname, "", ""});
        UserRoutes::User user{uidx, p.gender, 1, "", p.nickname};
        user.loginName = p.account;  // the profile's header names the account
        m_users.setUser(user);
        return uidx;
    };
    for (const Person& p : followed) m_concerns.setFollowing(m_account.number, know(p), true);
    for (const Person& p : fans) m_concerns.setFollowing(know(p), m_account.number, true);
    // Every regular of the demo room has a profile too (their avatars are tapped in the room
    // and in its debate).
    for (const LiveRoom::Visitor& v : LiveRoom::kVisitors) know({v.id, v.account, v.nick, 1});
    // The room host's other fans, each with a profile and an avatar (the address without its
    // scheme, as the service gives it).
    for (int i = 0; i < kHostOtherFans; ++i) {
        const std::string uidx = std::to_string(kFirstOtherFan + i);
        const std::string name = otherFanName(static_cast<size_t>(i));
        std::string photo = pictureUrl(kFanPhotos[static_cast<size_t>(i) % kFanPhotos.size()]);
        if (const auto scheme = photo.find("://"); scheme != std::string::npos) photo.erase(0, scheme + 3);
        const std::string account = fmt::format("fan{}", uidx);
        m_concerns.setMember({uidx, account, name, photo, ""});
        UserRoutes::User user{uidx, i % 2 + 1, 1, photo, name};
        user.loginName = account;  // the profile's header names the account
        m_users.setUser(user);
        m_concerns.setFollowing(uidx, std::to_string(host.uidx), true);
    }
    // A profile shows the follows as they stand, seen by the one asking.
    m_users.setView([concerns = m_concerns](UserRoutes::User& shown, const std::string& viewer) {
        shown.atState = relationIn(concerns, viewer, shown.uid);
        shown.atCount = static_cast<int64_t>(concerns.followingCount(shown.uid));
        shown.fansCount = fansIn(concerns, shown.uid);
    });
}

bool DemoService::isFollowing(const std::string& from, const std::string& to) const {
    return m_concerns.isFollowing(from, to);
}

void DemoService::setFollowing(const std::string& from, const std::string& to, bool follows) {
    m_concerns.setFollowing(from, to, follows);
}

DemoDebateScript::Follows DemoService::follows() const {
    // A copy of the routes shares their record.
    ConcernRoutes concerns = m_concerns;
    return {[concerns](int user) { return fansIn(concerns, std::to_string(user)); },
            [concerns](int from, int to) mutable {
                const std::string follower = std::to_string(from), followed = std::to_string(to);
                if (concerns.isFollowing(follower, followed)) return false;
                concerns.setFollowing(follower, followed, true);
                return true;
            },
            [concerns](int from, int to) { return relationIn(concerns, std::to_string(from), std::to_string(to)); }};
}

void DemoService::rememberSignIn(const std::string& user, const std::string& password) {
    if (user == m_account.user || user == kPaidNumber) {
        m_passwords.addAccount(user, password);
    } else if (user != kTrialNumber && user != kGuestNumber && user != m_account.number) {
        m_register.addCreated(user, password, "1");
    }
}

void DemoService::handOutTrialAccounts(bool on) {
    if (on)
        m_trialAccounts.setAccount({kTrialNumber, kTrialPassword, kTrialNickname});
    else
        m_trialAccounts.refuse("暂无可用帐号");
    // The account signs in only once the person takes its offer, in the window of the program
    // that asked.
    m_trialAccounts.onHandOut(on ? std::function<void(const AccountRoutes::Account&)>(
                                       [signIns = m_signIns](const AccountRoutes::Account& account) {
                                           signIns->note(fmt::format(
                                               "offered: the trial account \"{}\" ({}) to a corvina without a saved "
                                               "sign-in, which waits for a tap on its offer there (使用新帐号)",
                                               account.userid, account.nickname));
                                       })
                                 : nullptr);
}

void DemoService::handOutGuestAccounts(bool on) {
    if (on)
        m_trialAccounts.setAccount({kGuestNumber, kGuestPassword, kGuestNickname});
    else
        m_trialAccounts.refuse("暂无可用帐号");
    m_trialAccounts.onHandOut(nullptr);  // a guest account signs in by itself
}

void DemoService::answerReviewMode(bool on) {
    m_reviewMode->store(on);
    listDebates();
}

void DemoService::serveRoom(int64_t roomid, const std::string& host, uint16_t port) {
    m_roomServers[roomid] = {host, port};
    if (roomid == kDebateRoomID) listDebates();
}

std::pair<std::string, std::string> DemoService::roomServer(int64_t roomid) const {
    const auto found = m_roomServers.find(roomid);
    if (found == m_roomServers.end()) return {kClosedHost, kClosedPort};
    return {found->second.first, std::to_string(found->second.second)};
}

void DemoService::listRooms(const std::string& host, uint16_t port) {
    serveRoom(kDemoRoomID, host, port);
    std::vector<RoomListRoutes::RoomClassEntry> categories;
    for (const Category& category : kCategories)
        categories.push_back(
            {category.cid, category.title, "", static_cast<int32_t>(std::size(kRooms) / std::size(kCategories))});
    m_rooms.setRoomClasses(std::move(categories));
    std::vector<RoomListRoutes::RoomEntry> rooms;
    int64_t members = 60;
    for (const DirectoryRoom& room : kRooms) {
        const bool demo = room.roomid == kDemoRoomID;
        const auto [server, serverPort] = roomServer(room.roomid);
        rooms.push_back({room.roomid, room.title, roomCover(room.roomid), server, server, serverPort, 300,
                         demo ? 3 : members--, room.classid});
    }
    m_rooms.setRooms(std::move(rooms));
    // The failing room list answers as a failing server does: status 500 and its error page.
    if (demoFault() == DemoFault::RoomList500)
        m_web.route(RoomListRoutes::kRoomListPath,
                    WebReply::text("<html><body><h1>500 Internal Server Error</h1></body></html>",
                                   "text/html; charset=utf-8", 500));
}

void DemoService::SignIns::note(std::string line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(++count, std::move(line));
    if (lines.size() > 100) lines.erase(lines.begin());
}

std::vector<std::pair<uint64_t, std::string>> DemoService::signIns() const {
    std::lock_guard lock(m_signIns->mutex);
    return m_signIns->lines;
}

std::vector<std::string> DemoService::received() const {
    std::vector<std::string> lines;
    for (const Frame& frame : m_login.frames()) {
        login::LoginRequest request;
        if (frame.command == login::kRequest && login::readLoginRequest(frame, request))
            lines.push_back(fmt::format("login server: login request 0x{:x} for \"{}\"", frame.command, request.user));
        else
            lines.push_back(fmt::format("login server: 0x{:x} ({} bytes)", frame.command, frame.payload.size()));
    }
    // The client connects the offline-message channel anew for each errand (a registration, a
    // sign-in, a chat message): one line for the connections and sign-ins, one for the rest.
    size_t logins = 0, registrations = 0, chats = 0, statuses = 0, others = 0;
    for (const Frame& frame : m_offline.frames()) {
        if (frame.command == offchat::kLogin)
            ++logins;
        else if (frame.command == offchat::kRegister)
            ++registrations;
        else if (frame.command == offchat::kChat)
            ++chats;
        else if (frame.command == offchat::kStatus)
            ++statuses;
        else
            ++others;
    }
    if (logins > 0)
        lines.push_back(
            fmt::format("offline-message server: {} connection{} and {} sign-in{} (login 0x{:x}): the "
                        "client connects the channel anew for each errand",
                        m_offline.clientCount(), m_offline.clientCount() == 1 ? "" : "s", logins,
                        logins == 1 ? "" : "s", offchat::kLogin));
    if (registrations + chats + statuses + others > 0)
        lines.push_back(
            fmt::format("offline-message server: {} registration{} for offline messages, {} chat "
                        "message{}, {} status quer{}, {} other frame{}",
                        registrations, registrations == 1 ? "" : "s", chats, chats == 1 ? "" : "s", statuses,
                        statuses == 1 ? "y" : "ies", others, others == 1 ? "" : "s"));
    return lines;
}

void DemoService::openGameCentre(const std::string& gameHost, uint16_t gamePort) {
    // The hall's banner strip, whose tap opens the game platform's guest login at the game host
    // (this web server), which leads on to the lobby; the lobby connects to the game server.
    const std::string banner = pictureUrl(std::string(kGameBannerPicture) + ".png");
    m_web.route(kGameBannerPath, WebReply::json(banner.empty() ? R"({"title":"游戏中心"})"
                                                               : R"({"title":"游戏中心","pic":")" + banner + "\"}"));
    m_web.route(kGameLoginPath, [](const WebRequest&) {
        WebReply reply = WebReply::text("", "text/html; charset=utf-8", 302);
        reply.headers.emplace_back("Location", std::string("/") + kGamePagePath);
        return reply;
    });
    m_web.route(kGamePagePath, WebReply::text(gamePage(gameHost, gamePort), "text/html; charset=utf-8"));
}

std::optional<std::string> DemoService::answerGameChoice(std::string_view packet) {
    // length | command | game (the script's last item, 4 bytes) | its closing zero
    if (packet.size() < 12 || static_cast<int32_t>(readU32(packet, 4)) != kGameChoice) return std::nullopt;
    const auto game = static_cast<int32_t>(readU32(packet, 8));
    if (game < 1 || game > static_cast<int32_t>(std::size(kGameSeats))) return std::nullopt;
    const std::string_view seat = kGameSeats[game - 1];
    return GamePeer::packet({kGameSeat, game, 0, 0, static_cast<int32_t>(seat.size())}, seat);
}

}  // namespace peers::demo
