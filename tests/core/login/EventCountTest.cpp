// Device model name, device id and statistics reports against the web peer.
#include "core/login/EventCount.h"
#include "core/session/DeviceIdentity.h"
#include "core/session/MacAddress.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UIDeviceHardware.h"
#include "core/session/UserStatus.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Device.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using peers::UserRoutes;

// The simulator's two machine names, x86_64 and i386, are expected to give the same text as the
// model set here. A machine name outside the table comes back unchanged, and an empty one stays
// empty.
TEST(UIDeviceHardware, ModelNames) {
    struct Case {
        std::string machine, name;
    };
    platform::ui::Device::currentDevice().setModel("iPhone Simulator");
    const std::vector<Case> cases = {
        {"iPhone7,1", "iPhone 6 Plus"},  {"iPhone7,2", "iPhone 6"},    {"iPhone3,3", "iPhone 4"},
        {"iPhone6,2", "iPhone 5S"},      {"iPod5,1", "iPod Touch 5G"}, {"iPad2,7", "iPad Mini"},
        {"iPad4,5", "iPad Mini Retina"}, {"iPad4,9", "iPad Mini 3"},   {"iPad5,4", "iPad Air 2"},
        {"iPad2,4", "iPad2,4"},  // not in the table: unchanged
        {"x86_64", "iPhone Simulator"},  {"i386", "iPhone Simulator"}, {"", ""},
    };
    for (const Case& c : cases) {
        platform::ui::Device::currentDevice().setMachine(c.machine);
        // platform() gives the raw machine name, so a wrong series name below can be put down to
        // the table and not to the override.
        EXPECT_EQ(UIDeviceHardware::platform(), c.machine);
        EXPECT_EQ(UIDeviceHardware::seriesString(), c.name) << c.machine;
    }
    // The device object is shared by the whole process. Without this reset the last machine and
    // model would carry over into later tests.
    platform::ui::Device::currentDevice().reset();
}

// The system version picks which identifier is hashed: 6.0 takes the advertising one, 5.1.1 the
// persistent one. The two are set to different texts so that the digest shows which was used.
TEST(DeviceIdentity, DeviceIdIsTheMd5OfTheIdentifierTheSystemGives) {
    DeviceIdentity::setAdvertisingIdentifier("AAAA-1111");
    DeviceIdentity::setPersistentIdentifier("PPPP-2222");
    auto& device = platform::ui::Device::currentDevice();
    device.setSystemVersion("6.0");
    EXPECT_EQ(EventCount::getDeviceUdid(), platform::md5UpperHex("AAAA-1111"));
    device.setSystemVersion("5.1.1");
    EXPECT_EQ(EventCount::getDeviceUdid(), platform::md5UpperHex("PPPP-2222"));
    device.reset();
    // No input gives no digest, rather than the digest of an empty string.
    EXPECT_EQ(EventCount::md5(std::nullopt), std::nullopt);
}

TEST(DeviceIdentity, WithoutOneSetAnIdentifierIsMadeOnceAndKeptByAWorker) {
    std::mutex mutex;
    std::vector<std::thread::id> writers;
    // The hook runs on whichever thread writes the file, hence the mutex around the list.
    // Returning true lets the write go on, which the wait for the file below depends on.
    platform::setBeforeRenameHookForTesting([&](const std::filesystem::path&) {
        std::lock_guard lock(mutex);
        writers.push_back(std::this_thread::get_id());
        return true;
    });
    DeviceIdentity::setAdvertisingIdentifier(std::nullopt);
    const std::string made = DeviceIdentity::advertisingIdentifier();
    EXPECT_EQ(made.size(), 36u);
    // Asked again at once, while its file may not be written yet: the same one.
    DeviceIdentity::setAdvertisingIdentifier(std::nullopt);
    EXPECT_EQ(DeviceIdentity::advertisingIdentifier(), made);
    const auto file = platform::paths::library() / "AdvertisingIdentifier";
    // The file holds the bare identifier with nothing added, so the whole content can be compared.
    // Waiting here also ensures that the hook has seen the write before it is removed.
    EXPECT_TRUE(testsupport::runUntil([&] { return platform::readFile(file) == made; }));
    // The hook refers to this test's local variables, so it has to go before they do.
    platform::setBeforeRenameHookForTesting(nullptr);
    {
        std::lock_guard lock(mutex);
        // Two calls asked for the identifier, yet there was one write: the second call was
        // answered from memory. The write also came from a thread other than the caller's.
        ASSERT_EQ(writers.size(), 1u);
        EXPECT_NE(writers.front(), std::this_thread::get_id());
    }
    // From the file once the program has forgotten it.
    DeviceIdentity::setAdvertisingIdentifier(std::nullopt);
    EXPECT_EQ(DeviceIdentity::advertisingIdentifier(), made);
    DeviceIdentity::setAdvertisingIdentifier(std::nullopt);
}

