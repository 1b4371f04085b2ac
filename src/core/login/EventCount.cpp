/*
 * Turns app events into one-shot POST requests whose values all travel in the address. Each report
 * method reads what it needs at the moment of the call (device id, user number, store channel,
 * model), formats the address on the site root or the ad host, and passes it to send, which starts
 * the request with no delegate. A type number, where the address has one, tells the events of one
 * page apart. The ad host and store id are the only state kept here, shared behind one mutex.
 */
#include "core/login/EventCount.h"

#include "core/CoreSettingsKeys.h"
#include "core/session/DeviceIdentity.h"
#include "core/session/MacAddress.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UIDeviceHardware.h"
#include "core/session/UserStatus.h"
#include "core/util/Additions.h"
#include "core/web/PRequest.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Device.h"

#include <fmt/format.h>

#include <mutex>

namespace {

// Both texts are read and written under the mutex, and the accessors return copies, so a caller
// never holds a reference that a setter could change.
struct Deployment {
    std::mutex mutex;
    std::string adHost = "http://ad.corvina.cn/";
    std::string appStoreId = "0";
};

Deployment& deployment() {
    static Deployment* d = new Deployment();  // outlives static destruction
    return *d;
}

// The formatting of a missing value.
std::string orNull(const std::optional<std::string>& text) { return text.value_or("(null)"); }

// Without a signed-in user number the reports still go out, with "(null)" as the idx value.
std::string userId() { return orNull(UserStatus::getGlobalUserStatus()->userid()); }

// Decides two things that must agree: which identifier getDeviceUdid hashes, and whether the ad
// report carries an ifa value or an empty one.
bool advertisingSystem() { return platform::ui::Device::currentDevice().systemVersionNumber() >= 6.0; }

}  // namespace

// The plain model name goes to the log and the encoded one to the caller; a model "iPad" would
// come back as "aVBhZA==".
std::string EventCount::series() {
    const std::string model = UIDeviceHardware::seriesString();
    platform::logf("seriesString = {}", model);
    return platform::base64Encode(model);
}

// Only a missing setting falls back to the default channel; an empty stored text is returned as it
// is.
std::string EventCount::storeChannel() {
    const platform::Value stored = platform::UserDefaults::standard().objectForKey(settings::kStoreID);
    if (stored.isNull()) return kDefaultStoreChannel;
    return stored.stringValue();
}

// Nothing is cached: the identifier is fetched and hashed again on each call, so the result
// follows any change of the identifier.
std::string EventCount::getDeviceUdid() {
    return Additions::md5(advertisingSystem() ? DeviceIdentity::advertisingIdentifier()
                                              : DeviceIdentity::persistentIdentifier());
}

std::optional<std::string> EventCount::md5(const std::optional<std::string>& text) { return Additions::md5(text); }

// The address carries device and user values, so it is logged only through maskedAddress. The null
// delegate is what makes the report fire-and-forget.
void EventCount::send(const std::string& url) {
    platform::logf("strUrl = {}", platform::maskedAddress(url));
    auto request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        url, "POST", platform::Value(), PRequest::kPostDataForm, {}, nullptr);
    request->disconnect();
    request->connect();
}

void EventCount::firstEnterToApp() {
    const std::string s = series();
    send(fmt::format("{}/mobile_info_return.aspx?type=1&mac={}&phone=ios&canal={}&series={}", ServiceRoots::siteRoot(),
                     getDeviceUdid(), storeChannel(), s));
}

// The ad host already ends in "/", so the page name follows it directly, while the site-root
// addresses add their own slash. Here mac is the network address itself and not the hashed device
// id, with "(null)" when there is none.
void EventCount::firstEnterToAppForAD() {
    const std::string s = series();
    const std::string ifa = advertisingSystem() ? DeviceIdentity::advertisingIdentifier() : std::string();
    send(fmt::format("{}domobApplication.aspx?mac={}&ifa={}&type=1&appid={}&series={}", adAttributionHost(),
                     orNull(MacAddress::macAddress()), ifa, appStoreId(), s));
}

