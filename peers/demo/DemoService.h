#pragma once
// The scripted service of `corvina --demo`, on 127.0.0.1: a login server that accepts one demo
// account (and the accounts made through the web server's registration service or its VIP
// payment), an offline-message server that delivers two lines from the demo partner after the
// login and acknowledges every line sent, and the service's web server with its configuration files,
// user information, in-app and web payments, password changes, the demo user's profile and the
// avatar service (which serves the avatars saved through it), the upload service of the debate's
// voice and photo posts (which serves the latest files posted). The base configuration it serves
// names its own login server.

#include "peers/base/TcpPeer.h"
#include "peers/demo/DemoClip.h"
#include "peers/demo/DemoDebateScript.h"
#include "peers/demo/ServiceClock.h"
#include "peers/demo/Wallet.h"
#include "peers/web/AccountRoutes.h"
#include "peers/web/AvatarRoutes.h"
#include "peers/web/ConcernRoutes.h"
#include "peers/web/ConfigRoutes.h"
#include "peers/web/DebateRoutes.h"
#include "peers/web/HistoryRoutes.h"
#include "peers/web/PasswordRoutes.h"
#include "peers/web/PayRoutes.h"
#include "peers/web/PaymentPageRoutes.h"
#include "peers/web/ProfileRoutes.h"
#include "peers/web/RegisterRoutes.h"
#include "peers/web/RoomListRoutes.h"
#include "peers/web/ScreenshotRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UploadRoutes.h"
#include "peers/web/UserRoutes.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace peers::demo {

class DemoService {
public:
    struct Account {
        std::string user = "demo";
        // Letters and digits only, as the program's password fields take them: a person can
        // type it into the password change and the login screen.
        std::string password = "demo2024";
        std::string number = "10086";
        std::string nickname = "演示用户";
        int level = 11;
        // The coins at the start: enough for a world prop (1,000,000) and gifts.
        int64_t coins = 2000000;
    };
    // The hall's directory: four categories of three rooms each; the demo room is the second
    // room of the second category.
    struct DirectoryRoom {
        int64_t roomid;
        const char* title;
        int64_t classid;
    };
    struct Category {
        int64_t cid;
        const char* title;
    };
    static constexpr Category kCategories[] = {{1, "推荐"}, {2, "演艺"}, {3, "同城"}, {4, "新秀"}};
    static constexpr int64_t kDemoRoomID = 50001;
    // The servers of the rooms other than the demo room: a loopback port where nothing listens,
    // so entering one fails at once and nothing leaves the machine.
    static constexpr const char* kClosedHost = "127.0.0.1";
    static constexpr const char* kClosedPort = "1";
    static constexpr DirectoryRoom kRooms[] = {
        {50011, "星光大道", 1},       {50012, "午夜电台", 1}, {50013, "欢乐谷", 1},   {50021, "歌舞升平", 2},
        {kDemoRoomID, "演示房间", 2}, {50022, "琴声悠扬", 2}, {50031, "深圳老乡", 3}, {50032, "广州茶座", 3},
        {50033, "东莞夜话", 3},       {50041, "新人报到", 4}, {50042, "初次登台", 4}, {50043, "梦想起航", 4},
    };

