// The loopback service's own pages: the activity page at the addresses the client opens (the
// hall's activity button, a day's first sign-in), naming the account it was opened for; the game
// centre the try service opens (the hall's banner, the guest login leading to the lobby, the
// lobby's script connecting to the game server); the follow lists as the profile counts them; the
// avatar service that keeps and serves a saved avatar, the upload service of the debate's posts
// that serves a posted photo where its answer says, the sample photos the try-out's image picker
// offers, and the gift catalogue with a picture for every gift where the client asks for it.
#include "peers/demo/DemoService.h"
#include "peers/demo/LiveRoom.h"
#include "peers/web/AvatarRoutes.h"
#include "peers/web/ConfigRoutes.h"
#include "peers/web/ScreenshotRoutes.h"
#include "peers/web/UploadRoutes.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace peers;

TEST(ServicePagesTest, TheActivityAddressesAnswerWithTheActivityPage) {
    demo::DemoService service;
    struct Case {
        std::string path;
        std::string query;
        std::string shown;  // what the page says of the account
    };
    const std::vector<Case> cases{
        {demo::DemoService::kActivityPagePath, "?uidx=10086&uid=demo&pwd=0f&udid=abc", "帐号 demo，欢迎参加"},
        {demo::DemoService::kDailyActivityPagePath, "?uidx=10086&uid=demo&pwd=0f&udid=abc", "帐号 demo，欢迎参加"},
        {demo::DemoService::kActivityPagePath, "?uid=%3Cb%3E", "帐号 &lt;b&gt;，欢迎参加"},
        {demo::DemoService::kActivityPagePath, "", "登录后参加活动"},
    };
    for (const Case& c : cases) {
        const auto result = platform::http::send(platform::http::get(service.web().baseUrl() + c.path + c.query));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.response.status, 200) << c.path << c.query;
        EXPECT_EQ(result.response.header("Content-Type"), "text/html; charset=utf-8") << c.path;
        EXPECT_NE(result.body.find("<title>活动中心</title>"), std::string::npos) << c.path;
        EXPECT_NE(result.body.find("每日签到"), std::string::npos) << c.path;
        EXPECT_NE(result.body.find(c.shown), std::string::npos) << c.path << c.query << "\n" << result.body;
    }
}

// The page the profile's 辩论LV badge opens (the web root's "uplevel.htm"): each level and the score
// that takes it to the next, as the profile's level bar counts them.
TEST(ServicePagesTest, TheLevelBadgeAddressAnswersWithTheLevelsPage) {
    demo::DemoService service;
    const auto result =
        platform::http::send(platform::http::get(service.web().baseUrl() + demo::DemoService::kLevelPagePath));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.response.status, 200);
    EXPECT_EQ(result.response.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(result.body.find("<title>辩论等级</title>"), std::string::npos);
    const std::vector<std::pair<int, std::string>> levels{{1, "20"},   {2, "60"},       {3, "100"},  {4, "200"},
                                                          {5, "400"},  {6, "800"},      {7, "1200"}, {8, "1600"},
                                                          {9, "2000"}, {10, "最高等级"}};
    for (const auto& [level, score] : levels)
        EXPECT_NE(result.body.find("<td>LV" + std::to_string(level) + "</td><td>" + score + "</td>"), std::string::npos)
            << level;
}

TEST(ServicePagesTest, TheGameCentreLeadsFromTheBannerToTheLobbyThatConnects) {
    demo::DemoService service;
    const std::string root = service.web().baseUrl();
    const auto get = [&](const std::string& address) {
        auto request = platform::http::get(address);
        request.followRedirects = false;
        return platform::http::send(request);
    };
    // Before: no banner, and the lobby does not connect anywhere.
    EXPECT_EQ(get(root + demo::DemoService::kGameBannerPath + "?action=banner").response.status, 404);
    EXPECT_EQ(get(root + demo::DemoService::kGamePagePath).body.find("connectSocket"), std::string::npos);

    service.openGameCentre("127.0.0.1", 4321);
    const auto banner = get(root + demo::DemoService::kGameBannerPath + "?action=banner");
    ASSERT_EQ(banner.response.status, 200);
    const auto json = platform::Value::fromJson(banner.body);
    ASSERT_TRUE(json && json->isDictionary()) << banner.body;
    const std::string picture = (*json)["pic"].stringValue();
    ASSERT_EQ(picture, service.pictureUrl(std::string(demo::DemoService::kGameBannerPicture) + ".png"));
    const auto drawn = get(picture);
    EXPECT_EQ(drawn.response.status, 200);
    EXPECT_EQ(drawn.response.header("Content-Type"), "image/png");

    const auto login = get(root + demo::DemoService::kGameLoginPath + "?platform=3&openid=10086&verify=abc");
    EXPECT_EQ(login.response.status, 302);
    EXPECT_EQ(login.response.header("Location"), std::string("/") + demo::DemoService::kGamePagePath);
    const auto lobby = get(root + demo::DemoService::kGamePagePath);
    EXPECT_EQ(lobby.response.status, 200);
    EXPECT_NE(lobby.body.find("callHandler('connectSocket', { param1: '127.0.0.1', param2: 4321 })"), std::string::npos)
        << lobby.body;
    EXPECT_NE(lobby.body.find("function connectSocketSuccess()"), std::string::npos);
}

