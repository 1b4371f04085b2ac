/*
 * Keeps a table of members and a set of directed follows, which two web pages and the setters work
 * on. A follow request passes through rawValue and decode, then a password check, before the set
 * changes; the list page only reads. The route handlers hold the state by shared_ptr, so it lives
 * on in them after the ConcernRoutes is gone. One non-recursive mutex guards it, so a handler must
 * not call the public methods that lock, which would take it a second time.
 */
#include "peers/web/ConcernRoutes.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PercentEscape.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace peers {

struct ConcernRoutes::State {
    mutable std::mutex mutex;
    // Keyed by Member::uidx. The "uid" of a follow query is looked up here as well, so it has to
    // carry that number and not the account name.
    std::map<std::string, Member> members;
    // Holds ids rather than members, so a follow may name someone the table lacks.
    std::set<std::pair<std::string, std::string>> follows;  // (from, to)
    std::optional<std::string> concernReply;
    std::optional<std::string> listReply;
};

namespace {

// `text` without the characters at 0-based positions 3 and 13, which must be the same digit.
std::optional<std::pair<std::string, int>> takeDigits(const std::string& text) {
    // Position 13 has to exist, so 14 characters is the shortest text accepted.
    if (text.size() < 14) return std::nullopt;
    const char d = text[3];
    if (d < '0' || d > '8' || text[13] != d) return std::nullopt;
    // "abc5defghijkl5mn" gives "abc" + "defghijkl" + "mn" and the digit 5. A 9 in both places is
    // refused above, as the range ends at 8.
    return std::make_pair(text.substr(0, 3) + text.substr(4, 9) + text.substr(14), d - '0');
}

// Makes absent and empty the same, so decode can refuse both with one test.
std::string field(std::string_view plain, std::string_view key) {
    return ConcernRoutes::rawValue(plain, key).value_or("");
}

// The value goes in unescaped, so it must hold no quotes or backslashes.
std::string code(const char* value) { return std::string(R"({"code":")") + value + "\"}"; }

}  // namespace

