#include "peers/demo/DemoDebateScript.h"

#include "peers/chat/RoomPeer.h"
#include "peers/demo/DemoRoomService.h"
#include "platform/foundation/Clock.h"
#include "protocol/room/RoomCommands.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <optional>

namespace peers::demo {

namespace {

namespace pr = peers::room;

// `when` in local time, as the service writes its times (to the whole second).
std::string localTime(platform::WallTime when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(when));
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// The service's time now, as it writes its times.
std::string localTime() { return localTime(platform::Clock::current().wall()); }

// The room information carrying the debate's state (and the room's name and master).
Bytes stateFrame(int state) {
    return pr::roomInfo(fmt::format("<R><RI><RN>{}</RN><RM>{}</RM><TP>{}</TP></RI></R>", pr::base64Gbk("演示房间"),
                                    DemoRoomService::kHostID, state));
}

// The bag's contents: `held` props of the lucky bag (item 4 of platform 3).
Bytes bagInfo(int held) {
    return pr::debateXml(
        ROOM_CMD_TALK_BAG_INFO, 0,
        fmt::format("<a><item><idx>{}</idx><p>3</p><num>{}</num></item></a>", DemoDebateScript::kPropBag, held));
}

std::string postXml(const DemoDebateScript::Post& post) {
    return fmt::format(
        "<head><topicID>{}</topicID><voiceindex>{}</voiceindex><parent>0</parent><useruseridx>{}</useruseridx>"
        "<userusername>{}</userusername><txt>{}</txt><type>{}</type><date>{}</date><seconds>0</seconds>"
        "<level>2</level><cash>0</cash><bGZ>{}</bGZ></head>",
        DemoDebateScript::kTopicID, post.index, post.from, pr::base64Gbk(post.name), pr::base64Gbk(post.text),
        post.type, localTime().substr(11), post.from == DemoRoomService::kHostID ? 1 : 0);
}

}  // namespace

DemoDebateScript::DemoDebateScript(TcpPeer& server, std::function<int(int client)> userOn,
                                   std::function<std::shared_ptr<Wallet>()> wallet)
    : m_server(server) {
    const auto userOf = [userOn](const Frame& frame) { return userOn ? userOn(frame.client) : 0; };
    // A vote: the topic at 20, the host at 28, the side at 32 (1 blue, 2 red). Once the final
    // vote is open it is too late (-3); a user without props is refused (-1); otherwise it
    // takes one of the voter's props, and everyone in the room gets the new counts.
    m_server.on(ROOM_CMD_TALK_VOTE, [state = m_state, userOf](TcpPeer& peer, const Frame& frame) {
        const int topic = static_cast<int>(readU32(frame.payload, 4));
        const int side = static_cast<int>(readU32(frame.payload, 16));
        const int user = userOf(frame);
        int blue = 0, red = 0, result = 1;
        bool finalVote = false;
        {
            std::lock_guard lock(state->mutex);
            ++state->votes;
            const int held = state->propsOf(user);
            result = state->late ? -3 : held < 1 ? -1 : 1;
            state->heard.push_back(fmt::format("vote for side {} ({}) on topic {}{}", side, side == 1 ? "blue" : "red",
                                               topic,
                                               result == -3   ? ": too late"
                                               : result == -1 ? ": no props left"
                                                              : ""));
            if (result == 1) {
                state->props[user] = held - 1;
                if (side == 1) ++state->blue;
                if (side == 2) ++state->red;
                if (side == 1 || side == 2) state->side = side;
                if (side == 1) state->backedBlue.insert(user);
                if (side == 2) state->backedBlue.erase(user);
                finalVote = state->finalVoteOnVote;
                if (finalVote) state->late = true;
            }
            blue = state->blue;
            red = state->red;
        }
        peer.send(pr::fields(ROOM_CMD_TALK_VOTE, 56, {{16, result}}), frame.client);
        if (result != 1) return;
        peer.sendToAll(pr::fields(ROOM_CMD_TALK_VOTE_COUNTS, 56, {{24, blue}, {28, red}}));
        if (finalVote) peer.sendToAll(pr::fields(ROOM_CMD_TALK_FINAL_VOTE_START, 56, {}));
    });
    // Older posts: the topic at 20, the first and last index at 24 and 28. The answer is the
    // list of the topic's posts in that span, to the asker alone; the topic's opening post is
    // never among them, since every list starts with it and the screen keeps it on top. A span
    // with none is an empty list, which ends the screen's wait all the same.
    m_server.on(ROOM_CMD_TALK_MORE_POSTS, [state = m_state](TcpPeer& peer, const Frame& frame) {
        const int topic = static_cast<int>(readU32(frame.payload, 4));
        const int first = static_cast<int>(readU32(frame.payload, 8));
        const int last = static_cast<int>(readU32(frame.payload, 12));
        {
            std::lock_guard lock(state->mutex);
            state->heard.push_back(fmt::format("older posts {} to {} asked for", first, last));
        }
        std::string list = "<A>";
        for (const Post& post : kPosts) {
            if (topic == kTopicID && post.index != kPosts[0].index && post.index >= first && post.index <= last)
                list += "<voice>" + postXml(post) + "</voice>";
        }
        list += "</A>";
        peer.send(pr::debateXml(ROOM_CMD_TALK_POST_LIST, 0, list), frame.client);
    });
    // The user's vote props: the lucky bags (item 4 of platform 3).
    m_server.on(ROOM_CMD_TALK_BAG_INFO, [state = m_state, userOf](TcpPeer& peer, const Frame& frame) {
        int held = 0;
        {
            std::lock_guard lock(state->mutex);
            held = state->propsOf(userOf(frame));
            state->heard.push_back("vote props asked for");
        }
        peer.send(bagInfo(held), frame.client);
    });
    // Props bought with coins: the bag at 20, how many at 32. Paid at kPropPrice each from the
    // wallet: the result at 16 (1 bought, -1 the coins do not cover it, 0 nothing to buy), the
    // buyer at 24 and the props held now at 32; after a purchase the new balance. Then the bag
    // as it stands, whatever the result.
    m_server.on(ROOM_CMD_TALK_COIN_BAG, [state = m_state, userOf, wallet](TcpPeer& peer, const Frame& frame) {
        const int bag = static_cast<int>(readU32(frame.payload, 4));
        const int count = static_cast<int>(readU32(frame.payload, 16));
        const int user = userOf(frame);
        const std::shared_ptr<Wallet> coins = wallet ? wallet() : nullptr;
        std::optional<int64_t> left;
        if (bag == kPropBag && count > 0 && coins)
            left = coins->spendIfCovered(static_cast<int64_t>(count) * kPropPrice);
        const int result = left ? 1 : bag == kPropBag && count > 0 && coins ? -1 : 0;
        int held = 0;
        {
            std::lock_guard lock(state->mutex);
            held = state->propsOf(user);
            if (result == 1) state->props[user] = held += count;
            state->heard.push_back(fmt::format("{} vote props of bag {} bought: {}", count, bag,
                                               result == 1    ? fmt::format("{} held now", held)
                                               : result == -1 ? "the coins do not cover them"
                                                              : "nothing to buy"));
        }
        peer.send(pr::fields(ROOM_CMD_TALK_COIN_BAG, 56, {{16, result}, {24, user}, {32, held}}), frame.client);
        if (left) peer.send(pr::coinChange(DemoRoomService::kCashChange, *left, 0), frame.client);
        peer.send(bagInfo(held), frame.client);
    });
    // The asking user's debate level (the number in the request is not whose: the user who
    // entered on the connection is): the level at 20, the score so far at 24, the score the level
    // ends at at 28, none just added at 32.
    m_server.on(ROOM_CMD_TALK_LEVEL, [state = m_state, userOf](TcpPeer& peer, const Frame& frame) {
        const int user = userOf(frame);
        Level level;
        {
            std::lock_guard lock(state->mutex);
            if (const auto it = state->levels.find(user); it != state->levels.end()) level = it->second;
        }
        peer.send(
            pr::fields(ROOM_CMD_TALK_LEVEL, 56, {{20, level.level}, {24, level.score}, {28, level.full}, {32, 0}}),
            frame.client);
    });
    // The fans of a user (the host's, at 28).
    m_server.on(ROOM_CMD_TALK_HOST_FANS, [state = m_state](TcpPeer& peer, const Frame& frame) {
        const int host = static_cast<int>(readU32(frame.payload, 12));
        const auto fansOf = state->followsFor(fmt::format("the fans of host {} asked for", host)).fansOf;
        peer.send(pr::fields(ROOM_CMD_TALK_HOST_FANS, 56, {{32, fansOf ? fansOf(host) : kHostFans}}), frame.client);
    });
    // How the user stands to a poster (the follow bar under a selected post): the user at 28.
    // The answer: the follow state at 16 (0, 1, or 2 for each other), the user at 28 and the
    // mentions of the asker at 32 (none: the service keeps no count of them).
    m_server.on(ROOM_CMD_TALK_FANS_INFO, [state = m_state, userOf](TcpPeer& peer, const Frame& frame) {
        const int to = static_cast<int>(readU32(frame.payload, 12));
        const int from = userOf(frame);
        const Follows follows = state->followsFor(fmt::format("follow state with user {}", to));
        const int relation = from != 0 && follows.relation    ? follows.relation(from, to)
                             : to == DemoRoomService::kHostID ? 1
                                                              : 0;
        peer.send(pr::fields(ROOM_CMD_TALK_FANS_INFO, 56, {{16, relation}, {28, to}, {32, 0}}), frame.client);
    });
    // A follow of a user (at 28), as the first vote makes one of the host: the result at 16 (1
    // followed now, -1 followed already), the follower at 24, the one followed at 28 and how
    // many follow that one now at 32.
    m_server.on(ROOM_CMD_TALK_FANS, [state = m_state, userOf](TcpPeer& peer, const Frame& frame) {
        const int to = static_cast<int>(readU32(frame.payload, 12));
        const int from = userOf(frame);
        const Follows follows = state->followsFor(fmt::format("follow of user {}", to));
        const bool followed = from != 0 && from != to && follows.follow && follows.follow(from, to);
        const int fans = follows.fansOf ? follows.fansOf(to) : kHostFans;
        peer.send(pr::fields(ROOM_CMD_TALK_FANS, 56, {{16, followed ? 1 : -1}, {24, from}, {28, to}, {32, fans}}),
                  frame.client);
    });
}

void DemoDebateScript::setLevel(int user, Level level) {
    std::lock_guard lock(m_state->mutex);
    m_state->levels[user] = level;
}

int DemoDebateScript::props(int user) const {
    std::lock_guard lock(m_state->mutex);
    return m_state->propsOf(user);
}

void DemoDebateScript::useFollows(Follows follows) {
    std::lock_guard lock(m_state->mutex);
    m_state->follows = std::move(follows);
}

std::chrono::milliseconds DemoDebateScript::announce(std::chrono::seconds startsIn) {
    {
        // A new topic starts from its own counts.
        std::lock_guard lock(m_state->mutex);
        m_state->blue = kBlueVotes;
        m_state->red = kRedVotes;
        m_state->side = 0;
        m_state->late = false;
        m_state->backedBlue.clear();
    }
    // The start as the record writes it, to the whole second: no earlier than `startsIn` from
    // now, and the moment the debate is to begin.
    const platform::WallTime now = platform::Clock::current().wall();
    const platform::WallTime start = std::chrono::ceil<std::chrono::seconds>(now + startsIn);
    m_server.sendToAll(stateFrame(1));
    const std::string head = fmt::format(
        "<head><voiceindex>0</voiceindex><useridx>{}</useridx><topicID>{}</topicID><title>{}</title>"
        "<userusername>{}</userusername><tip1>{}</tip1><tip2>{}</tip2><vote1>{}</vote1><vote2>{}</vote2>"
        "<votetime>180</votetime><time1>{}</time1><time2>{}</time2></head>",
        DemoRoomService::kHostID, kTopicID, pr::base64Gbk(kTitle), pr::base64Gbk(DemoRoomService::kChat[0].name),
        pr::base64Gbk(kBlueSide), pr::base64Gbk(kRedSide), kBlueVotes, kRedVotes, localTime(start),
        localTime(start + std::chrono::seconds(1800)));
    m_server.sendToAll(
        pr::debateXml(ROOM_CMD_TALK_ROOM_INFO, 0,
                      fmt::format("<x><topic><time>{}</time>{}<voteInfo><nMyVote>0</nMyVote><nGZVote>0</nGZVote>"
                                  "<nIsVote>0</nIsVote></voteInfo></topic></x>",
                                  localTime(now), head)));
    return std::chrono::ceil<std::chrono::milliseconds>(start - now);
}

void DemoDebateScript::begin() {
    m_server.sendToAll(stateFrame(2));
    std::string list = "<A>";
    for (const Post& post : kPosts) list += "<voice>" + postXml(post) + "</voice>";
    list += "</A>";
    m_server.sendToAll(pr::debateXml(ROOM_CMD_TALK_POST_LIST, 0, list));
    m_server.sendToAll(pr::debateXml(ROOM_CMD_TALK_VOICE, 1, "<a>" + postXml(kNewPost) + "</a>"));
}

void DemoDebateScript::openFinalVote() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->late = true;
    }
    m_server.sendToAll(pr::fields(ROOM_CMD_TALK_FINAL_VOTE_START, 56, {}));
}