// The follow lists hold as many as the profile counts: whom the demo user follows, who follows
// the demo user (those the user follows back marked so), each with a name.
TEST(ServicePagesTest, TheFollowListsHoldWhatTheProfileCounts) {
    demo::DemoService service;
    const auto list = [&](const char* isConcern) {
        const auto result =
            platform::http::send(platform::http::get(service.web().url(peers::ConcernRoutes::kListPath),
                                                     {{"uidx", service.account().number}, {"isconcern", isConcern}}));
        EXPECT_EQ(result.response.status, 200);
        return platform::Value::fromJson(result.body).value_or(platform::Value());
    };
    const auto followed = list("1"), fans = list("0");
    ASSERT_TRUE(followed.isArray() && fans.isArray());
    EXPECT_EQ(followed.size(), static_cast<size_t>(demo::DemoService::kFollowedCount));
    EXPECT_EQ(fans.size(), static_cast<size_t>(demo::DemoService::kFanCount));
    size_t both = 0;
    for (const auto* people : {&followed, &fans})
        for (size_t i = 0; i < people->size(); ++i) {
            EXPECT_FALSE((*people)[i]["nickname"].stringValue().empty()) << (*people)[i].toJson();
            both += people == &fans && (*people)[i]["isConcern"].intValue() == 1;
        }
    EXPECT_EQ(both, 2u);  // the partner and 张三 are followed back
}