    // The partner whose lines the offline-message server delivers after the login.
    static constexpr int kPartnerNumber = 20005;
    static constexpr const char* kPartnerName = "小红";
    static constexpr const char* kOfflineLines[] = {"你好，在吗？", "晚上来房间看直播吧"};
    // The user numbers of the accounts made through the registration service: the first one
    // made is kFirstRegisteredNumber, each one after it the next number. The service takes
    // kMostRegistered of them; a registration after that is refused ("reg" answers "2").
    static constexpr int64_t kFirstRegisteredNumber = 21001;
    static constexpr size_t kMostRegistered = 1000;
    // The web payment's result address (relative to the payment pages).
    // The game page the game library opens (its script is the demo's page model).
    static constexpr const char* kGamePagePath = "game/index.html";
    // The hall's banner strip (the game entry), the game platform's guest login it opens (at the
    // game host, which is this web root) and the banner's picture.
    static constexpr const char* kGameBannerPath = "v2/room/talkevent.aspx";
    static constexpr const char* kGameLoginPath = "guest/login";
    static constexpr const char* kGameBannerPicture = "game-banner";
    // The activity pages: the one the hall's activity button opens and the one a day's first
    // sign-in (or an activity push) opens; both answer with the service's activity page.
    static constexpr const char* kActivityPagePath = "v2/Room/talkevents.aspx";
    static constexpr const char* kDailyActivityPagePath = "event/zhuaji/index.aspx";
    // The debate levels' page the profile's 辩论LV badge opens: the score each level needs and
    // what the levels allow.
    static constexpr const char* kLevelPagePath = "uplevel.htm";
    static constexpr const char* kPaymentResult =
        "PayResult.aspx?nStatus=1&uid=10086&amount=30&SuccTime=20240501100000";
    // A payment through Alipay makes a new VIP account, which the login server then accepts; its
    // result address carries the account and the message "支付成功，已为您开通VIP帐号" in Base64.
    static constexpr const char* kPaidNumber = "30001";
    static constexpr const char* kPaidPassword = "vip30001";
    static constexpr const char* kPaidNickname = "VIP新用户";
    static constexpr const char* kAlipayPaymentResult =
        "AlipayResult.aspx?nStatus=1&newuid=30001&newpwd=vip30001&message="
        "5pSv5LuY5oiQ5Yqf77yM5bey5Li65oKo5byA6YCaVklQ5biQ5Y+3";

    // The 7-day VIP trial account the web service hands out to a device without a saved login
    // or guest account, while it is told to (see handOutTrialAccounts); the login server accepts it.
    static constexpr const char* kTrialNumber = "20008888";
    static constexpr const char* kTrialPassword = "trial8888";
    static constexpr const char* kTrialNickname = "体验用户";
    // Both VIP accounts are VIP1 (level 11), as the payment's message and the trial's card say;
    // the trial comes with the 400 coins its card offers.
    static constexpr int kVipLevel = 11;
    static constexpr int64_t kTrialCoins = 400;

    // The guest account the web service hands out instead, while it is told to (see
    // handOutGuestAccounts): a number that is not a trial's, which the hall keeps as its guest
    // account and signs in as a guest; the login server accepts it.
    static constexpr const char* kGuestNumber = "60006666";
    static constexpr const char* kGuestPassword = "guest6666";
    static constexpr const char* kGuestNickname = "游客6666";

    // The debate hall's one topic, a debate that is over (DemoDebates.cpp).
    static constexpr int64_t kDebateRoomID = 50012;
    static constexpr int64_t kReviewDebateRoomID = 100105;
    static constexpr const char* kDebateTopicID = "9001";
    static constexpr const char* kDebateTitle = "早起好还是晚睡好";
    static constexpr const char* kDebatePost = "早起的人精神好，一天做的事多";

