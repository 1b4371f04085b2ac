#pragma once
// The service's web server on loopback: a WebPeer with every route of the session services
// answering as the real service does (JSON envelope {"code", "msg", "data"}, "A00006" for
// success), the configuration files and the pictures. Tests change a reply with route()
// (a later route for the same path replaces the earlier one) or with the setters below.
//
// Point the client at it with ServiceRoots::setWebRoot(peer.baseUrl()) and
// ServiceRoots::setConfigHost(peer.baseUrl()).

#include "peers/base/WebPeer.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace peers {

class ServiceWebPeer : public WebPeer {
public:
    ServiceWebPeer();

    // {"code":..,"msg":..,"data":<dataJson>} ("data" left out when `dataJson` is empty).
    static std::string envelope(std::string_view code, std::string_view msg, std::string_view dataJson = {});
    static std::string success(std::string_view dataJson) { return envelope("A00006", "操作成功", dataJson); }

    // A base configuration document with these login servers and lowest version, naming the gift
    // catalogue and the root its pictures' names follow.
    struct LoginServerEntry {
        std::string ip, port;
    };
    static std::string baseConfigXml(const std::vector<LoginServerEntry>& servers, std::string_view lowestVer = "1.0",
                                     std::string_view itemConfigUrl = "http://config.corvina.cn/bkurl/itemconfig.xml",
                                     std::string_view itemPictureRoot = "http://img.corvina.cn/item/");
    // A word list as GB2312 bytes declaring that encoding (UTF-8 when `gb2312` is false).
    static std::string filterXml(const std::vector<std::string>& words, bool gb2312 = true);

    // What "iphone/appVersion.aspx" answers in "data" ("V1.0.0" by default).
    void setAppVersion(std::string version);
    // The files of "bkurl/baseconfig.xml" and "bkurl/filter/filter.xml".
    void setBaseConfig(std::string xml);
    void setFilterList(std::string bytes);
    // A picture under "images/<name>" (JPEG bytes).
    void setImage(const std::string& name, std::string jpeg);

    static constexpr const char* kClientRecordPath = "/iphone/addIphoneClientRecord.aspx";
    static constexpr const char* kAppVersionPath = "/iphone/appVersion.aspx";
    static constexpr const char* kPushMessagePath = "/message/pushMessage.aspx";
    static constexpr const char* kReportPath = "/iphone/IphoneReport.aspx";
    static constexpr const char* kBaseConfigPath = "/bkurl/baseconfig.xml";
    static constexpr const char* kFilterPath = "/bkurl/filter/filter.xml";

private:
    void installSessionRoutes();
    void installConfigRoutes();

    // Shared with the route handlers, which may still run on the server's threads while this
    // object is being destroyed (the base class stops the server last).
    struct State {
        std::mutex mutex;
        std::string appVersion = "V1.0.0";
        std::string baseConfig;
        std::string filterList;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace peers