TEST(ServicePagesTest, TheAvatarServiceServesTheAvatarItSaved) {
    demo::DemoService service;
    const std::string avatar = service.web().url(AvatarRoutes::kPath);
    const std::string key = "0123456789ABCDEF";
    const std::string jpeg = "\xFF\xD8\xFF\xE0 a picture \xFF\xD9";
    const auto upload = platform::http::send(platform::http::multipartPost(
        avatar + "?act=upload&key=" + key, {{"name", "corvina"}}, {{"img", "avatar.jpg", "image/jpeg", jpeg}}));
    ASSERT_TRUE(upload.ok) << upload.error;
    EXPECT_EQ(upload.body, R"({"ret":"1"})");
    const auto saved =
        platform::http::send(platform::http::get(avatar + "?act=save&key=" + key + "&x=0&y=0&w=140&h=140&size=1"));
    ASSERT_TRUE(saved.ok) << saved.error;
    const auto json = platform::Value::fromJson(saved.body);
    ASSERT_TRUE(json && json->isDictionary()) << saved.body;
    EXPECT_EQ((*json)["ret"].stringValue(), "1");
    // The address without its scheme, on the service's own web server.
    const std::string path = (*json)["path"].stringValue();
    const std::string root = service.web().baseUrl();
    EXPECT_EQ("http://" + path, root + "Avatar/faces/01234567.jpg");
    const auto picture = platform::http::send(platform::http::get("http://" + path));
    ASSERT_TRUE(picture.ok) << picture.error;
    EXPECT_EQ(picture.response.status, 200);
    EXPECT_EQ(picture.response.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(picture.body, jpeg);
    EXPECT_EQ(platform::http::send(platform::http::get(root + "Avatar/faces/76543210.jpg")).response.status, 404);
}

// A key that is not the client's letters and digits is refused, at the upload and at the save:
// the address the save answers never climbs out of the avatars' folder nor breaks its JSON.
TEST(ServicePagesTest, TheAvatarServiceRefusesAKeyThatWouldLeaveItsFolder) {
    demo::DemoService service;
    const std::string avatar = service.web().url(AvatarRoutes::kPath);
    const std::string jpeg = "\xFF\xD8\xFF\xE0 a picture \xFF\xD9";
    for (const char* key :
         {"../../../etc/passwd", "%2E%2E%2F%2E%2E%2Fx", "..", "0123/../../x", "01234567%22%7Dx", ""}) {
        SCOPED_TRACE(key);
        const auto upload = platform::http::send(platform::http::multipartPost(
            avatar + "?act=upload&key=" + key, {{"name", "corvina"}}, {{"img", "avatar.jpg", "image/jpeg", jpeg}}));
        ASSERT_TRUE(upload.ok) << upload.error;
        EXPECT_EQ(upload.body, R"({"ret":"0"})");
        const auto saved =
            platform::http::send(platform::http::get(avatar + "?act=save&key=" + key + "&x=0&y=0&w=140&h=140&size=1"));
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_EQ(saved.body, R"({"ret":"0"})");
    }
}

// A debate photo posted as the client posts it (the PNG bytes under a JPEG type) is stored and
// answered with its address under the file root (the web root here) and its size, and served
// there; the service keeps the latest posts' files.
TEST(ServicePagesTest, TheUploadServiceServesAPostedPhotoWhereItsAnswerSays) {
    demo::DemoService service;
    std::ifstream in(demo::DemoService::samplePhotos() / "IMG_0002.png", std::ios::binary);
    const std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(png.empty());
    const auto post = [&] {
        return platform::http::send(platform::http::multipartPost(
            service.web().url(UploadRoutes::kUploadPath),
            {{"act", "upload"}, {"username", "cv"}, {"password", "840297"}, {"platformid", "1"}, {"userid", "201"}},
            {{"uploadedfile", "photo.png", "image/jpeg", png}}));
    };
    const auto posted = post();
    ASSERT_TRUE(posted.ok) << posted.error;
    EXPECT_EQ(posted.response.status, 200);
    const auto json = platform::Value::fromJson(posted.body);
    ASSERT_TRUE(json && json->isDictionary()) << posted.body;
    EXPECT_EQ((*json)["ret"].intValue(), 1);
    // The 640 by 480 picture's size as its post shows it, within 400 pixels a side.
    EXPECT_EQ((*json)["w"].intValue(), 400);
    EXPECT_EQ((*json)["h"].intValue(), 300);
    const std::string address = service.web().baseUrl() + (*json)["url"].stringValue();
    const auto served = platform::http::send(platform::http::get(address));
    ASSERT_TRUE(served.ok) << served.error;
    EXPECT_EQ(served.response.status, 200) << address;
    EXPECT_EQ(served.response.header("Content-Type"), "image/png");
    EXPECT_EQ(served.body, png);
    // Once as many posts followed, the first one's file goes; the latest stays.
    std::string latest;
    for (size_t i = 0; i < demo::DemoService::kKeptUploads; ++i) {
        const auto later = post();
        latest = platform::Value::fromJson(later.body).value_or(platform::Value())["url"].stringValue();
    }
    EXPECT_EQ(platform::http::send(platform::http::get(address)).response.status, 404);
    EXPECT_EQ(platform::http::send(platform::http::get(service.web().baseUrl() + latest)).body, png);
    EXPECT_EQ(service.uploads().uploads().size(), demo::DemoService::kKeptUploads);
    // A file over the limit is refused, and neither it nor its request is kept.
    const auto big = platform::http::send(platform::http::multipartPost(
        service.web().url(UploadRoutes::kUploadPath), {{"act", "upload"}},
        {{"uploadedfile", "photo.png", "image/jpeg", std::string(demo::DemoService::kUploadLimit + 1, 'p')}}));
    ASSERT_TRUE(big.ok) << big.error;
    EXPECT_EQ(big.response.status, 413);
    EXPECT_EQ(platform::Value::fromJson(big.body).value_or(platform::Value())["ret"].intValue(), 0) << big.body;
    EXPECT_EQ(service.uploads().uploads().back().part("uploadedfile")->content, png);
}

// A picture over the avatars' limit is refused and not kept; pictures at the limit, under more
// keys than are kept, leave no more than the latest keys' pictures held.
TEST(ServicePagesTest, TheAvatarServiceKeepsItsPicturesBounded) {
    WebPeer web;
    AvatarRoutes avatars(web);
    avatars.servePictures();
    const std::string avatar = web.url(AvatarRoutes::kPath);
    const auto upload = [&](const std::string& key, size_t size) {
        return platform::http::send(
            platform::http::multipartPost(avatar + "?act=upload&key=" + key, {{"name", "x"}},
                                          {{"img", "avatar.jpg", "image/jpeg", std::string(size, 'j')}}));
    };
    const auto save = [&](const std::string& key) {
        return platform::http::send(
            platform::http::get(avatar + "?act=save&key=" + key + "&x=0&y=0&w=140&h=140&size=1"));
    };
    const auto over = upload("0123456789ABCDEF", AvatarRoutes::kPictureLimit + 1);
    ASSERT_TRUE(over.ok) << over.error;
    EXPECT_EQ(over.response.status, 413);
    EXPECT_EQ(over.body, R"({"ret":"0"})");
    EXPECT_EQ(save("0123456789ABCDEF").body, R"({"ret":"0"})");
    EXPECT_EQ(avatars.keptBytes(), 0u);

    for (size_t i = 0; i < AvatarRoutes::kKeptPictures + 4; ++i) {
        const std::string key = std::to_string(10'000'000 + i) + "ABCDEF";
        const auto taken = upload(key, AvatarRoutes::kPictureLimit);
        ASSERT_TRUE(taken.ok) << taken.error;
        EXPECT_EQ(taken.body, R"({"ret":"1"})") << i;
        EXPECT_NE(save(key).body, R"({"ret":"0"})") << i;
    }
    // Uploaded and saved, each picture is held once.
    EXPECT_EQ(avatars.keptBytes(), AvatarRoutes::kKeptPictures * AvatarRoutes::kPictureLimit);
}

TEST(ServicePagesTest, TheSamplePhotosArePictures) {
    size_t photos = 0;
    for (const auto& entry : std::filesystem::directory_iterator(demo::DemoService::samplePhotos())) {
        if (entry.path().filename().string().front() == '.') continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes.substr(0, 4), "\x89PNG") << entry.path();
        EXPECT_EQ(entry.path().extension(), ".png");
        ++photos;
    }
    EXPECT_EQ(photos, 8u);
}

