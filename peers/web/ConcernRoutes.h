#pragma once
// The follow pages of the loopback web server. "user/Concern.aspx?url=<v>" (with
// "&action=cancel" for an unfollow) takes the random digit out of v (after its 3rd and 12th
// characters), decodes the Base64 to "uid=<acting>&tuid=<target>&pwd=<hp>", takes the digit
// out of hp the same way and checks it against the lower-case MD5 of the acting member's
// password; a valid request changes the follow and is answered {"code":"A00006"}, anything
// else {"code":"A40001"}. "user/concerns.aspx?uidx=&isconcern=" lists the members that uidx
// follows ("1") or that follow uidx (anything else) as [{uid, PhotoUrl, uidx, isConcern,
// nickname}], isConcern telling whether the follow goes both ways; "nickname" is left out
// when the member has none. Either page can be given a scripted body instead.
//
//   peers::ConcernRoutes concerns(peer);
//   concerns.setMember({"10086", "alice", "小明", "img.corvina.cn/u/1.jpg", "secret"});
//   concerns.setFollowing("10086", "10087", true);

#include "peers/base/WebPeer.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace peers {

class ConcernRoutes {
public:
    static constexpr const char* kConcernPath = "/user/Concern.aspx";
    static constexpr const char* kListPath = "/user/concerns.aspx";

    struct Member {
        std::string uidx;
        std::string uid;  // the account name
        std::string nickname;
        std::string photo;  // without the scheme
        std::string password;
    };

    // What one follow query carried.
    struct Decoded {
        int digit = -1;
        std::string base64;  // without the digits, CR LF kept
        std::string uid, tuid, hp;
        std::string digest;  // hp without the digits
    };

    explicit ConcernRoutes(WebPeer& peer);

    void setMember(Member member);
    void setFollowing(const std::string& from, const std::string& to, bool follows);
    bool isFollowing(const std::string& from, const std::string& to) const;
    // How many members `uidx` follows, and how many follow `uidx`.
    size_t followingCount(const std::string& uidx) const;
    size_t followerCount(const std::string& uidx) const;
    // Answers every follow request (or every list request) with `body` (none: back to the
    // members and their follows).
    void setConcernReply(std::optional<std::string> body);
    void setListReply(std::optional<std::string> body);

    // Reads the still-escaped "url" value of a follow query; none when it does not decode
    // (digits that differ or are missing, bad escapes or Base64, missing fields).
    static std::optional<Decoded> decode(std::string_view escaped);
    // The raw (still escaped) value of `key` in a raw query.
    static std::optional<std::string> rawValue(std::string_view rawQuery, std::string_view key);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
