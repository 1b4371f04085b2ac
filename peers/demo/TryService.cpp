#include "peers/demo/TryService.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <system_error>

namespace peers::demo {

namespace {

// The hosts and guests of the directory's other rooms, and what they say to whoever enters.
struct QuietRoom {
    int64_t roomid;
    DemoRoomService::ChatLine host, guest;
};
constexpr QuietRoom kQuietRooms[] = {
    {50011, {3011, "主持人阿亮", "欢迎来到星光大道，今晚谁来唱？"}, {3111, "路人甲", "我来听歌"}},
    {50012, {3012, "电台小雨", "夜深了，来听听歌吧"}, {3112, "夜猫子", "还没睡"}},
    {50013, {3013, "主持人大伟", "欢乐谷欢迎你！"}, {3113, "开心果", "哈哈，来了"}},
    {50021, {3021, "舞者莉莉", "今晚一起跳起来！"}, {3121, "舞迷", "期待"}},
    {50022, {3022, "琴师老王", "今天弹一首《梁祝》"}, {3122, "知音", "好听"}},
    {50031, {3031, "老乡阿强", "深圳的老乡们好！"}, {3131, "阿华", "老乡好"}},
    {50032, {3032, "茶座阿婆", "饮茶先啦"}, {3132, "阿明", "一盅两件"}},
    {50033, {3033, "夜话阿东", "东莞的朋友晚上好"}, {3133, "小陈", "晚上好"}},
    {50041, {3041, "管理员小苏", "新人请先看房间公告"}, {3141, "新人小李", "报到！"}},
    {50042, {3042, "新人小星", "第一次登台，有点紧张"}, {3142, "捧场王", "加油加油"}},
    {50043, {3043, "追梦人小飞", "梦想从这里起航"}, {3143, "同路人", "一起加油"}},
};

}  // namespace

TryService::TryService(uint32_t seed, const std::vector<uint16_t>& loginPorts)
    : m_loginPorts(loginPorts),
      m_service(loginPorts),
      m_room(m_service.account().number, m_service.account().nickname, m_media.port()) {
    m_live = std::make_unique<LiveRoom>(m_room, m_clock, seed);
    for (const QuietRoom& quiet : kQuietRooms) {
        DemoRoomService::Cast cast;
        cast.host = quiet.host;
        cast.hostLevel = 18;
        cast.guest = quiet.guest;
        cast.guestLevel = 3;
        cast.hostOnMicrophone = false;
        auto& room = *m_quietRooms.emplace_back(std::make_unique<DemoRoomService>(
            m_service.account().number, m_service.account().nickname, m_media.port(), cast));
        room.setSelfLevel(m_service.account().level);
        room.useWallet(m_service.wallet());
        room.server().setKeepLimit(2000);
        m_service.serveRoom(quiet.roomid, room.host(), room.port());
    }
    m_service.listRooms(m_room.host(), m_room.port());
    m_service.listFavorites(m_room.host(), m_room.port());
    // The room lists say how many are in the live room as they answer.
    m_service.countRoom(DemoRoomService::kRoomID, [this] { return m_room.headCount(); });
    m_service.answerOfflineLines(m_clock);
    m_service.keepOnlyLatestFrames();
    m_room.server().setKeepLimit(2000);
    m_media.keepOnlyLatestDatagrams();
    m_media.setHost(DemoRoomService::kHostID);
    // The returning user is a member of some standing, as the login server says.
    m_room.setSelfLevel(m_service.account().level);
    // One balance: what the rooms say the person has is what the account screens say; a payment
    // shows in every room the person is in, as a coin change.
    m_room.useWallet(m_service.wallet());
    m_service.wallet()->setOnCredit([this](int64_t coins) {
        m_room.tellCoins(coins);
        for (const auto& room : m_quietRooms) room->tellCoins(coins);
    });
    // One record of follows: the debate's follow of the host and its fans are the profile's.
    m_room.debate().useFollows(m_service.follows());
    // A device without a saved sign-in gets the 7-day trial account, as from the real service.
    m_service.handOutTrialAccounts(true);
    // The hall's game entry, its lobby connecting to this service's game server.
    m_service.openGameCentre(m_game.host(), m_game.port());
    m_game.answerWith(&DemoService::answerGameChoice);
}

TryService::~TryService() {
    // No room list asks the live room (which goes before the web server) any more.
    m_service.countRoom(DemoRoomService::kRoomID, nullptr);
    // Nothing runs on the clock from here on, and no payment reaches the rooms; the servers and
    // the relay then end as members go.
    m_clock.stop();
    m_service.wallet()->setOnCredit(nullptr);
}

bool TryService::startHost(const std::filesystem::path& dir, std::string& error) {
    if (!DemoClip::toolsPresent()) {
        error = "ffmpeg or lame is not installed";
        return false;
    }
    const bool made = m_clip.make(dir, kClipSeconds, error);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!made) return false;
    m_relay = m_media.relay(m_clip, DemoRoomService::kHostID, static_cast<uint32_t>(DemoRoomService::kRoomID));
    return m_relay != nullptr;
}

std::string TryService::offlineAddress() const {
    return fmt::format("{}:{}", m_service.offline().host(), m_service.offline().port());
}

std::string TryService::arguments() const { return fmt::format("--web {} --offmsg {}", webRoot(), offlineAddress()); }

std::string TryService::loginNote() const {
    const uint16_t port = m_service.login().port();
    const auto at = std::find(m_loginPorts.begin(), m_loginPorts.end(), port);
    if (at == m_loginPorts.begin()) return {};
    std::vector<std::string> before;
    for (auto taken = m_loginPorts.begin(); taken != at; ++taken) before.push_back(std::to_string(*taken));
    const bool one = before.size() == 1;
    const std::string taken = fmt::format("{}", fmt::join(before, " and "));
    // A corvina's first launch signs in through the bundled configuration's login ports in
    // turn, at whatever holds them: a program that takes the connection and stays silent keeps
    // it waiting, one that turns it away sends it on. It keeps this service's configuration,
    // which names this port, for its next launch.
    const std::string head = fmt::format("login server: port{} {} {} taken, so it listens at 127.0.0.1:{}",
                                         one ? "" : "s", taken, one ? "is" : "are", port);
    const std::string next =
        "; from its next launch with the same data root (--home) it signs in here, by this service's configuration, "
        "which its first launch fetched";
    if (at != m_loginPorts.end())
        return fmt::format(
            "{}, the bundled configuration's next login port. A corvina started with the arguments below signs in "
            "through {} first at its first launch, and reaches this one only if what holds {} turns it away (another "
            "try-out's login server signs it in there, a silent program keeps it waiting){}",
            head, taken, taken, next);
    return fmt::format(
        "{}, which only this service's configuration names. A corvina started with the arguments below cannot sign in "
        "here at its first launch (another try-out's login server signs it in, if one holds those ports){}",
        head, next);
}

}  // namespace peers::demo
