/*
 * Runs the device record, pushed message, report and version services against a local
 * ServiceWebPeer, and checks the version comparison and the log console on their own. The fixture
 * points ServiceRoots at the peer, which is how the services find it without being given an
 * address. The first three services report to a delegate that keeps failures and finishes apart,
 * and a case waits until their sum has grown before it reads them. A finish without text means
 * success, a finish with text carries a refusal or an unusable answer, and a failure stands for a
 * reply that isn't JSON. Within a case the sums keep growing, so each later wait asks for one more
 * than the last.
 */
#include "core/CoreNotifications.h"
#include "core/models/PushMessageList.h"
#include "core/session/AKSDeviceConsole.h"
#include "core/session/ServiceRoots.h"
#include "core/store/ClientRecord.h"
#include "core/web/CheckVersion.h"
#include "core/web/ReportAPI.h"

#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/testing/UiTesting.h"
#include "support/Wait.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;
using peers::ServiceWebPeer;
using peers::WebReply;

namespace {

using testsupport::runUntil;

// The peer is a member, so it is already listening at a known address when SetUp reads it, and it
// still exists when TearDown resets the root. The root is shared by the program; left as it was,
// later tests would call a peer that is gone.
struct WebServices : ::testing::Test {
    ServiceWebPeer peer;
    void SetUp() override { ServiceRoots::setWebRoot(peer.baseUrl()); }
    void TearDown() override { ServiceRoots::reset(); }
};

// An empty optional in finishes means success, so the number of entries has to be checked
// separately from their content. total() is the condition to wait on, as it grows with either
// outcome.
struct RecordHeard : ClientRecordDelegate {
    std::vector<std::optional<std::string>> failures, finishes;
    void updateClientRecordDidFailWithError(ClientRecord&, const std::optional<std::string>& e) override {
        failures.push_back(e);
    }
    void updateClientRecordDidFinishUpdateWithResult(ClientRecord&, const std::optional<std::string>& r) override {
        finishes.push_back(r);
    }
    size_t total() const { return failures.size() + finishes.size(); }
};

struct ListHeard : PushMessageListDelegate {
    std::vector<std::optional<std::string>> failures, finishes;
    std::vector<std::string> json;
    void loadPushMessageListDidFailWithError(PushMessageList&, const std::optional<std::string>& e) override {
        failures.push_back(e);
    }
    // Stored apart and left out of total(), because this callback comes in addition to the finish
    // and doesn't end the load.
    void loadPushMessageListDidReceiveJsonData(PushMessageList&, const std::string& j) override { json.push_back(j); }
    void loadPushMessageListDidFinishLoadingWithResult(PushMessageList&, const std::optional<std::string>& r) override {
        finishes.push_back(r);
    }
    size_t total() const { return failures.size() + finishes.size(); }
};

struct ReportHeard : ReportAPIDelegate {
    std::vector<std::string> failures;
    std::vector<std::optional<std::string>> finishes;
    void doAddReportDataFailWithError(const std::string& e) override { failures.push_back(e); }
    void doAddReportDataFinishWithResult(const std::optional<std::string>& r) override { finishes.push_back(r); }
    size_t total() const { return failures.size() + finishes.size(); }
};

}  // namespace

