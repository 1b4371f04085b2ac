/*
 * Plays WeChat's side of sharing from scripted answers, logging each register, send and open-URL
 * call to ServiceScript first, even one then refused. registerApp stores the app id that both
 * sendReq and handleOpenURL need. An accepted send parks its reply in the shared state, and a
 * later handleOpenURL with the app's own scheme passes it to the delegate, unless a scripted
 * request takes that call.
 */
#include "platform/services/WXApi.h"

#include "platform/foundation/Value.h"
#include "platform/services/ServiceScript.h"

namespace platform::services {

namespace {
struct WeChatState {
    std::string appId;
    // Set by an accepted sendReq, which replaces a reply still waiting, and emptied by the
    // handleOpenURL that delivers it.
    std::optional<BaseResp> pendingReply;
};
WeChatState& state() {
    // Never deleted, so the state stays usable while other statics are torn down at exit.
    static auto* s = new WeChatState();
    return *s;
}
}  // namespace

bool WXApi::registerApp(const std::string& appId) {
    ServiceScript::shared().record("wechat", "registerApp", Value::dictionary({{"appId", Value(appId)}}));
    state().appId = appId;
    return !appId.empty();
}

bool WXApi::isWXAppInstalled() { return ServiceScript::shared().flag("wechat", "installed", false); }

bool WXApi::sendReq(const SendMessageToWXReq& req) {
    auto& script = ServiceScript::shared();
    script.record("wechat", "sendReq",
                  Value::dictionary({{"bText", Value(req.bText)},
                                     {"text", Value(req.text)},
                                     {"title", Value(req.message.title)},
                                     {"description", Value(req.message.description)},
                                     {"thumbLength", Value(static_cast<int64_t>(req.message.thumbData.size()))},
                                     {"webpageUrl", Value(req.message.webpageUrl)},
                                     {"scene", Value(req.scene)}}));
    // Checked before the script is asked, so a refused send leaves the scripted answer and an
    // earlier pending reply alone.
    if (!isWXAppInstalled() || state().appId.empty()) return false;
    const auto answer = script.take("wechat", "sendReq");
    if (!answer || !(*answer)["accepted"].boolValue()) return false;
    state().pendingReply = BaseResp{(*answer)["errCode"].intValue(), (*answer)["errStr"].stringValue()};
    return true;
}

bool WXApi::handleOpenURL(const std::string& url, const std::shared_ptr<WXApiDelegate>& delegate) {
    auto& script = ServiceScript::shared();
    script.record("wechat", "handleOpenURL", Value::dictionary({{"url", Value(url)}}));
    if (state().appId.empty() || url.rfind(state().appId + "://", 0) != 0) return false;
    // A request wins over a pending reply, which then waits for the next matching address.
    if (auto request = script.take("wechat", "request")) {
        BaseReq req;
        const std::string kind = (*request)["kind"].stringValue();
        req.kind = kind == "getMessage"    ? BaseReq::Kind::GetMessage
                   : kind == "showMessage" ? BaseReq::Kind::ShowMessage
                                           : BaseReq::Kind::Launch;
        req.message.title = (*request)["title"].stringValue();
        req.message.description = (*request)["description"].stringValue();
        req.message.extInfo = (*request)["extInfo"].stringValue();
        // Clamped before the cast, since -1 would otherwise become a huge size_t.
        req.thumbLength = static_cast<size_t>(std::max<int64_t>(0, (*request)["thumbLength"].longLongValue()));
        if (delegate) delegate->onReq(req);
        return true;
    }
    auto reply = std::move(state().pendingReply);
    // A moved-from optional still holds a value, so it must be reset. Doing so before onResp lets
    // the delegate send again without losing the new reply.
    state().pendingReply.reset();
    if (reply && delegate) delegate->onResp(*reply);
    return true;
}

void WXApi::reset() { state() = WeChatState(); }

}  // namespace platform::services