    // The login server listens at the first of `loginPorts` that is free (else at any).
    explicit DemoService(const std::vector<uint16_t>& loginPorts = {});
    ~DemoService();
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    const Account& account() const { return m_account; }
    // How many the demo user follows and how many follow the demo user: the profile's counts
    // and the follow lists' lengths.
    static constexpr int kFollowedCount = 3;
    static constexpr int kFanCount = 5;
    // Who follows whom is the follow pages' record, which every answer follows: a user's profile
    // shows whether the one asking follows that user and the counts, and a room's debate takes
    // its follows and its host's fans from it (follows()). Besides the demo user the room's host
    // has kHostOtherFans fans, made up by the service: their numbers from kFirstOtherFan on,
    // Chinese names and one of the sample photos each, the same every time; with the demo user
    // they are as many as the room says (DemoDebateScript::kHostFans), and the host's fans list
    // names every one.
    static constexpr int kHostOtherFans = DemoDebateScript::kHostFans - 1;
    static constexpr int kFirstOtherFan = 41001;
    bool isFollowing(const std::string& from, const std::string& to) const;
    void setFollowing(const std::string& from, const std::string& to, bool follows);
    // The record as a room's debate uses it (any thread; it outlives nothing of the service).
    DemoDebateScript::Follows follows() const;
    // The folder of the sample photos drawn at build time (photos.tsv): what the try-out's image
    // picker offers beside the user's own pictures.
    static std::filesystem::path samplePhotos();
    // The demo account's coins: the login reply, the user information, the profile and the
    // in-app purchases give and change this one balance; a room server given it spends from it.
    const std::shared_ptr<Wallet>& wallet() const { return m_wallet; }
    const TcpPeer& login() const { return m_login; }
    const TcpPeer& offline() const { return m_offline; }
    const ServiceWebPeer& web() const { return m_web; }
    // The uploads of the debate's posts: the latest kKeptUploads, and the files they stored, each
    // of at most kUploadLimit bytes (the client sends a photo of at most 640 pixels a side as a
    // PNG, a voice post as a short MP3).
    static constexpr size_t kKeptUploads = 16;
    static constexpr size_t kUploadLimit = size_t{2} << 20;
    // A posted photo's size is answered within 400 pixels a side, as the service answers the
    // size its posts show at (half of it, in points: 200 at most, within the debate's column).
    static constexpr int kPostedPictureSide = 400;
    const UploadRoutes& uploads() const { return m_uploads; }
    // The password change service, which knows the demo account.
    const PasswordRoutes& passwords() const { return m_passwords; }
    // The base configuration the web server serves (its only login server is ours).
    const std::string& baseConfig() const { return m_baseConfig; }
    // Lists the directory's rooms; the demo room's server is the room server at `host`:`port`
    // (the other rooms name a loopback port where nothing listens, unless serveRoom named one).
    void listRooms(const std::string& host, uint16_t port);
    // The server of room `roomid` is at `host`:`port` from now on (the directory and the
    // favourites listed after this name it; the debate hall's at once).
    void serveRoom(int64_t roomid, const std::string& host, uint16_t port);
    // From now on the room lists say how many are in room `roomid` as `number` says at each
    // answer (nullptr: the number listed); returns once no answer uses an earlier one.
    void countRoom(int64_t roomid, std::function<int64_t()> number) {
        m_rooms.setLiveNumber(roomid, std::move(number));
    }
    // What the login and offline-message servers received, one line per frame.
    std::vector<std::string> received() const;
    // The sign-ins the login server answered, one line each ("\"demo\": accepted as 10086"),
    // numbered from 1 over the service's life; the latest 100 are kept.
    std::vector<std::pair<uint64_t, std::string>> signIns() const;
    // The demo user's favourite rooms, the demo room (its server at `roomHost`:`roomPort`)
    // first (DemoFavorites.cpp).
    static constexpr int64_t kFavoriteRooms[] = {50001, 50012, 50021};
    void listFavorites(const std::string& roomHost, uint16_t roomPort);
    // Whether the web service hands out the trial account (it refuses with "暂无可用帐号" until
    // told to).
    void handOutTrialAccounts(bool on);
    // Whether it hands out the guest account (it refuses as above when told neither).
    void handOutGuestAccounts(bool on);
    // Whether the launch's review-mode question is answered "in review" ({"ischeck":"1"}); not
    // until told to. The recharge-type question on the same page keeps its answer. In review,
    // the debate hall's topic is held in the review room (the only room whose debates a program
    // in review mode lists).
    void answerReviewMode(bool on);

    // From now on the user's partners are online (the status question answered so), and whoever
    // the user writes to over the offline channel answers on `clock` a moment later (小红 with
    // lines of her own), as a partner who is online does
    // (DemoAnswers.cpp). The clock stops before the service goes.
    void answerOfflineLines(ServiceClock& clock);
    // What an earlier life of the service left, as a data root that used it keeps it: a
    // sign-in it accepted (the account's password then: a registration made the account, a
    // password change set it), and the partner's opening lines delivered already.
    void rememberSignIn(const std::string& user, const std::string& password);
    void markOpeningLinesDelivered() { m_openingLinesDelivered->store(true); }
    // From now on the hall shows its game entry (the banner strip), whose guest login leads to the
    // lobby page, and the lobby's script connects to the game server at `gameHost`:`gamePort`.
    void openGameCentre(const std::string& gameHost, uint16_t gamePort);
    // The lobby's games ask the game server for a seat: a packet of kGameChoice and the game's
    // number (1 to 3, as the lobby lists them). The server's answer (a GamePeer::Answer) is a
    // packet of kGameSeat, the game's number as its "seq" and the seat as its body; any other
    // packet gets none.
    static constexpr int32_t kGameChoice = 3001;
    static constexpr int32_t kGameSeat = 3002;
    static std::optional<std::string> answerGameChoice(std::string_view packet);
    // A long-lived service keeps only the latest frames its servers received.
    void keepOnlyLatestFrames();