TEST_F(WebServices, DeviceRecordRepliesTable) {
    struct Case {
        std::string reply;
        std::optional<std::string> finish;
    };
    // Success needs both the success code and a result of "true". A result of "false" and a
    // refusal code end in the same fixed text, so the server's own message (参数错误) is not passed
    // on. A success code without a result gets a text of its own.
    const std::vector<Case> cases = {
        {ServiceWebPeer::success(R"({"result":"true"})"), std::nullopt},
        {ServiceWebPeer::success(R"({"result":"false"})"), "更新手机设备唯一识别号DeviceToken失败"},
        {ServiceWebPeer::envelope("A00006", ""), "服务器返回数据错误"},
        {ServiceWebPeer::envelope("A40001", "参数错误"), "更新手机设备唯一识别号DeviceToken失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        peer.route(ServiceWebPeer::kClientRecordPath, WebReply::json(c.reply));
        // A new listener and loader for each row, so that total() starts at zero and the wait
        // can't be satisfied by the row before.
        auto heard = std::make_shared<RecordHeard>();
        auto loader = ClientRecord::make();
        loader->setDelegate(heard);
        loader->updateClientRecordSetDeviceTokenSetIsReceiveLevel(123, std::string("ABCDEF0123"), true, 5);
        ASSERT_TRUE(runUntil([&] { return heard->total() > 0; }));
        EXPECT_TRUE(heard->failures.empty());
        ASSERT_EQ(heard->finishes.size(), 1u);
        EXPECT_EQ(heard->finishes[0], c.finish);
    }
}

TEST_F(WebServices, DeviceRecordFieldsAndOneFailureForNonJson) {
    auto heard = std::make_shared<RecordHeard>();
    auto loader = ClientRecord::make();
    loader->setDelegate(heard);
    // Started before the update, so the lines written while the request is being built are
    // captured too.
    platform::LogCapture log;
    loader->updateClientRecordSetDeviceTokenSetIsReceiveLevel(123, std::string("ABCDEF0123"), false, 12);
    ASSERT_TRUE(runUntil([&] { return heard->total() > 0; }));
    EXPECT_FALSE(log.contains("ABCDEF0123"));  // the push token never stands in a log line
    EXPECT_TRUE(log.contains("DeviceToken = ******"));
    EXPECT_EQ(heard->finishes, std::vector<std::optional<std::string>>{std::nullopt});
    auto got = peer.waitPath(ServiceWebPeer::kClientRecordPath);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->parts.size(), 4u);
    const char* names[] = {"UID", "DeviceToken", "is_receive", "level"};
    // Numbers and flags travel as text: false is sent as "0" and the level 12 as "12". The order
    // of the parts is checked as well, because names and values are compared by index.
    const char* values[] = {"123", "ABCDEF0123", "0", "12"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(got->parts[i].name, names[i]);
        EXPECT_EQ(got->parts[i].content, values[i]);
    }

    // Without a token only the user number goes out.
    loader->updateClientRecordSetDeviceTokenSetIsReceiveLevel(124, std::nullopt, true, 1);
    // The listener already holds the first finish, so the second update is over when the total
    // passes 1.
    ASSERT_TRUE(runUntil([&] { return heard->total() > 1; }));
    got = peer.waitPath(ServiceWebPeer::kClientRecordPath, 5s, 1);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->parts.size(), 1u);

    peer.route(ServiceWebPeer::kClientRecordPath, WebReply::text("<html>500</html>", "text/html"));
    auto heard2 = std::make_shared<RecordHeard>();
    // A new listener, so the exact counts below concern this reply alone.
    loader->setDelegate(heard2);
    loader->updateClientRecordSetDeviceTokenSetIsReceiveLevel(1, std::string("AA"), true, 1);
    // Waiting for the connection to close as well leaves time for a second callback to show up.
    // Stopping at the first failure could miss it, and the check for exactly one would prove
    // little.
    ASSERT_TRUE(runUntil([&] { return heard2->total() > 0 && !loader->request()->isConnected(); }));
    EXPECT_EQ(heard2->failures.size(), 1u);
    EXPECT_TRUE(heard2->finishes.empty());
}

