// The profile record: its JSON reader, its three web calls against the loopback web server,
// the reply parsers and the level names.
#include "core/models/BKUser.h"
#include "core/session/ServiceRoots.h"

#include "peers/web/ProfileRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using peers::ProfileRoutes;
using peers::ServiceWebPeer;
using testsupport::runUntil;

namespace {

// An unparsable literal becomes a default Value instead of a crash. A typo in a test's JSON
// therefore shows up as failed field checks further down.
platform::Value json(std::string_view text) {
    auto value = platform::Value::fromJson(text);
    return value ? std::move(*value) : platform::Value();
}

// Copies the bytes as they are, with no charset conversion, so a GB18030 part stays GB18030 and
// has to be compared with an encoded expectation.
std::string text(const peers::Bytes& b) { return std::string(b.begin(), b.end()); }

// What the delegate heard, in order: "fail:<error or ->", "json", "finish:<message or ->",
// "updateFail:…", "update:…".
struct Heard : BKUserDelegate {
    // Kept in arrival order. The tests compare the whole vector, so an extra, missing or swapped
    // callback fails them.
    std::vector<std::string> events;
    static std::string show(const std::optional<std::string>& e) { return e ? *e : "-"; }
    // Counts outcomes only. "json" merely announces that a body arrived and comes before the
    // outcome, so a wait on events.size() could end too early: {"json"} counts 0, {"json",
    // "finish:-"} counts 1, and a lone "fail:..." counts 1.
    size_t reports() const {
        return std::count_if(events.begin(), events.end(), [](const std::string& e) { return e != "json"; });
    }
    void loadUserDidFailWithError(BKUser&, const std::optional<std::string>& e) override {
        events.push_back("fail:" + show(e));
    }
    void loadUserDidReceiveJsonData(BKUser&, const std::string&) override { events.push_back("json"); }
    void loadUserDidFinishLoadingWithResult(BKUser&, const std::optional<std::string>& m) override {
        events.push_back("finish:" + show(m));
    }
    // Unlike the load failure, this one drops the error text, so a test can see that an update
    // failed but not with which error.
    void updateUserInfoDidFailWithError(BKUser&, const std::optional<std::string>&) override {
        events.push_back("updateFail");
    }
    void updateUserInfoDidFinishUpdateWithResult(BKUser&, const std::optional<std::string>& m) override {
        events.push_back("update:" + show(m));
    }
};

// Runs one BKUser against a fresh loopback peer for each test. The peer is declared first because
// the profile routes are built on it. The web root is global state: SetUp points it at this peer,
// and TearDown must put it back or later tests would call a server that is gone.
struct Profile : ::testing::Test {
    ServiceWebPeer peer;
    ProfileRoutes profiles{peer};
    std::shared_ptr<BKUser> user = std::make_shared<BKUser>();
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    void SetUp() override {
        ServiceRoots::setWebRoot(peer.baseUrl());
        user->setDelegate(heard);
    }
    void TearDown() override { ServiceRoots::reset(); }
    // Counts from the last events.clear(), or from the start of the test if there was none. The
    // comparison is >= so that a surplus report ends the wait, and the exact comparison of events
    // afterwards catches the surplus.
    bool waitReports(size_t n) {
        return runUntil([&] { return heard->reports() >= n; });
    }
};

}  // namespace