namespace {

// The text of the first <tag> element in `xml` ("" when there is none).
std::string elementText(const std::string& xml, const std::string& tag) {
    std::smatch m;
    return std::regex_search(xml, m, std::regex("<" + tag + ">([^<]*)</" + tag + ">")) ? m[1].str() : std::string();
}

}  // namespace

// Every gift the room plays is in the catalogue the client loads (the fireworks README promises
// too), and every picture the client asks for is there: the picker's and the gift lines' by the
// catalogue's names under the picture root, the world props' by their index.
TEST(ServicePagesTest, TheCatalogueHoldsEveryGiftThePlayedRoomNamesEachWithItsPictures) {
    demo::DemoService service;
    const std::string root = elementText(service.baseConfig(), "ItemPicRootURL");
    ASSERT_FALSE(root.empty()) << service.baseConfig();
    const auto catalogue = platform::http::send(platform::http::get(service.web().url(ConfigRoutes::kItemConfigPath)));
    ASSERT_TRUE(catalogue.ok) << catalogue.error;

    std::set<int> indexes;
    std::vector<std::string> pictures;
    const std::regex item("<item>([\\s\\S]*?)</item>");
    for (auto it = std::sregex_iterator(catalogue.body.begin(), catalogue.body.end(), item);
         it != std::sregex_iterator(); ++it) {
        const std::string entry = (*it)[1].str();
        indexes.insert(std::stoi(elementText(entry, "index")));
        for (const char* name : {"picname", "bigpicname"}) {
            EXPECT_FALSE(elementText(entry, name).empty()) << name << " of " << entry;
            pictures.push_back(root + elementText(entry, name));
        }
    }
    for (const int prop : {demo::DemoRoomService::kSpacecraft, demo::DemoRoomService::kMissile})
        pictures.push_back(root + std::to_string(prop) + "_1.gif");

    std::vector<int> played{demo::DemoRoomService::kLuxuryGift, demo::DemoRoomService::kLuckyGift,
                            demo::DemoRoomService::kFirework, demo::DemoRoomService::kGodOfWealth};
    for (const auto& gift : demo::LiveRoom::kGifts) played.push_back(gift.index);
    for (const int index : played)
        EXPECT_EQ(indexes.count(index), 1u) << "gift " << index << " is not in the catalogue";

    for (const std::string& address : pictures) {
        const auto picture = platform::http::send(platform::http::get(address));
        ASSERT_TRUE(picture.ok) << picture.error;
        EXPECT_EQ(picture.response.status, 200) << address;
        EXPECT_EQ(picture.body.substr(0, 4), "\x89PNG") << address;
    }
}

// A host's screenshot (the room's host bar shows it) is a picture of the service's own.
TEST(ServicePagesTest, EveryHostHasAScreenshot) {
    demo::DemoService service;
    for (const int host : {demo::DemoRoomService::kHostID, 2101}) {
        const auto picture = platform::http::send(
            platform::http::get(service.web().url(ScreenshotRoutes::kPrefix + std::to_string(host) + ".jpg?1")));
        ASSERT_TRUE(picture.ok) << picture.error;
        EXPECT_EQ(picture.response.status, 200) << host;
        EXPECT_EQ(picture.body.substr(0, 4), "\x89PNG") << host;
    }
}