std::optional<std::string> ConcernRoutes::rawValue(std::string_view rawQuery, std::string_view key) {
    size_t start = 0;
    // With <= an empty query still gets one pass; after the last pair start is size + 1, which
    // ends the loop.
    while (start <= rawQuery.size()) {
        size_t end = rawQuery.find('&', start);
        if (end == std::string_view::npos) end = rawQuery.size();
        const std::string_view pair = rawQuery.substr(start, end - start);
        const size_t eq = pair.find('=');
        // Splits at the first '=' only: "a=1&url=x=y" gives "x=y" for "url". The first match wins,
        // and a key without '=' is passed over.
        if (eq != std::string_view::npos && pair.substr(0, eq) == key) return std::string(pair.substr(eq + 1));
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<ConcernRoutes::Decoded> ConcernRoutes::decode(std::string_view escaped) {
    // '+' belongs to the Base64 alphabet here: it stays '+'.
    const auto value = platform::percentUnescape(escaped);
    if (!value) return std::nullopt;
    const auto outer = takeDigits(*value);
    if (!outer) return std::nullopt;
    Decoded decoded;
    decoded.digit = outer->second;
    decoded.base64 = outer->first;
    const auto plain = platform::base64Decode(decoded.base64);
    if (!plain) return std::nullopt;
    decoded.uid = field(*plain, "uid");
    decoded.tuid = field(*plain, "tuid");
    decoded.hp = field(*plain, "pwd");
    // The digits are taken out twice, around the Base64 and inside "pwd", and both layers must
    // have used the same digit.
    const auto inner = takeDigits(decoded.hp);
    if (!inner || inner->second != decoded.digit || decoded.uid.empty() || decoded.tuid.empty()) return std::nullopt;
    decoded.digest = inner->first;
    return decoded;
}

ConcernRoutes::ConcernRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kConcernPath, [state = m_state](const WebRequest& r) {
        std::lock_guard lock(state->mutex);
        if (state->concernReply) return WebReply::json(*state->concernReply);
        const auto url = rawValue(r.rawQuery, "url");
        const auto decoded = url ? decode(*url) : std::nullopt;
        if (!decoded) return WebReply::json(code("A40001"));
        const auto member = state->members.find(decoded->uid);
        // The member test comes first because the password is read through the iterator. The
        // digest is compared as text, so upper-case hex fails. Acting on oneself is refused, for a
        // cancel too.
        if (member == state->members.end() || platform::md5LowerHex(member->second.password) != decoded->digest ||
            decoded->uid == decoded->tuid)
            return WebReply::json(code("A40001"));
        const std::pair<std::string, std::string> follow{decoded->uid, decoded->tuid};
        // Only the exact "cancel" removes; any other action, or none, follows. Repeating a follow
        // or cancelling an absent one changes nothing and still succeeds. The target need not be a
        // known member.
        if (r.queryValue("action") == "cancel")
            state->follows.erase(follow);
        else
            state->follows.insert(follow);
        return WebReply::json(code("A00006"));
    });
    peer.route(kListPath, [state = m_state](const WebRequest& r) {
        std::lock_guard lock(state->mutex);
        if (state->listReply) return WebReply::json(*state->listReply);
        const std::string uidx = r.queryValue("uidx").value_or("");
        const bool followsList = r.queryValue("isconcern") == "1";
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartArray();
        // Walks the follows in text order of (from, to), so "10" is listed before "9".
        for (const auto& [from, to] : state->follows) {
            if ((followsList ? from : to) != uidx) continue;
            const std::string& other = followsList ? to : from;
            const auto it = state->members.find(other);
            // An id without a member is still listed, with the id as both uid and uidx and no
            // nickname.
            const Member member = it == state->members.end() ? Member{other, other, "", "", ""} : it->second;
            // With follows 1 to 2, 2 to 1 and 1 to 3, the list of those 1 follows has "1" for
            // member 2 and "0" for member 3.
            const bool both = state->follows.count({to, from}) != 0;
            w.StartObject();
            w.Key("uid");
            w.String(member.uid.c_str());
            w.Key("PhotoUrl");
            w.String(member.photo.c_str());
            w.Key("uidx");
            w.String(member.uidx.c_str());
            w.Key("isConcern");
            w.String(both ? "1" : "0");
            if (!member.nickname.empty()) {
                w.Key("nickname");
                w.String(member.nickname.c_str());
            }
            w.EndObject();
        }
        w.EndArray();
        return WebReply::json(buffer.GetString());
    });
}

// Replaces a member with the same uidx; the follows are left as they are.
void ConcernRoutes::setMember(Member member) {
    std::lock_guard lock(m_state->mutex);
    const std::string uidx = member.uidx;
    m_state->members[uidx] = std::move(member);
}

// Makes none of the follow page's checks: unknown ids and a follow of oneself are stored too.
void ConcernRoutes::setFollowing(const std::string& from, const std::string& to, bool follows) {
    std::lock_guard lock(m_state->mutex);
    if (follows)
        m_state->follows.insert({from, to});
    else
        m_state->follows.erase({from, to});
}

bool ConcernRoutes::isFollowing(const std::string& from, const std::string& to) const {
    std::lock_guard lock(m_state->mutex);
    return m_state->follows.count({from, to}) != 0;
}

// Counts follows, not members, so ids missing from the table are included.
size_t ConcernRoutes::followingCount(const std::string& uidx) const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<size_t>(std::count_if(m_state->follows.begin(), m_state->follows.end(),
                                             [&](const auto& follow) { return follow.first == uidx; }));
}

size_t ConcernRoutes::followerCount(const std::string& uidx) const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<size_t>(std::count_if(m_state->follows.begin(), m_state->follows.end(),
                                             [&](const auto& follow) { return follow.second == uidx; }));
}

void ConcernRoutes::setConcernReply(std::optional<std::string> body) {
    std::lock_guard lock(m_state->mutex);
    m_state->concernReply = std::move(body);
}

void ConcernRoutes::setListReply(std::optional<std::string> body) {
    std::lock_guard lock(m_state->mutex);
    m_state->listReply = std::move(body);
}

}  // namespace peers