// Unlike the first launch, a later one is reported without the store channel.
void EventCount::enterToAppWithoutFirst() {
    const std::string s = series();
    send(fmt::format("{}/mobile_info_return.aspx?type=2&mac={}&phone=ios&series={}", ServiceRoots::siteRoot(),
                     getDeviceUdid(), s));
}

// The user number is read from the user status during the call, so the session must be filled
// before this runs.
void EventCount::login() {
    const std::string s = series();
    send(fmt::format("{}/mobile_info_return.aspx?type=4&mac={}&idx={}&phone=ios&canal={}&series={}",
                     ServiceRoots::siteRoot(), getDeviceUdid(), userId(), storeChannel(), s));
}

void EventCount::openRegisterView() {
    const std::string s = series();
    send(fmt::format("{}/mobile_info_return.aspx?type=5&mac={}&phone=ios&canal={}&series={}", ServiceRoots::siteRoot(),
                     getDeviceUdid(), storeChannel(), s));
}

void EventCount::registerSuccess() {
    const std::string s = series();
    send(fmt::format("{}/mobile_info_return.aspx?type=6&mac={}&idx={}&phone=ios&canal={}&series={}",
                     ServiceRoots::siteRoot(), getDeviceUdid(), userId(), storeChannel(), s));
}

void EventCount::enterToRoom() {
    const std::string s = series();
    send(fmt::format("{}/mobile_info_return.aspx?type=7&mac={}&idx={}&phone=ios&series={}", ServiceRoots::siteRoot(),
                     getDeviceUdid(), userId(), s));
}

void EventCount::onlineTime(long seconds) {
    const std::string s = series();
    send(fmt::format("{}/mobile_info_return.aspx?type=8&mac={}&idx={}&phone=ios&time={}&series={}",
                     ServiceRoots::siteRoot(), getDeviceUdid(), userId(), seconds, s));
}

// Both user numbers come from the caller and not from the user status, and the address has neither
// a type nor a device id.
void EventCount::conferItemWithUserIdxToUserIdxItemIdxNum(const std::string& userIdx, const std::string& toUserIdx,
                                                          const std::string& itemIdx, const std::string& num) {
    const std::string s = series();
    send(
        fmt::format("{}/mobile_info_return.aspx?idx={}&touseridx={}&itemidx={}&num={}&idx_sign=ios&touseridx_sign=web"
                    "&series={}",
                    ServiceRoots::siteRoot(), userIdx, toUserIdx, itemIdx, num, s));
}

// Goes out without a login check, so idx may be "(null)"; the report on past topics below returns
// early instead.
void EventCount::liveBKOnlineTimeRoomIdx(long seconds, const std::string& roomIdx) {
    const std::string s = series();
    send(fmt::format("{}/talk_info_return.aspx?type=1&idx={}&time={}&roomidx={}&phone=1&series={}",
                     ServiceRoots::siteRoot(), userId(), seconds, roomIdx, s));
}

void EventCount::historyBKOnlineTimeTalkIdx(long seconds, const std::string& talkIdx) {
    if (!UserStatus::getGlobalUserStatus()->isLogin()) return;
    const std::string s = series();
    send(fmt::format("{}/talk_info_return.aspx?type=2&idx={}&time={}&talkidx={}&phone=1&series={}",
                     ServiceRoots::siteRoot(), userId(), seconds, talkIdx, s));
}

std::string EventCount::adAttributionHost() {
    std::lock_guard lock(deployment().mutex);
    return deployment().adHost;
}

// The slash is added before the lock is taken and keeps the rule that firstEnterToAppForAD relies
// on: "host" becomes "host/", "host/" stays, and an empty text becomes "/".
void EventCount::setAdAttributionHost(std::string host) {
    if (host.empty() || host.back() != '/') host.push_back('/');
    std::lock_guard lock(deployment().mutex);
    deployment().adHost = std::move(host);
}

std::string EventCount::appStoreId() {
    std::lock_guard lock(deployment().mutex);
    return deployment().appStoreId;
}

void EventCount::setAppStoreId(std::string id) {
    std::lock_guard lock(deployment().mutex);
    deployment().appStoreId = std::move(id);
}
