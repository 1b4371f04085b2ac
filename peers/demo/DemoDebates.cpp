// The debate hall of the demo's web server: one tab with a debate that is over (its recorded
// posts and its comments served as the past-debate services serve them), held in the review
// room while the service answers that it is in review.
#include "peers/demo/DemoService.h"

#include <fmt/format.h>

namespace peers::demo {

void DemoService::listDebates() {
    m_debates.setTabs({{"热门辩论", "1"}});
    DebateRoutes::TopicEntry over;
    const int64_t roomid = m_reviewMode->load() ? kReviewDebateRoomID : kDebateRoomID;
    const auto [server, serverPort] = roomServer(roomid);
    over.room = {roomid, "午夜电台", roomCover(kDebateRoomID), server, server, serverPort, 500, 26, 1};
    over.gttitle = kDebateTitle;
    over.id = kDebateTopicID;
    over.mainuidx = 20005;
    over.state = -1;
    over.playNum = 128;
    over.icon = pictureUrl("debate-cover.png");
    m_debates.setTopics({over});
    // The hall's ad strip shows the same debate.
    m_debates.setAds({{over, fmt::format("热门辩论：{}", kDebateTitle), pictureUrl("debate-ad.png"), 1}});
    m_history.setPlayTimes(128);
    m_history.setVoices(pastDebateRecords(""));
    m_history.setComments({{20006, "小明", "这场辩论很精彩", "", "2026-05-01 21:00:00", 0, 3, ""},
                           {20005, kPartnerName, "下次还来", "", "2026-05-01 20:59:00", 0, 5, ""}});
}

// The past debate's recorded posts: two texts, then a voice post when its sound is served.
std::vector<HistoryRoutes::VoiceRecord> DemoService::pastDebateRecords(const std::string& voiceUrl) const {
    HistoryRoutes::VoiceRecord first;
    first.useridx = 20005;
    first.type = 2;
    first.username = kPartnerName;
    first.txt = kDebatePost;
    first.date = "2026-05-01 20:01:00";
    HistoryRoutes::VoiceRecord second = first;
    second.useridx = 20006;
    second.username = "小明";
    second.txt = "晚上才安静，想得最清楚";
    second.date = "2026-05-01 20:02:00";
    if (voiceUrl.empty()) return {first, second};
    HistoryRoutes::VoiceRecord voice = second;
    voice.type = 1;
    voice.username = kVoicePoster;
    voice.txt = "";
    voice.voiceurl = voiceUrl;
    voice.seconds = DemoSounds::kVoiceSeconds;
    voice.date = "2026-05-01 20:03:00";
    return {first, second, voice};
}

}  // namespace peers::demo
