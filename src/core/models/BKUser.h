#pragma once
// The profile of one user account as the web service keeps it. The same record is the row
// type of the local store (returned by value with only its columns filled), the target the
// profile JSON object is read into, and the client of three web calls on that record. A
// record that makes web calls is owned by a shared_ptr, since it is its request's delegate:
//
//   auto user = std::make_shared<BKUser>();
//   user->setDelegate(self);
//   user->getUserInfoWithSelfIdOtherId(myId, myId);
//
// A new call cancels the record's running request first, and each reply is read by the
// parser of the call that sent it. A record that goes away silences its request. Main
// thread only.

#include "core/models/BKUserDelegate.h"
#include "core/web/PRequest.h"
#include "core/web/PRequestDeletegate.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct BKUser : public PRequestDeletegate, public std::enable_shared_from_this<BKUser> {
    static constexpr const char* kLoadPath = "user/userInfo.aspx";
    static constexpr const char* kUserInfoPath = "user/getUserInfo_v22.aspx";
    static constexpr const char* kUpdatePath = "user/updateInfo.aspx";
    static constexpr const char* kUpdateFailed = "更新用户信息失败";

    BKUser() = default;
    // Reads every profile field of `json` (see initWithJsonData).
    explicit BKUser(const platform::Value& json) { initWithJsonData(json); }
    BKUser(const BKUser&) = default;
    BKUser& operator=(const BKUser&) = default;

    int64_t uid = 0;                       // "id"
    std::string loginName;                 // "login_name"
    std::string screenName;                // "screen_name"
    std::string password;                  // set by the caller, never read from a reply
    int64_t birthday = 0;                  // "birthday", yyyyMMdd
    int32_t gender = 0;                    // "gender"
    std::string province;                  // "province"
    std::string city;                      // "city"
    std::string status;                    // "status"
    std::string vipExpirationDate;         // "expiration_date"
    int32_t _level = 0;                    // "level"; above 10 is VIP
    int32_t frogLevel = 0;                 // "frog_level"
    int64_t experienceValue = 0;           // "experience_value"
    int64_t upgradeRequirementsValue = 0;  // "upgrade_requirements_value"
    int64_t point = 0;                     // "point": coins
    int64_t score = 0;                     // "ownscore": points
    int64_t followNumber = 0;              // "atCount"
    int64_t fansNumber = 0;                // "fansCount"
    int32_t bkLevel = 0;                   // "tlevel": debate level
    int64_t bkScore = 0;                   // "tScore": debate score
    int32_t atState = 0;                   // "atState": 0 not followed, 1 followed, else both ways

    void set_level(int32_t level) { _level = level; }

    // Reads every JSON field of the profile object into the record: numbers from a number or
    // a numeric text, texts as they are; a missing key leaves 0 or empty. `password`,
    // `request` and `delegate` stay.
    void initWithJsonData(const platform::Value& json);

    // The signed-in user's own profile: form POST of "uid" and "pwd" (Base64 of `psw`).
    void loadDataFromNetPsw(int64_t userId, const std::string& psw);
    // The profile of `otherId` as `selfId` sees it: GET with "uid" = otherId, "tid" = selfId.
    void getUserInfoWithSelfIdOtherId(const std::string& selfId, const std::string& otherId);
    // Multipart POST in GB 18030 of "uid", "gender", "pwd", "name", "birthday", "province", "city".
    void updateUserInfoPswSetGenderSetNameSetBirthdaySetProvinceSetCity(int64_t userId, const std::string& psw,
                                                                        int gender, const std::string& name,
                                                                        const std::string& birthdayText,
                                                                        const std::string& provinceName,
                                                                        const std::string& cityName);

    // The level's display name: "普通用户" up to 10, the listed names, else "".
    static std::string getStatusStringByLevel(int level);

    std::shared_ptr<BKUserDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<BKUserDelegate>& d) { m_delegate = d; }
    const std::shared_ptr<PRequest>& request() const { return m_request; }
    // The request in flight is the update call.
    bool isUpdateUserInfo() const { return m_isUpdateUserInfo; }

    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

private:
    void start(std::string url, std::string method, platform::Value params, int postDataType, bool update,
               bool gb18030);
    void parseLoad(const ReplyEnvelope& reply);
    void parseUpdate(const ReplyEnvelope& reply);

    std::shared_ptr<PRequest> m_request;
    std::weak_ptr<BKUserDelegate> m_delegate;
    bool m_isUpdateUserInfo = false;
};
