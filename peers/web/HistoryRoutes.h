#pragma once
// The past-debate services of the loopback web server: the play count
// (v2/Room/playtimes.aspx, "update" and "get", checking the "sign"), the cover's ad pictures
// (v2/Room/getTalkImg.aspx, "img1" to "img5"), the recorded voice posts of a topic
// (v2/Room/getVoice_new.aspx, pages of 20 or everything without "pageindex", names and texts
// as Base64 of GB 18030) and, as the video server, the history index files
// "video/history_video_mobile/<topic>.xml"; and the comments of past debates
// (user/TalkComment.aspx: "list" by page, 20 a page, the newest first, the first page when
// none is named; "add" as a form checked for its field order and its "sign"). Install on any WebPeer; the data can be
// changed while it serves.
//
//   peers::HistoryRoutes history(peer);
//   history.setVoices({{.useridx = 12, .type = 1, .voiceurl = peer.url("files/1.mp3"), .seconds = 5}});

#include "peers/base/WebPeer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace peers {

class HistoryRoutes {
public:
    static constexpr const char* kPlayTimesPath = "/v2/Room/playtimes.aspx";
    static constexpr const char* kTalkImgPath = "/v2/Room/getTalkImg.aspx";
    static constexpr const char* kVoicePath = "/v2/Room/getVoice_new.aspx";
    static constexpr const char* kIndexPrefix = "/video/history_video_mobile/";
    static constexpr const char* kSalt = "4726xqzvtr";
    static constexpr int kPageSize = 20;

    // One recorded post; type 1 voice, 2 text, 3 photo, 1000 deleted.
    struct VoiceRecord {
        int64_t useridx = 0;
        int type = 1;
        std::string username = {};
        std::string txt = {};
        std::string voiceurl = {};
        std::optional<std::string> date = {};  // left out when absent
        int seconds = 0;
        int cash = 0;
        int parent = 0;
        int width = 0;
        int height = 0;
        int sidx = 0;  // 0: the position in the list, from 1
    };

    explicit HistoryRoutes(WebPeer& peer);

    // The upper-case MD5 of the upper-case MD5 of `topicId` followed by the salt.
    static std::string playCountSign(const std::string& topicId);

    // The play count: what "update" answers as "code" (counting only for "A40006") and the
    // count "get" starts from.
    void setUpdateCode(std::string code);
    void setPlayTimes(int64_t playtimes);
    int64_t playTimes() const;
    // Requests whose sign did not match (answered "A40002").
    int badSigns() const;

    // The five picture addresses ("" for an empty key, nullopt to leave the key out).
    void setAdPictures(std::array<std::optional<std::string>, 5> pictures);

    // The posts of every topic; "totalNumber" is their count unless given.
    void setVoices(std::vector<VoiceRecord> records, std::optional<int64_t> totalNumber = std::nullopt);

    // The index file of a topic (404 for a topic without one).
    void setIndexFile(const std::string& topicId, std::string xml);

    static constexpr const char* kCommentPath = "/user/TalkComment.aspx";
    // The add form's fields, in the order the service expects them.
    static const std::vector<std::string>& addFields();
    struct Comment {
        int64_t useridx = 0;
        std::string username = {};
        std::string text = {};      // sent as Base64 of UTF-8 in "voicetext"
        std::string voiceurl = {};  // empty for a text comment
        std::string date = {};
        int seconds = 0;
        int level = 0;
        std::string faceurl = {};
    };
    // The comments, the newest first.
    void setComments(std::vector<Comment> comments);
    std::vector<Comment> comments() const;
    // Lets the list of page `page` answer after `delay`.
    void setCommentPageDelay(int page, Timeout delay);
    // Answers every add with `body` and `status` instead of checking and storing it.
    void setAddReply(std::optional<std::string> body, int status = 200);
    // Adds refused for their field order or their sign.
    int badAdds() const;

    // One post's JSON object.
    static std::string recordJson(const VoiceRecord& record, size_t position);

private:
    void installComments(WebPeer& peer);
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