    // Where the web server serves the pictures the build drew (DemoPictures.cpp); a gift's picture
    // is "gift-<its index>.png" there, as the catalogue's picture root names it, and a world
    // prop's "gift-<its index>_1.gif".
    static constexpr const char* kPicturePath = "/demo/pictures/";
    static constexpr const char* kGiftPicturePrefix = "gift-";
    // The picture every host's screenshot shows (among the pictures).
    static constexpr const char* kHostScreenshot = "host-screenshot.png";
    // The address of a picture the web server serves, or "" when the build drew none of that name.
    std::string pictureUrl(const std::string& name) const;
    // The cover picture of a room of the directory.
    std::string roomCover(int64_t roomid) const;

    // The sounds the demo made (DemoSounds.cpp): served from now on, and the past debate's
    // records gain a voice post of 小明 playing `sounds.voice`.
    static constexpr const char* kVoicePoster = "小明";
    void serveSounds(const DemoSounds& sounds);
    // The address of a served sound ("voice", "effect", "music"), or "" before serveSounds.
    std::string soundUrl(const std::string& name) const;

private:
    void listDebates();
    // Whom the demo user follows and who follows the demo user, as many as the profile says.
    void listFollows();
    std::vector<HistoryRoutes::VoiceRecord> pastDebateRecords(const std::string& voiceUrl) const;
    void servePictures();
    // The demo user's information and profile as the web server answers them, with `coins`.
    void publishUser(int64_t coins);

    Account m_account;
    std::shared_ptr<Wallet> m_wallet = std::make_shared<Wallet>(m_account.coins);
    TcpPeer m_login;
    TcpPeer m_offline;
    ServiceWebPeer m_web;
    ConfigRoutes m_files{m_web};
    UserRoutes m_users{m_web};
    RegisterRoutes m_register{m_web};
    PayRoutes m_pay{m_web};
    PaymentPageRoutes m_paymentPages{m_web};
    PasswordRoutes m_passwords{m_web};
    ProfileRoutes m_profiles{m_web};
    ConcernRoutes m_concerns{m_web};
    std::shared_ptr<std::atomic<bool>> m_openingLinesDelivered = std::make_shared<std::atomic<bool>>(false);
    RoomListRoutes m_rooms{m_web};
    DebateRoutes m_debates{m_web};
    HistoryRoutes m_history{m_web};
    // The avatar service: a saved avatar is served here, at the address its save answers.
    AvatarRoutes m_avatars{m_web};
    // The debate posts' uploads: a file posted is served at the address the upload answers.
    UploadRoutes m_uploads{m_web};
    ScreenshotRoutes m_screenshots{m_web};  // the hosts' pictures, as the room's host bar shows them
    AccountRoutes m_trialAccounts{m_web};
    // The room servers, by room: a room not in it names the closed port.
    std::pair<std::string, std::string> roomServer(int64_t roomid) const;

    std::string m_baseConfig;
    std::set<std::string> m_pictures;
    std::map<int64_t, std::pair<std::string, uint16_t>> m_roomServers;
    struct SignIns {
        mutable std::mutex mutex;
        std::vector<std::pair<uint64_t, std::string>> lines;
        uint64_t count = 0;
        void note(std::string line);
    };
    // Shared with the login server's thread.
    std::shared_ptr<SignIns> m_signIns = std::make_shared<SignIns>();
    std::atomic<bool> m_sounds{false};
    // Shared with the web server's threads, which answer the review-mode question.
    std::shared_ptr<std::atomic<bool>> m_reviewMode = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace peers::demo