TEST_F(WebServices, PushedMessageList) {
    auto heard = std::make_shared<ListHeard>();
    auto loader = PushMessageList::make();
    loader->setDelegate(heard);
    loader->loadDataFromNet(10086);
    ASSERT_TRUE(runUntil([&] { return heard->total() > 0; }));
    EXPECT_EQ(heard->finishes, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_EQ(heard->json.size(), 1u);
    auto got = peer.waitPath(ServiceWebPeer::kPushMessagePath);
    ASSERT_TRUE(got);
    // The caller gives the user number only; the type is added by the loader.
    EXPECT_EQ(got->rawQuery, "uid=10086&type=2");
    EXPECT_EQ(loader->totalNumber(), 2);
    ASSERT_EQ(loader->messageList().size(), 2u);
    // The second record, so that the check also covers going past the first entry of the results.
    const PushMessage& m = loader->messageList()[1];
    EXPECT_EQ(m.title(), "活动");
    EXPECT_EQ(m.roomID(), 86001);
    EXPECT_EQ(m.uid(), 10001);
    EXPECT_EQ(m.messageid(), 502);

    // A refusal finishes with its message and keeps the list.
    peer.route(ServiceWebPeer::kPushMessagePath, WebReply::json(ServiceWebPeer::envelope("A40000", "没有消息")));
    loader->loadDataFromNet(10086);
    ASSERT_TRUE(runUntil([&] { return heard->total() > 1; }));
    // Here the server's message reaches the delegate unchanged, unlike in the device record, which
    // puts its own text in its place.
    EXPECT_EQ(heard->finishes.back(), "没有消息");
    EXPECT_EQ(loader->messageList().size(), 2u);

    // Two empty records; records with numbers given as texts.
    peer.route(ServiceWebPeer::kPushMessagePath,
               WebReply::json(
                   ServiceWebPeer::success(R"({"totalNumber":2,"results":[{},{"uid":"12","mid":"7","type":"3"}]})")));
    loader->loadDataFromNet(1);
    ASSERT_TRUE(runUntil([&] { return heard->total() > 2; }));
    EXPECT_EQ(heard->finishes.back(), std::nullopt);
    ASSERT_EQ(loader->messageList().size(), 2u);
    // A missing text field reads as absent and not as an empty string, so callers can tell the two
    // apart.
    EXPECT_EQ(loader->messageList()[0].title(), std::nullopt);
    // The reply holds "12", "7" and "3" as strings, and they must be read as the numbers 12, 7 and
    // 3.
    EXPECT_EQ(loader->messageList()[1].uid(), 12);
    EXPECT_EQ(loader->messageList()[1].messageid(), 7);
    EXPECT_EQ(loader->messageList()[1].messageType(), 3);
    EXPECT_EQ(loader->messageList()[1].content(), std::nullopt);

    peer.route(ServiceWebPeer::kPushMessagePath, WebReply::text("not json"));
    loader->loadDataFromNet(1);
    ASSERT_TRUE(runUntil([&] { return heard->total() > 3 && !loader->request()->isConnected(); }));
    EXPECT_EQ(heard->failures.size(), 1u);
    // Still the three finishes from before: the first list, the refusal and the second list. The
    // reply that isn't JSON adds a failure and no finish.
    EXPECT_EQ(heard->finishes.size(), 3u);
}

TEST_F(WebServices, UserReportSendsEveryFieldInGb18030) {
    auto heard = std::make_shared<ReportHeard>();
    auto api = ReportAPI::make();
    api->setDelegate(heard);
    auto data = std::make_shared<ReportData>();
    data->setUserId("1001");
    data->setUserName("小明");
    // no e-mail: the later fields are still sent
    data->setReportUserId("2002");
    data->setReportUserName("坏人");
    data->setReportType("1");
    data->setReportContent("发广告");
    api->addReportData(data);
    ASSERT_TRUE(runUntil([&] { return heard->total() > 0; }));
    EXPECT_EQ(heard->finishes, std::vector<std::optional<std::string>>{std::nullopt});
    auto got = peer.waitPath(ServiceWebPeer::kReportPath);
    ASSERT_TRUE(got);
    const char* names[] = {"user_id",          "user_name",   "user_email",    "report_user_id",
                           "report_user_name", "report_type", "report_content"};
    ASSERT_EQ(got->parts.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(got->parts[i].name, names[i]);
    // The e-mail was not set, yet its part is sent with empty content. Seven parts therefore go
    // out in a fixed order, and the indexes used here hold for incomplete reports too.
    EXPECT_EQ(got->parts[2].content, "");
    // The peer keeps the raw bytes of a part, so the expected text has to be converted before the
    // comparison.
    EXPECT_EQ(got->parts[6].content, *utf8ToGb18030("发广告"));
    EXPECT_EQ(got->parts[1].content, *utf8ToGb18030("小明"));

    // A null report must not start a request. The count of 3 at the end proves it: one request for
    // each of the three calls with data and none for this one.
    api->addReportData(nullptr);  // nothing happens
    peer.route(ServiceWebPeer::kReportPath, WebReply::json(ServiceWebPeer::envelope("A40001", "失败")));
    api->addReportData(data);
    ASSERT_TRUE(runUntil([&] { return heard->total() > 1; }));
    // The server answered 失败, but the delegate gets the service's own wording.
    EXPECT_EQ(heard->finishes.back(), "举报失败");

    peer.route(ServiceWebPeer::kReportPath, WebReply::text("<html/>", "text/html"));
    api->addReportData(data);
    ASSERT_TRUE(runUntil([&] { return heard->total() > 2 && !api->request()->isConnected(); }));
    EXPECT_EQ(heard->failures, std::vector<std::string>{"parserJsonData objectWithString error..."});
    EXPECT_EQ(heard->finishes.size(), 2u);
    EXPECT_EQ(peer.requestCount(ServiceWebPeer::kReportPath), 3u);
}

TEST_F(WebServices, VersionCheckOffersNewerVersionAndOpensStore) {
    // A bundle of our own whose running version is 1.9.
    const auto bundle = paths::temporary() / "bundle";
    ASSERT_TRUE(paths::ensureFolder(bundle));
    ASSERT_TRUE(writeFileAtomically(bundle / "Info.plist",
                                    Value::dictionary({{"CFBundleShortVersionString", "1.9"}}).toPlist()));
    ::setenv("CORVINA_BUNDLE", bundle.c_str(), 1);
    // The store number becomes part of the address opened later: 777 gives the ending "01777_0".
    UserDefaults::standard().setObjectForKey(Value("777"), "StoreID");

    struct Case {
        std::string data;
        bool alert;
    };
    // An alert needs a capital V and a number above the running 1.9. V1.9 is equal and v1.8.5 is
    // older; 1.10 is newer but has no V, so it stays silent as well. The row that alerts has to
    // come last: its alert stays on screen for the checks after the loop and would be mistaken for
    // the alert of a following row.
    const std::vector<Case> cases = {
        {"\"V1.9\"", false}, {"\"v1.8.5\"", false}, {"\"1.10\"", false}, {"\"V1.10\"", true}};
    auto& app = ui::Application::sharedApplication();
    const size_t opened = app.openedURLs().size();  // earlier tests of the program may have opened some
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        peer.setAppVersion(Value::fromJson(c.data)->string());
        // The number of requests so far is also the index of the next one. Waiting for that index
        // makes sure that this pass's request is seen and not one from an earlier row.
        const size_t before = peer.requestCount(ServiceWebPeer::kAppVersionPath);
        CheckVersion::checkVersion();
        ASSERT_TRUE(peer.waitPath(ServiceWebPeer::kAppVersionPath, 10s, before));
        const auto alertShown = [] { return ui::UiTesting::topAlert() != nullptr; };
        // No alert: the loop runs a short while to see that none comes.
        const bool shown = c.alert ? runUntil(alertShown) : RunLoop::main().runUntil(alertShown, 300ms);
        EXPECT_EQ(shown, c.alert);
    }
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "更新提示");
    EXPECT_EQ(alert->message(), "有新的版本V1.10，是否要立即升级？");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "下次再说");
    // Button 0 postpones the update, button 1 opens the store address.
    ASSERT_TRUE(alert->tapButtonAtIndex(1));
    ASSERT_EQ(app.openedURLs().size(), opened + 1);
    EXPECT_EQ(app.openedURLs().back(), peer.baseUrl() + "01777_0");
    // Nothing here opens it: one alert says so, with the address.
    const auto told = ui::UiTesting::findByClass("AlertView");
    // Exactly one: the update alert has gone with the tap, and the message about the address has
    // taken its place.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::AlertView>(told[0])->message(),
              "没有可以打开这个地址的浏览器：" + peer.baseUrl() + "01777_0");
    // Closes the last alert so that later tests don't find it on screen.
    ASSERT_TRUE(ui::UiTesting::tapAlertButton(0));
    ::unsetenv("CORVINA_BUNDLE");
}