TEST(ProfileRecord, ReadsEveryFieldLeniently) {
    BKUser user;
    // Set before reading so the test can show that the JSON reader leaves the password alone.
    user.password = "kept";
    // Numbers come both bare and quoted on purpose: "id":"123" must give 123 and
    // "upgrade_requirements_value":"60" must give 60, just as "point":400 gives 400. The birthday
    // string "19900102" also ends up as an integer.
    user.initWithJsonData(
        json(R"({"id":"123","login_name":"ming","screen_name":"小明","birthday":"19900102","gender":1,)"
             R"("province":"广东","city":"深圳","status":"s","expiration_date":"2027-01-01","frog_level":3,)"
             R"("experience_value":40,"upgrade_requirements_value":"60","point":400,"ownscore":"7","atCount":2,)"
             R"("fansCount":5,"tlevel":"4","tScore":90,"atState":2})"));
    EXPECT_EQ(user.uid, 123);
    EXPECT_EQ(user.loginName, "ming");
    EXPECT_EQ(user.screenName, "小明");
    EXPECT_EQ(user.birthday, 19900102);
    EXPECT_EQ(user.gender, 1);
    EXPECT_EQ(user.province, "广东");
    EXPECT_EQ(user.city, "深圳");
    EXPECT_EQ(user.status, "s");
    EXPECT_EQ(user.vipExpirationDate, "2027-01-01");
    EXPECT_EQ(user._level, 0);  // no "level"
    EXPECT_EQ(BKUser::getStatusStringByLevel(user._level), "普通用户");
    EXPECT_EQ(user.frogLevel, 3);
    EXPECT_EQ(user.experienceValue, 40);
    EXPECT_EQ(user.upgradeRequirementsValue, 60);
    EXPECT_EQ(user.point, 400);
    // Several keys differ from the fields they fill: ownscore goes to score, atCount to
    // followNumber, fansCount to fansNumber, tlevel to bkLevel and tScore to bkScore.
    EXPECT_EQ(user.score, 7);
    EXPECT_EQ(user.followNumber, 2);
    EXPECT_EQ(user.fansNumber, 5);
    EXPECT_EQ(user.bkLevel, 4);
    EXPECT_EQ(user.bkScore, 90);
    EXPECT_EQ(user.atState, 2);
    EXPECT_EQ(user.password, "kept");

    // A second object overwrites every field; missing keys leave 0 or empty.
    user.initWithJsonData(json(R"({"level":11,"password":"no"})"));
    // The same object held 123 from the first read, so a 0 here means the field was reset and not
    // just skipped when its key was missing.
    EXPECT_EQ(user.uid, 0);
    EXPECT_EQ(user.screenName, "");
    EXPECT_EQ(user._level, 11);
    // This time the JSON does carry a "password" key, and it is still ignored.
    EXPECT_EQ(user.password, "kept");
}

TEST(ProfileRecord, LevelNames) {
    // The rows sit on both sides of each change. Levels up to 10, negatives included, share one
    // name, and 11 starts the VIP names. The names do not simply follow the number: 14 is "VIP5",
    // not "VIP4". Gaps such as 15, 20, 27 and 501 give an empty string, not the ordinary user's
    // name.
    const std::vector<std::pair<int, const char*>> cases = {
        {-1, "普通用户"}, {0, "普通用户"}, {10, "普通用户"}, {11, "VIP1"},    {12, "VIP2"},    {13, "VIP3"},
        {14, "VIP5"},     {15, ""},        {20, ""},         {21, "1星主持"}, {25, "5星主持"}, {26, "超级主持"},
        {27, ""},         {30, "大亨"},    {31, "超亨"},     {36, "代理"},    {37, ""},        {200, "财主"},
        {201, ""},        {300, "超管"},   {500, "巡管"},    {501, ""},
    };
    for (const auto& [level, name] : cases) EXPECT_EQ(BKUser::getStatusStringByLevel(level), name) << level;
}

