/*
 * Fills a user record from the web service and sends profile changes back, reporting each outcome
 * to a delegate. The public calls build their parameters and hand them to start(), which replaces
 * the request in m_request and notes in m_isUpdateUserInfo which parser the reply needs. When the
 * reply arrives, the delegate first gets the raw text, then parseLoad or parseUpdate reads the
 * envelope and reports the result. Only a successful load writes the user fields; an update leaves
 * them as they were. The record must be owned by a shared_ptr, or no call is made.
 */
#include "core/models/BKUser.h"

#include "core/CoreTexts.h"
#include "core/session/ServiceRoots.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"

#include <map>

namespace {

// A null value becomes an empty string, so a text the server sends as null clears what an earlier
// load had stored.
std::string text(const platform::Value& json, std::string_view key) {
    const platform::Value& v = json.get(key);
    return v.isNull() ? std::string() : v.stringValue();
}

}  // namespace

// Overwrites the whole set of fields below instead of merging, so `json` has to be a full user
// dictionary. parseLoad checks that it is a dictionary before calling.
void BKUser::initWithJsonData(const platform::Value& json) {
    uid = json.get("id").longLongValue();
    loginName = text(json, "login_name");
    screenName = text(json, "screen_name");
    birthday = json.get("birthday").longLongValue();
    gender = json.get("gender").intValue();
    province = text(json, "province");
    city = text(json, "city");
    status = text(json, "status");
    vipExpirationDate = text(json, "expiration_date");
    _level = json.get("level").intValue();
    frogLevel = json.get("frog_level").intValue();
    experienceValue = json.get("experience_value").longLongValue();
    upgradeRequirementsValue = json.get("upgrade_requirements_value").longLongValue();
    point = json.get("point").longLongValue();
    score = json.get("ownscore").longLongValue();
    followNumber = json.get("atCount").longLongValue();
    fansNumber = json.get("fansCount").longLongValue();
    bkLevel = json.get("tlevel").intValue();
    bkScore = json.get("tScore").longLongValue();
    atState = json.get("atState").intValue();
}

void BKUser::start(std::string url, std::string method, platform::Value params, int postDataType, bool update,
                   bool gb18030) {
    // The request takes a shared pointer to this record as its delegate, so a record on the stack
    // or in a unique_ptr cannot make calls. In that case the delegate hears nothing; there is only
    // the log line.
    auto self = weak_from_this().lock();
    if (!self) {
        platform::log("BKUser: a web call needs a shared record; ignored");
        return;
    }
    // The running call is cancelled, so its reply can never be read by this call's parser.
    if (m_request) m_request->disconnect();
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        std::move(url), std::move(method), std::move(params), postDataType, {}, self);
    // Both encodings and the parser flag are set before connect(), so they are in place by the
    // time the call runs and its reply is read.
    if (gb18030) {
        m_request->setCfStringEncoding(platform::TextEncoding::Gb18030);
        m_request->setPRequestStringEncoding(platform::TextEncoding::Gb18030);
    }
    m_isUpdateUserInfo = update;
    m_request->disconnect();
    m_request->connect();
}

void BKUser::loadDataFromNetPsw(int64_t userId, const std::string& psw) {
    start(ServiceRoots::webRoot() + kLoadPath, "POST",
          platform::Value::dictionary({{"uid", platform::Value(std::to_string(userId))},
                                       {"pwd", platform::Value(platform::base64Encode(psw))}}),
          PRequest::kPostDataForm, false, false);
}

// The names cross over: `uid` carries the user being looked up and `tid` the one asking. With
// selfId "7" and otherId "9" the query has uid=9 and tid=7. The reply goes through parseLoad, so
// this record then holds the looked-up user's data.
void BKUser::getUserInfoWithSelfIdOtherId(const std::string& selfId, const std::string& otherId) {
    start(ServiceRoots::webRoot() + kUserInfoPath, "GET",
          platform::Value::dictionary({{"uid", platform::Value(otherId)}, {"tid", platform::Value(selfId)}}),
          PRequest::kPostDataForm, false, false);
}

void BKUser::updateUserInfoPswSetGenderSetNameSetBirthdaySetProvinceSetCity(int64_t userId, const std::string& psw,
                                                                            int genderCode, const std::string& name,
                                                                            const std::string& birthdayText,
                                                                            const std::string& provinceName,
                                                                            const std::string& cityName) {
    start(ServiceRoots::webRoot() + kUpdatePath, "POST",
          platform::Value::dictionary({{"uid", platform::Value(std::to_string(userId))},
                                       {"gender", platform::Value(std::to_string(genderCode))},
                                       {"pwd", platform::Value(platform::base64Encode(psw))},
                                       {"name", platform::Value(name)},
                                       {"birthday", platform::Value(birthdayText)},
                                       {"province", platform::Value(provinceName)},
                                       {"city", platform::Value(cityName)}}),
          PRequest::kPostDataMultipart, true, true);
}

