/*
 * Answers the session and configuration requests of a test client, partly from fixed texts and
 * partly from settings. The constructor fills in a default configuration and word list and then
 * installs the routes. Handlers that need a setting share the state with the setters and read it
 * under its mutex, so a changed setting shows from the next request on. The other handlers only
 * check their parameters and keep nothing. The static builders make the JSON envelope and the XML
 * documents, and can be used without a server.
 */
#include "peers/web/ServiceWebPeer.h"

#include "peers/web/WebJson.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Value.h"

namespace peers {

// The defaults are written without the lock because no handler that reads them is installed yet;
// keep the route installation after them.
ServiceWebPeer::ServiceWebPeer() {
    m_state->baseConfig = baseConfigXml({{"127.0.0.1", "9100"}, {"127.0.0.1", "9101"}});
    m_state->filterList = filterXml({"法轮", "代开发票", "私服", "六合彩"});
    installSessionRoutes();
    installConfigRoutes();
}

// The code and message are quoted here, but dataJson goes in as it is and must already be valid
// JSON. A plain string has to pass through jsonString first, as the version answer does.
std::string ServiceWebPeer::envelope(std::string_view code, std::string_view msg, std::string_view dataJson) {
    std::string out = "{\"code\":" + jsonString(code) + ",\"msg\":" + jsonString(msg);
    if (!dataJson.empty()) out += ",\"data\":" + std::string(dataJson);
    out += "}";
    return out;
}

void ServiceWebPeer::installSessionRoutes() {
    // Device record: needs the user number; answers "true" once a token came with it.
    route(kClientRecordPath, [](const WebRequest& r) {
        const auto uid = r.fieldValue("UID");
        if (!uid || uid->empty()) return WebReply::json(envelope("A40001", "参数错误"));
        // Only the presence of the field counts, and the token itself is not kept. Without one the
        // request still succeeds, with "false" as its result.
        const bool stored = r.fieldValue("DeviceToken").has_value();
        return WebReply::json(success(stored ? R"({"result":"true"})" : R"({"result":"false"})"));
    });
    route(kAppVersionPath, [state = m_state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        return WebReply::json(success(jsonString(state->appVersion)));
    });
    // Pushed messages of type 2 for a user.
    route(kPushMessagePath, [](const WebRequest& r) {
        const auto uid = r.queryValue("uid");
        // A missing "type" is an empty optional, which differs from "2", so it is refused like any
        // other type.
        if (!uid || uid->empty() || r.queryValue("type") != std::optional<std::string>("2"))
            return WebReply::json(envelope("A40000", "参数错误"));
        // Every user gets the same two messages. The first gives "uid" and "mid" as numbers and
        // the second as strings, so a client has to read both forms.
        const std::string data =
            R"({"totalNumber":2,"results":[)"
            R"({"title":"系统通知","content":"欢迎来到直播间","time":"2014-03-04 10:20:30","type":1,)"
            R"("iconurl":"","roomid":0,"nickname":"客服","uid":10000,"mid":501},)"
            R"({"title":"活动","content":"周末送礼双倍积分","time":"2014-03-05 09:00:00","type":2,)"
            R"("iconurl":"http://img.corvina.cn/act.png","roomid":86001,"nickname":"活动中心","uid":"10001","mid":"502"}]})";
        return WebReply::json(success(data));
    });
    // User report: the texts arrive in GB 18030; a report needs both user ids.
    route(kReportPath, [](const WebRequest& r) {
        const auto user = r.fieldValue("user_id");
        const auto reported = r.fieldValue("report_user_id");
        const auto content = r.fieldValue("report_content");
        // The text is decoded only to see that it is valid GB 18030; a missing or undecodable one
        // refuses the report.
        const bool readable = content && platform::gb18030ToUtf8(*content).has_value();
        if (!user || user->empty() || !reported || reported->empty() || !readable)
            return WebReply::json(envelope("A40001", "举报信息不完整"));
        return WebReply::json(success(R"({"result":"true"})"));
    });
}

void ServiceWebPeer::installConfigRoutes() {
    route(kBaseConfigPath, [state = m_state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        return WebReply::text(state->baseConfig, "text/xml; charset=utf-8");
    });
    route(kFilterPath, [state = m_state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        // No charset is given here, because the list may be GB2312 or UTF-8; the XML declaration
        // in the bytes names the encoding.
        return WebReply::text(state->filterList, "text/xml");
    });
}

void ServiceWebPeer::setAppVersion(std::string version) {
    std::lock_guard lock(m_state->mutex);
    m_state->appVersion = std::move(version);
}

void ServiceWebPeer::setBaseConfig(std::string xml) {
    std::lock_guard lock(m_state->mutex);
    m_state->baseConfig = std::move(xml);
}

void ServiceWebPeer::setFilterList(std::string bytes) {
    std::lock_guard lock(m_state->mutex);
    m_state->filterList = std::move(bytes);
}

// The picture lives in the route's reply and not in the shared state, so no lock is taken here.
void ServiceWebPeer::setImage(const std::string& name, std::string jpeg) {
    route("/images/" + name, WebReply::text(std::move(jpeg), "image/jpeg"));
}

// The arguments are put into the XML without escaping, so they must already be valid element text:
// an "&" in a URL has to come as "&amp;". An empty server list leaves an empty LoginServerList
// element.
std::string ServiceWebPeer::baseConfigXml(const std::vector<LoginServerEntry>& servers, std::string_view lowestVer,
                                          std::string_view itemConfigUrl, std::string_view itemPictureRoot) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BaseConfig>\n";
    xml += "  <UpdateURL>http://mobile.corvina.cn/download/</UpdateURL>\n";
    xml += "  <RoomListURL>http://mobile.corvina.cn/RoomList/</RoomListURL>\n";
    xml += "  <RegistURL>http://mobile.corvina.cn/user/regist.aspx</RegistURL>\n";
    xml += "  <ItemConfigURL>" + std::string(itemConfigUrl) + "</ItemConfigURL>\n";
    xml += "  <ItemPicRootURL>" + std::string(itemPictureRoot) + "</ItemPicRootURL>\n";
    xml += "  <LoginServerList>\n";
    for (const auto& s : servers) xml += "    <Server><IP>" + s.ip + "</IP><Port>" + s.port + "</Port></Server>\n";
    xml += "  </LoginServerList>\n";
    xml += "  <TestLoginServerList><Server><IP>127.0.0.1</IP><PORT>9200</PORT></Server></TestLoginServerList>\n";
    xml += "  <HostYu>dx.corvina.cn</HostYu>\n  <Dianxin>电信</Dianxin>\n  <WangTong>网通</WangTong>\n";
    xml += "  <ItemXMLVer>20140301</ItemXMLVer>\n  <LatestVer>1.2.0</LatestVer>\n";
    xml += "  <LowestVer>" + std::string(lowestVer) + "</LowestVer>\n";
    xml += "  <GuestLoginURL>http://mobile.corvina.cn/guest_info.aspx</GuestLoginURL>\n";
    xml += "  <RechargeType>1</RechargeType>\n</BaseConfig>\n";
    return xml;
}

// The words also go in unescaped. The document is built in UTF-8 and converted as a whole at the
// end: the markup is ASCII and keeps its bytes, while a Chinese character goes from three bytes to
// two.
std::string ServiceWebPeer::filterXml(const std::vector<std::string>& words, bool gb2312) {
    std::string xml =
        std::string("<?xml version=\"1.0\" encoding=\"") + (gb2312 ? "GB2312" : "UTF-8") + "\"?>\n<filter>\n";
    for (const auto& w : words) xml += "  <string>" + w + "</string>\n";
    xml += "</filter>\n";
    if (!gb2312) return xml;
    if (auto bytes = platform::utf8ToGb2312(xml)) return *bytes;
    return xml;
}

}  // namespace peers