// Each run of digits counts as one number, so 1.9 is below 1.10 although '9' sorts after '1' as
// text. If one version is the start of the other, the longer one is greater: 1.2.1 is above 1.2.
TEST(VersionCompare, DigitRunsCompareAsNumbers) {
    EXPECT_EQ(CheckVersion::compareNumerically("1.9", "1.10"), -1);
    EXPECT_EQ(CheckVersion::compareNumerically("1.2", "1.2"), 0);
    EXPECT_EQ(CheckVersion::compareNumerically("1.2.1", "1.2"), 1);
    EXPECT_EQ(CheckVersion::compareNumerically("2.0", "10.0"), -1);
}

TEST(Console, LinesFromAnyThreadAndSlides) {
    // Starts one full width to the left of the origin: x is -320 and the width 320. Showing slides
    // it to 0 and hiding brings it back to -320.
    auto console = AKSDeviceConsole::make(ui::Rect{-320, 0, 320, 568});
    ASSERT_TRUE(console->textView());
    EXPECT_EQ(console->textView()->text(), "------------------logInfo------------------\n");
    // Log lines may be posted from any thread. The join shows that the post has returned, but the
    // text is awaited with the loop running, because the view may take it up later.
    std::thread poster([] {
        NotificationCenter::defaultCenter().post(notification::kShowLog, std::any(),
                                                 Value::dictionary({{"logString", "上传完成"}}));
    });
    poster.join();
    ASSERT_TRUE(runUntil([&] { return console->textView()->text().find("上传完成") != std::string::npos; }));
    const std::string& text = console->textView()->text();
    EXPECT_NE(text.find("    上传完成\n"), std::string::npos);
    // The selection sits behind the last character, so it has moved along with the new line.
    EXPECT_EQ(console->selectedLocation(), text.size());
    EXPECT_FALSE(console->textView()->isEditable());

    console->showConsole();
    // The slide is animated, so the position has to be awaited and can't be read right after the
    // call.
    ASSERT_TRUE(runUntil([&] { return console->frame().origin.x == 0; }));
    console->showConsole();  // already shown: stays
    EXPECT_EQ(console->frame().origin.x, 0);
    console->hideWithAnimation();
    ASSERT_TRUE(runUntil([&] { return console->frame().origin.x == -320; }));
}