void BKUser::requestDidFailWithError(PRequest& request, const std::string& error) {
    // A request that start() has since replaced no longer matches m_request, so its late callback
    // is dropped and cannot be taken for the current call's.
    if (&request != m_request.get()) return;
    platform::logf("BKUser request failed: {}", error);
    if (auto d = delegate()) d->loadUserDidFailWithError(*this, error);
}

void BKUser::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    if (&request != m_request.get()) return;
    // The delegate may start another call from its callback; this reply keeps its parser.
    const bool update = m_isUpdateUserInfo;
    // Holds a reference until the parser returns, so the record outlives a delegate that releases
    // its last owner inside a callback.
    auto keep = weak_from_this().lock();
    // At this point the fields still hold their old values; they change only in parseLoad.
    if (auto d = delegate()) d->loadUserDidReceiveJsonData(*this, data);
    if (update) {
        parseUpdate(request.takeReply(data));
    } else {
        parseLoad(request.takeReply(data));
    }
}

void BKUser::parseLoad(const ReplyEnvelope& reply) {
    if (!reply.isJson() || !reply.isObject()) {
        std::optional<std::string> error;
        // The error text exists only when the reply is not JSON. Valid JSON that is not an object,
        // such as an array, reports a failure with no text.
        if (!reply.isJson()) error = reply.parseError();
        if (auto d = delegate()) d->loadUserDidFailWithError(*this, error);
        return;
    }
    // Stays unset on success. A refusal by the server also ends in the "finish" callback, with its
    // message set, so the delegate has to test the message to tell the two apart.
    std::optional<std::string> message;
    if (reply.isSuccess()) {
        if (reply.data().isDictionary()) {
            initWithJsonData(reply.data());
        } else {
            message = texts::kServerDataError;
        }
    } else {
        message = reply.msg();
        platform::logf("BKUser load refused: {}", *message);
    }
    if (auto d = delegate()) d->loadUserDidFinishLoadingWithResult(*this, message);
}

void BKUser::parseUpdate(const ReplyEnvelope& reply) {
    if (!reply.isJson() || !reply.isObject()) {
        std::optional<std::string> error;
        if (!reply.isJson()) error = reply.parseError();
        if (auto d = delegate()) d->updateUserInfoDidFailWithError(*this, error);
        return;
    }
    std::optional<std::string> message;
    const std::string code = reply.code();
    // This refusal code is read like a success because its data may carry a `reason` to show the
    // user; other refusals get the fixed kUpdateFailed text.
    if (reply.isSuccess() || code == ReplyEnvelope::kRefusedA40001) {
        const platform::Value& data = reply.data();
        // Success needs `result` to be the string "true". A JSON boolean true fails the isString()
        // test and counts as a refusal, giving the `reason` or, when that is null, kUpdateFailed.
        if (!data.isDictionary()) {
            message = texts::kServerDataError;
        } else if (!(data.get("result").isString() && data.get("result").stringValue() == "true")) {
            const platform::Value& reason = data.get("reason");
            message = reason.isNull() ? std::string(kUpdateFailed) : reason.stringValue();
        }
    } else {
        message = kUpdateFailed;
    }
    if (auto d = delegate()) d->updateUserInfoDidFinishUpdateWithResult(*this, message);
}

// Levels up to 10, zero and negatives included, share one name. Above that only the listed numbers
// have one: 14 gives "VIP5", while 15 falls in a gap and gives an empty string.
std::string BKUser::getStatusStringByLevel(int level) {
    if (level <= 10) return "普通用户";
    static const std::map<int, const char*> kNames = {
        {11, "VIP1"},    {12, "VIP2"},    {13, "VIP3"},    {14, "VIP5"},     {21, "1星主持"}, {22, "2星主持"},
        {23, "3星主持"}, {24, "4星主持"}, {25, "5星主持"}, {26, "超级主持"}, {30, "大亨"},    {31, "超亨"},
        {36, "代理"},    {200, "财主"},   {300, "超管"},   {500, "巡管"},
    };
    const auto it = kNames.find(level);
    return it != kNames.end() ? it->second : "";
}