void DemoDebateScript::openFinalVoteOnVote() {
    std::lock_guard lock(m_state->mutex);
    m_state->finalVoteOnVote = true;
}

void DemoDebateScript::runOut() {
    int blue = 0, red = 0, side = 0;
    {
        std::lock_guard lock(m_state->mutex);
        blue = m_state->blue;
        red = m_state->red;
        side = m_state->side;
        m_state->late = true;
        // The prize goes into the bags of whoever backed the winning side.
        for (const int user : m_state->backedBlue) m_state->props[user] = m_state->propsOf(user) + kPrize;
        m_state->backedBlue.clear();
    }
    m_server.sendToAll(stateFrame(3));
    // The final result: the counts, the winning side (1 blue) and the host's side.
    m_server.sendToAll(pr::fields(ROOM_CMD_TALK_RESULT, 56, {{16, blue}, {24, red}, {28, 1}, {32, 1}}));
    // The prize goes to whoever backed the winning side.
    if (side == 1) m_server.sendToAll(pr::fields(ROOM_CMD_TALK_VALUE, 56, {{32, kPrize}}));
}

void DemoDebateScript::end() { m_server.sendToAll(stateFrame(4)); }

std::vector<std::string> DemoDebateScript::heard() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->heard;
}

size_t DemoDebateScript::votes() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->votes;
}

}  // namespace peers::demo
