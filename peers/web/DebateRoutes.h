#pragma once
// The debate topic services of the loopback web server: the topic list of a tab
// (v2/Room/getTalkRoomList.aspx, "page" or "tpage"), the topic search by title words or room
// number (v2/Room/searchGtRoom.aspx, "keywords" in GB 18030; nothing found is refused with
// "未获取到信息") and the ad list
// (v2/Room/getTalkAd.aspx) and the debate hall's tab list (v2/room/getTalkRadioTab.aspx),
// answering topic objects in the service's envelope. Install on
// any WebPeer; the data can be changed while it serves.
//
//   peers::DebateRoutes debates(peer);
//   debates.setTopics({{.room = {.roomid = 10026}, .gttitle = "辩题", .state = 2}});

#include "peers/base/WebPeer.h"
#include "peers/web/RoomListRoutes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace peers {

class DebateRoutes {
public:
    struct TopicEntry {
        // The room, under "Room", with its master.
        RoomListRoutes::RoomEntry room;
        int64_t masterid = 0;
        // The topic, beside it.
        std::string gttitle;
        std::string id;
        std::string icon;
        int64_t mainuidx = 0;
        int32_t state = 0;
        int64_t playNum = 0;
        std::string videoUrl;
        std::string voiceUrl;
        std::string coverState;
    };
    // A tab of the debate hall.
    struct TabEntry {
        std::string name;
        std::string typeId;
    };
    struct AdEntry {
        TopicEntry topic;
        std::string message;
        std::string imgurl;
        int32_t pos = 0;
    };

    static constexpr const char* kTopicListPath = "/v2/Room/getTalkRoomList.aspx";
    static constexpr const char* kSearchPath = "/v2/Room/searchGtRoom.aspx";
    static constexpr const char* kAdPath = "/v2/Room/getTalkAd.aspx";
    static constexpr const char* kTabListPath = "/v2/room/getTalkRadioTab.aspx";
    // The refusal's "msg" of a search that finds no topic.
    static constexpr const char* kNothingFound = "未获取到信息";
    // Topics per page of the list.
    static constexpr int kPageSize = 10;

    explicit DebateRoutes(WebPeer& peer);

    void setTopics(std::vector<TopicEntry> topics);
    void setAds(std::vector<AdEntry> ads);
    void setTabs(std::vector<TabEntry> tabs);
    // Topics per page of the list (kPageSize until set).
    void setPageSize(int pageSize);

    // One topic object; one ad object (a topic object with "message", "imgurl" and "Pos").
    static std::string topicJson(const TopicEntry& topic);
    static std::string adJson(const AdEntry& ad);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