// Three states are told apart: a set address, an override of nullopt meaning that there is no
// address, and reset(), which drops the override and asks the system.
TEST(MacAddress, InjectedOrFromTheSystem) {
    MacAddress::setOverride("0A:1B:2C:3D:4E:5F");
    EXPECT_EQ(MacAddress::macAddress(), "0A:1B:2C:3D:4E:5F");
    MacAddress::setOverride(std::nullopt);
    EXPECT_EQ(MacAddress::macAddress(), std::nullopt);
    MacAddress::reset();
    // Whatever the machine has: six upper-case hexadecimal pairs, or nothing.
    if (const auto mac = MacAddress::macAddress()) {
        // Six pairs of two digits and five colons make 17 characters.
        ASSERT_EQ(mac->size(), 17u);
        for (size_t i = 0; i < mac->size(); ++i) {
            const char c = (*mac)[i];
            // The colons stand at indexes 2, 5, 8, 11 and 14, which are those with remainder 2
            // when divided by 3.
            if (i % 3 == 2)
                EXPECT_EQ(c, ':');
            else
                EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << *mac;
        }
    }
}

namespace {

// Points the reports at a loopback web peer and fixes the values that go into them. A test calls
// an EventCount function, then reads back what the peer received through query().
struct Reports : ::testing::Test {
    peers::ServiceWebPeer web;
    UserRoutes routes{web};
    std::shared_ptr<UserStatus> status = UserStatus::getGlobalUserStatus();
    std::string udid, series;

    void SetUp() override {
        ServiceRoots::setSiteRoot(web.baseUrl());
        EventCount::setAdAttributionHost(web.baseUrl());
        EventCount::setAppStoreId("888");
        DeviceIdentity::setAdvertisingIdentifier("AAAA-1111");
        MacAddress::setOverride("0A:1B:2C:3D:4E:5F");
        platform::ui::Device::currentDevice().setMachine("iPhone7,2");
        // A stored StoreID replaces the default canal of 90509, so one left by an earlier test
        // would change the expected queries.
        platform::UserDefaults::standard().removeObjectForKey("StoreID");
        status->setUserid("123");
        status->setIsLogin(true);
        // Matches the reports only while the system version selects the advertising identifier; a
        // version such as 5.1.1 would hash the persistent one.
        udid = platform::md5UpperHex("AAAA-1111");
        // "iPhone 6" is the series name for iPhone7,2 and encodes to aVBob25lIDY=. The closing =
        // is expected unescaped in the raw query.
        series = platform::base64Encode(std::string("iPhone 6"));
    }
    // The user, the identifier and StoreID are not restored here; SetUp assigns or removes them
    // again before each test of this fixture.
    void TearDown() override {
        ServiceRoots::reset();
        MacAddress::reset();
        platform::ui::Device::currentDevice().reset();
    }
    // The raw query of the `nth` request for `path`.
    std::string query(const char* path, size_t nth = 0) {
        // Requests are counted from 0 separately for each path. If none arrives in time the result
        // is "(none)", which fails the comparison with a readable text.
        const auto r = web.waitPath(path, peers::kDefaultWait, nth);
        return r ? r->method + " " + r->rawQuery : "(none)";
    }
};

}  // namespace

