#pragma once
// The WeChat client: registration, whether WeChat is installed, sending a message to a
// chat or the moments timeline, and WeChat's requests and replies, which come back as an
// address the application passes to handleOpenURL. Main thread only.
//
// Scripted answers (ServiceScript, service "wechat"): flag "installed"; key "sendReq" holds
// {"accepted": bool, "errCode": n} (the reply delivered at the next handleOpenURL); key
// "request" holds {"kind": "getMessage" | "showMessage" | "launch", "title",
// "description", "extInfo", "thumbLength"} delivered at handleOpenURL as a request.
// Without a script WeChat is not installed and nothing is sent.

#include <memory>
#include <optional>
#include <string>

namespace platform::services {

struct WXMediaMessage {
    std::string title;
    std::string description;
    std::string thumbData;   // picture bytes, may be empty
    std::string webpageUrl;  // the shared page
    std::string extInfo;
};

struct SendMessageToWXReq {
    static constexpr int WXSceneSession = 0;
    static constexpr int WXSceneTimeline = 1;
    bool bText = false;
    std::string text;
    WXMediaMessage message;
    int scene = WXSceneSession;
};

struct BaseReq {
    enum class Kind { GetMessage, ShowMessage, Launch };
    Kind kind = Kind::Launch;
    WXMediaMessage message;
    size_t thumbLength = 0;
};

struct BaseResp {
    int errCode = 0;  // 0 success
    std::string errStr;
};

class WXApiDelegate {
public:
    virtual ~WXApiDelegate() = default;
    virtual void onReq(const BaseReq& /*req*/) {}
    virtual void onResp(const BaseResp& /*resp*/) {}
};

class WXApi {
public:
    static bool registerApp(const std::string& appId);
    static bool isWXAppInstalled();
    // True when WeChat took the request; its reply arrives later through handleOpenURL.
    static bool sendReq(const SendMessageToWXReq& req);
    // Hands WeChat's reply or request to `delegate` at once; false for another address.
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<WXApiDelegate>& delegate);
    // Tests: back to a fresh process.
    static void reset();
};

}  // namespace platform::services