// One reply table for the load and the update parsers.
TEST_F(Profile, ReplyTable) {
    // The update flag picks which call is made and which reply is scripted. The uid starts at 5 in
    // every row, so uidAfter shows whether the reply was allowed to fill the record.
    struct Case {
        bool update;
        const char* reply;
        std::vector<std::string> events;
        int64_t uidAfter;
    };
    // A load succeeds with A00006 plus data, and only that row moves the uid to 123. An update
    // reads data.result under A40001 as well as A00006, where "false" gives the reason or, without
    // one, a default text. Under A40000 the update reports the default text even though msg and a
    // "true" result are present. A body that is not an object counts as a failure, not as a finish
    // with a message.
    const std::vector<Case> cases = {
        {false, R"({"code":"A00006"})", {"json", "finish:服务器返回数据错误"}, 5},
        {false, R"({"code":"A40000","msg":"x"})", {"json", "finish:x"}, 5},
        {false, "[]", {"json", "fail:-"}, 5},
        {false, R"({"code":"A00006","data":{"id":"123"}})", {"json", "finish:-"}, 123},
        {true, R"({"code":"A40001","data":{"result":"true"}})", {"json", "update:-"}, 5},
        {true, R"({"code":"A40001","data":{"result":"false"}})", {"json", "update:更新用户信息失败"}, 5},
        {true, R"({"code":"A00006","data":{"result":"false","reason":"r"}})", {"json", "update:r"}, 5},
        {true, R"({"code":"A00006"})", {"json", "update:服务器返回数据错误"}, 5},
        {true, R"({"code":"A40000","msg":"m","data":{"result":"true"}})", {"json", "update:更新用户信息失败"}, 5},
        {true, "<html>", {"json", "updateFail"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Both fields are set again for each row because the one BKUser is shared by all of them,
        // and the successful load leaves 123 behind.
        user->uid = 5;
        user->password = "pw";
        // Without this the previous row's report would satisfy waitReports(1) at once, and the old
        // events would be compared.
        heard->events.clear();
        if (c.update) {
            profiles.setUpdateReply(c.reply);
            user->updateUserInfoPswSetGenderSetNameSetBirthdaySetProvinceSetCity(5, "pw", 1, "n", "19900101", "p", "c");
        } else {
            profiles.setLoadReply(c.reply);
            user->loadDataFromNetPsw(5, "pw");
        }
        ASSERT_TRUE(waitReports(1));
        EXPECT_EQ(heard->events, c.events);
        EXPECT_EQ(user->uid, c.uidAfter);
        EXPECT_EQ(user->password, "pw");
        // Checked after the reply has been handled: the flag still tells which kind of call ran
        // last and is not cleared on completion.
        EXPECT_EQ(user->isUpdateUserInfo(), c.update);
    }
}

TEST_F(Profile, LoadSendsFormAndFillsRecord) {
    // The reply mixes a bare id with a quoted point, so the lenient reading is also exercised over
    // the wire.
    profiles.setProfile(10086, "密码1", R"({"id":10086,"screen_name":"小明","level":11,"point":"400"})");
    user->password = "密码1";
    user->loadDataFromNetPsw(10086, "密码1");
    ASSERT_TRUE(waitReports(1));
    EXPECT_EQ(heard->events, (std::vector<std::string>{"json", "finish:-"}));
    EXPECT_EQ(user->screenName, "小明");
    EXPECT_EQ(user->point, 400);
    EXPECT_EQ(BKUser::getStatusStringByLevel(user->_level), "VIP1");
    auto sent = peer.waitPath(ProfileRoutes::kLoadPath);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, "POST");
    // The form holds exactly these two fields, uid before pwd. The password travels as Base64 of
    // its UTF-8 bytes, which the non-ASCII "密码1" makes visible.
    ASSERT_EQ(sent->form.size(), 2u);
    EXPECT_EQ(sent->form[0], (std::pair<std::string, std::string>{"uid", "10086"}));
    EXPECT_EQ(sent->form[1].first, "pwd");
    EXPECT_EQ(sent->form[1].second, platform::base64Encode("密码1"));

    // A transport failure (nobody listening) reaches the load failure.
    ServiceRoots::setWebRoot("http://127.0.0.1:1/");
    // Drops the successful load's events so that the next wait sees only the failed connection.
    heard->events.clear();
    user->loadDataFromNetPsw(10086, "密码1");
    ASSERT_TRUE(waitReports(1));
    // A single event: no body arrived, so there is no "json" before the failure.
    ASSERT_EQ(heard->events.size(), 1u);
    EXPECT_EQ(heard->events[0].rfind("fail:", 0), 0u);
    // A transport failure carries an error text, while a reply that cannot be read as an object
    // reports "fail:-", as in the reply table.
    EXPECT_NE(heard->events[0], "fail:-");
}

TEST_F(Profile, OtherUserIsAGetQuery) {
    peers::UserRoutes users(peer);
    // The third value, 4, comes back as bkLevel, which is separate from the level of 200 set next
    // that yields the status name.
    peers::UserRoutes::User shown{"77", 1, 4, "", "小红"};
    shown.level = 200;
    shown.point = 400;
    shown.ownscore = 9;
    shown.fansCount = 3;
    shown.atState = 1;
    users.setUser(shown);
    // With both ids equal this call checks the record but cannot show which id goes into which
    // parameter; the second call does that.
    user->getUserInfoWithSelfIdOtherId("77", "77");
    ASSERT_TRUE(waitReports(1));
    EXPECT_EQ(heard->events, (std::vector<std::string>{"json", "finish:-"}));
    EXPECT_EQ(user->uid, 77);
    EXPECT_EQ(user->screenName, "小红");
    EXPECT_EQ(BKUser::getStatusStringByLevel(user->_level), "财主");
    EXPECT_EQ(user->point, 400);
    EXPECT_EQ(user->score, 9);
    EXPECT_EQ(user->bkLevel, 4);
    EXPECT_EQ(user->fansNumber, 3);
    EXPECT_EQ(user->atState, 1);

    user->getUserInfoWithSelfIdOtherId("10", "77");
    // The events are not cleared in between, so the second answer is report number two.
    ASSERT_TRUE(waitReports(2));
    const auto sent = peer.waitPath(peers::UserRoutes::kUserInfoPath, 10s, 1);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, "GET");
    // The parameters are crossed: uid carries the other user's id and tid the caller's own.
    EXPECT_EQ(sent->query, (peers::Fields{{"uid", "77"}, {"tid", "10"}}));
}

