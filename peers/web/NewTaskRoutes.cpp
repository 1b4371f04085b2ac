/*
 * Answers the reward and level-up requests of a new user, and can hold either answer back until it
 * is released. A level-up is unscrambled, compared with the account in the shared state and
 * recorded before any hold. One mutex guards the state and one condition variable serves both
 * directions: handlers announce that they wait, and releases wake them. Destruction ends every
 * hold for good.
 */
#include "peers/web/NewTaskRoutes.h"

#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PercentEscape.h"

#include <condition_variable>
#include <mutex>

namespace peers {

struct NewTaskRoutes::State {
    mutable std::mutex mutex;
    std::condition_variable cv;
    std::string uid, password;
    std::string awardBody = R"({"flag":1,"userid":"","password":""})";
    int awardStatus = 200;
    std::optional<std::string> completionBody;
    int completionStatus = 200;
    bool holdAward = false, holdCompletion = false, closing = false;
    int heldAwards = 0, heldCompletions = 0;
    std::vector<Completion> completions;

    // Waits while `hold` is set; the lock is held on return.
    void waitWhile(std::unique_lock<std::mutex>& lock, const bool& hold, int& held) {
        // The count goes up before the wake-up, so waitHeld() sees this request. When nothing is
        // held the wait returns without giving up the lock, and the brief count is not seen from
        // outside.
        ++held;
        cv.notify_all();
        // The flag comes by reference because it is read again at each wake-up; a copy would never
        // see the release.
        cv.wait(lock, [&] { return !hold || closing; });
        --held;
    }
};

namespace {

// The digit at positions 3 and 13 of `text` (equal digits) taken out.
std::optional<std::pair<std::string, char>> unscramble(const std::string& text) {
    // Fourteen characters are needed for position 13 to exist. "abc7defghijkl7mn" gives
    // "abcdefghijklmn" and the digit '7'.
    if (text.size() < 14) return std::nullopt;
    const char d = text[3];
    if (d < '0' || d > '9' || text[13] != d) return std::nullopt;
    return std::pair{text.substr(0, 3) + text.substr(4, 9) + text.substr(14), d};
}

// The raw value of `name` in a query, unescaped without turning '+' into a blank.
std::string rawValue(const std::string& rawQuery, const std::string& name) {
    // Base64 uses '+', so reading it as a blank would spoil the value. The first parameter of that
    // name counts; a missing one gives an empty string.
    size_t at = 0;
    while (at <= rawQuery.size()) {
        const size_t end = std::min(rawQuery.find('&', at), rawQuery.size());
        const std::string pair = rawQuery.substr(at, end - at);
        if (pair.rfind(name + "=", 0) == 0) {
            return platform::percentUnescape(pair.substr(name.size() + 1)).value_or(std::string());
        }
        at = end + 1;
    }
    return {};
}

}  // namespace

// Each early return keeps what was read so far and leaves `decoded` false, so a caller can see how
// far a bad request got.
NewTaskRoutes::Completion NewTaskRoutes::decode(const std::string& url) {
    Completion c;
    c.url = url;
    const auto outer = unscramble(url);
    if (!outer) return c;
    c.digit = outer->second;
    const auto query = platform::base64Decode(outer->first);
    if (!query) return c;
    c.query = *query;
    const size_t amp = c.query.find("&pwd=");
    if (c.query.rfind("uid=", 0) != 0 || amp == std::string::npos) return c;
    // 4 and 5 are the lengths of "uid=" and "&pwd=". In "uid=12&pwd=..." the '&' is at 6, so the
    // id is the 2 characters from 4.
    c.uid = c.query.substr(4, amp - 4);
    const auto inner = unscramble(c.query.substr(amp + 5));
    if (!inner || inner->second != c.digit) return c;
    c.pwdHash = inner->first;
    c.decoded = true;
    return c;
}

NewTaskRoutes::NewTaskRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kAwardPath, [state = m_state](const WebRequest&) {
        std::unique_lock lock(state->mutex);
        // The body is read after the hold, so a reply set meanwhile is the one sent.
        state->waitWhile(lock, state->holdAward, state->heldAwards);
        return WebReply::json(state->awardBody, state->awardStatus);
    });
    peer.route(kCompleteMissionPath, [state = m_state](const WebRequest& r) {
        Completion c = decode(rawValue(r.rawQuery, "url"));
        std::unique_lock lock(state->mutex);
        // The account is compared before the hold: a setUser() during it does not alter this
        // result, while a fixed reply set during it is used.
        c.passwordMatches = c.decoded && c.uid == state->uid && c.pwdHash == platform::md5LowerHex(state->password);
        // Recorded before waiting, so completions() already shows a request that is still held.
        state->completions.push_back(c);
        state->waitWhile(lock, state->holdCompletion, state->heldCompletions);
        if (state->completionBody) return WebReply::json(*state->completionBody, state->completionStatus);
        return WebReply::json(c.passwordMatches ? ServiceWebPeer::envelope("A00006", "操作成功")
                                                : ServiceWebPeer::envelope("A40001", "参数错误"));
    });
}

NewTaskRoutes::~NewTaskRoutes() {
    std::lock_guard lock(m_state->mutex);
    // Never cleared again, so later requests pass without waiting. Handlers own the state too and
    // can finish after this object is gone.
    m_state->closing = true;
    m_state->cv.notify_all();
}

void NewTaskRoutes::setUser(std::string uid, std::string password) {
    std::lock_guard lock(m_state->mutex);
    m_state->uid = std::move(uid);
    m_state->password = std::move(password);
}

void NewTaskRoutes::setAwardReply(std::string body, int status) {
    std::lock_guard lock(m_state->mutex);
    m_state->awardBody = std::move(body);
    m_state->awardStatus = status;
}

void NewTaskRoutes::setCompletionReply(std::optional<std::string> body, int status) {
    std::lock_guard lock(m_state->mutex);
    m_state->completionBody = std::move(body);
    m_state->completionStatus = status;
}

void NewTaskRoutes::holdAward(bool hold) {
    std::lock_guard lock(m_state->mutex);
    m_state->holdAward = hold;
    m_state->cv.notify_all();
}

void NewTaskRoutes::holdCompletion(bool hold) {
    std::lock_guard lock(m_state->mutex);
    m_state->holdCompletion = hold;
    m_state->cv.notify_all();
}

int NewTaskRoutes::heldAwards() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->heldAwards;
}

int NewTaskRoutes::heldCompletions() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->heldCompletions;
}

bool NewTaskRoutes::waitHeld(int awards, int completions, Timeout timeout) const {
    std::unique_lock lock(m_state->mutex);
    // Both counts must match exactly at the same moment; more waiting requests than asked for do
    // not satisfy it.
    return m_state->cv.wait_for(
        lock, timeout, [&] { return m_state->heldAwards == awards && m_state->heldCompletions == completions; });
}

std::vector<NewTaskRoutes::Completion> NewTaskRoutes::completions() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->completions;
}

}  // namespace peers
