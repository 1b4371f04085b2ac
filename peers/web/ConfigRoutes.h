#pragma once
// The configuration files of the loopback web server beyond the base configuration and the
// word list: the gift catalogue "bkurl/itemconfig.xml" (GB2312 bytes) and the special
// emoticons "ClientConfigCorvina/facespecialconfig.xml". Install on any WebPeer; the files
// can be changed while it serves. Also builds the documents, for tests and benchmarks.
//
//   peers::ConfigRoutes files(peer);
//   files.setItemConfig(peers::ConfigRoutes::itemConfigXml({{"1", "鲜花", "1", "1"}}, "7"));
//   ServiceRoots::setPictureHost(peer.baseUrl());

#include "peers/base/WebPeer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace peers {

class ConfigRoutes {
public:
    static constexpr const char* kItemConfigPath = "/bkurl/itemconfig.xml";
    static constexpr const char* kFaceSpecialPath = "/ClientConfigCorvina/facespecialconfig.xml";

    struct ItemEntry {
        std::string index;
        std::string itemname;
        std::string type;
        std::string sort;
        std::string itemvalue = "100";
        std::string platid = "1";
    };
    struct HeadEntry {
        std::string giftType;
        std::string giftName;
    };
    struct FaceEntry {
        std::string fp, fn, hk;
    };
    struct FaceSpecialEntry {
        std::string pic, hk, cn, ntype;
    };

    // A catalogue document declaring GB2312 and encoded so (UTF-8 when `gb2312` is false).
    static std::string itemConfigXml(const std::vector<ItemEntry>& items, std::string_view newVer = "1",
                                     const std::vector<HeadEntry>& heads = {{"1", "热门"}, {"2", "豪华"}},
                                     bool gb2312 = true);
    static std::string faceConfigXml(const std::vector<FaceEntry>& faces);
    static std::string faceSpecialConfigXml(const std::vector<FaceSpecialEntry>& faces, std::string_view newVer = "1");

    explicit ConfigRoutes(WebPeer& peer);

    void setItemConfig(std::string bytes);
    void setFaceSpecialConfig(std::string xml);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