TEST_F(Profile, UpdateIsGb18030MultipartInOrder) {
    user->updateUserInfoPswSetGenderSetNameSetBirthdaySetProvinceSetCity(10086, "pw", 2, "小明", "19900102", "广东",
                                                                         "深圳");
    ASSERT_TRUE(waitReports(1));
    EXPECT_EQ(heard->events, (std::vector<std::string>{"json", "update:-"}));
    auto sent = peer.waitPath(ProfileRoutes::kUpdatePath);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, "POST");
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto& p : sent->parts) parts.emplace_back(p.name, text(p.content));
    // Dereferences the conversion result directly, which is fine only for literals that GB18030
    // can represent, as here.
    const auto gb = [](const char* s) { return *platform::fromUtf8(s, platform::TextEncoding::Gb18030); };
    // Comparing vectors checks the order and number of parts too. The order on the wire is not
    // that of the arguments: gender goes before pwd. Only name, province and city need the charset
    // conversion, and the password is Base64 as in the load.
    EXPECT_EQ(parts, (std::vector<std::pair<std::string, std::string>>{{"uid", "10086"},
                                                                       {"gender", "2"},
                                                                       {"pwd", platform::base64Encode("pw")},
                                                                       {"name", gb("小明")},
                                                                       {"birthday", "19900102"},
                                                                       {"province", gb("广东")},
                                                                       {"city", gb("深圳")}}));
}

// A load started while an update runs cancels the update; the reply is read as a load.
TEST_F(Profile, NewCallCancelsTheRunningOne) {
    // Holds the update's reply back long enough for the load to start while the update is still
    // running.
    peer.injectDelay(ProfileRoutes::kUpdatePath, 5s);
    profiles.setProfile(5, "pw", R"({"id":5,"screen_name":"a"})");
    user->updateUserInfoPswSetGenderSetNameSetBirthdaySetProvinceSetCity(5, "pw", 1, "n", "1", "p", "c");
    // Waits until the server has the update. Otherwise the load could replace a call that had
    // never been sent, which would be a different case.
    ASSERT_TRUE(peer.waitPath(ProfileRoutes::kUpdatePath));
    user->loadDataFromNetPsw(5, "pw");
    ASSERT_TRUE(waitReports(1));
    // The exact list matters: the cancelled update must leave neither "updateFail" nor
    // "update:..." behind.
    EXPECT_EQ(heard->events, (std::vector<std::string>{"json", "finish:-"}));
    EXPECT_EQ(user->screenName, "a");
    peer.clearInjections();
}