TEST_F(Reports, AddressesCarryTheirValuesAsFormatted) {
    struct Case {
        std::function<void()> send;
        const char* path;
        std::string query;
    };
    // The order of the rows matters. The openRegisterView row stores StoreID 77, so
    // registerSuccess after it expects canal=77 while the rows before it that send a canal expect
    // 90509.
    const std::vector<Case> cases = {
        {EventCount::firstEnterToApp, UserRoutes::kMobileInfoPath,
         "type=1&mac=" + udid + "&phone=ios&canal=90509&series=" + series},
        {EventCount::enterToAppWithoutFirst, UserRoutes::kMobileInfoPath,
         "type=2&mac=" + udid + "&phone=ios&series=" + series},
        {EventCount::login, UserRoutes::kMobileInfoPath,
         "type=4&mac=" + udid + "&idx=123&phone=ios&canal=90509&series=" + series},
        {[] {
             platform::UserDefaults::standard().setObjectForKey(platform::Value("77"), "StoreID");
             EventCount::openRegisterView();
         },
         UserRoutes::kMobileInfoPath, "type=5&mac=" + udid + "&phone=ios&canal=77&series=" + series},
        {EventCount::registerSuccess, UserRoutes::kMobileInfoPath,
         "type=6&mac=" + udid + "&idx=123&phone=ios&canal=77&series=" + series},
        {EventCount::enterToRoom, UserRoutes::kMobileInfoPath,
         "type=7&mac=" + udid + "&idx=123&phone=ios&series=" + series},
        {[] { EventCount::onlineTime(3600); }, UserRoutes::kMobileInfoPath,
         "type=8&mac=" + udid + "&idx=123&phone=ios&time=3600&series=" + series},
        {[] { EventCount::conferItemWithUserIdxToUserIdxItemIdxNum("1", "2", "502", "9"); },
         UserRoutes::kMobileInfoPath,
         "idx=1&touseridx=2&itemidx=502&num=9&idx_sign=ios&touseridx_sign=web&series=" + series},
        {[] { EventCount::liveBKOnlineTimeRoomIdx(60, "86001"); }, UserRoutes::kTalkInfoPath,
         "type=1&idx=123&time=60&roomidx=86001&phone=1&series=" + series},
        {[] { EventCount::historyBKOnlineTimeTalkIdx(61, "42"); }, UserRoutes::kTalkInfoPath,
         "type=2&idx=123&time=61&talkidx=42&phone=1&series=" + series},
        {EventCount::firstEnterToAppForAD, UserRoutes::kAdPath,
         "mac=0A:1B:2C:3D:4E:5F&ifa=AAAA-1111&type=1&appid=888&series=" + series},
    };
    // Each path needs its own running index. The eight mobile rows take 0 to 7, so the first talk
    // row is still request 0 of its path.
    size_t mobile = 0, talk = 0;
    platform::LogCapture log;
    for (const Case& c : cases) {
        c.send();
        const size_t nth = c.path == UserRoutes::kMobileInfoPath ? mobile++
                           : c.path == UserRoutes::kTalkInfoPath ? talk++
                                                                 : 0;
        // Waiting for each request before the next is sent keeps the arrival order equal to the
        // table order, on which the index relies.
        EXPECT_EQ(query(c.path, nth), "POST " + c.query);
    }
    // The device's identifiers reach the service, never the log: its request lines mask them.
    EXPECT_TRUE(log.contains("mac=******&idx=123")) << testing::PrintToString(log.lines());
    for (const std::string& id : {udid, std::string("0A:1B:2C:3D:4E:5F"), std::string("AAAA-1111")})
        EXPECT_FALSE(log.contains(id)) << id << "\n" << testing::PrintToString(log.lines());
}

// The signed-out call uses time 61 and the signed-in one 62, so the time in the first request to
// arrive tells which call produced it.
TEST_F(Reports, PastDebateTimeIsSentOnlyWhileSignedIn) {
    status->setIsLogin(false);
    EventCount::historyBKOnlineTimeTalkIdx(61, "42");
    status->setIsLogin(true);
    EventCount::historyBKOnlineTimeTalkIdx(62, "43");
    EXPECT_NE(query(UserRoutes::kTalkInfoPath).find("time=62"), std::string::npos);
    // Counted after the second report has arrived, so there is no need to wait a fixed time to
    // show that the first was not sent.
    EXPECT_EQ(web.requestCount(UserRoutes::kTalkInfoPath), 1u);
}

// A missing address is sent as the literal text (null). On system 5.0 ifa is empty although SetUp
// has set an advertising identifier, and the persistent one is not sent in its place.
TEST_F(Reports, MissingMacIsSentAsNull) {
    MacAddress::setOverride(std::nullopt);
    platform::ui::Device::currentDevice().setSystemVersion("5.0");
    EventCount::firstEnterToAppForAD();
    EXPECT_EQ(query(UserRoutes::kAdPath), "POST mac=(null)&ifa=&type=1&appid=888&series=" + series);
}
