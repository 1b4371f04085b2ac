/*
 * Plays the life of the demo room around one person: visitors who chat, come, go, give gifts and
 * shout, a debate that runs its course, and a host who answers. A person entering starts a
 * timetable on the service clock, which starts itself again when it runs out and is dropped and
 * begun anew by another entry. What the person sends arrives on the server's thread through
 * handlers set once in the constructor. Those reply at once, except that the host's words are put
 * on the clock to come a moment later. Both threads record what happened in one locked list, which
 * played() copies out.
 */
#include "peers/demo/LiveRoom.h"

#include "peers/chat/RoomPeer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "protocol/room/RoomCommands.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace peers::demo {

namespace {

namespace pr = peers::room;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Tasks on the clock carry a series number so that a group can be dropped together. The timetable
// and the host's answers have separate ones, so a restarted cycle does not swallow an answer the
// person is still waiting for.
constexpr int kCycleSeries = 1;
constexpr int kAnswerSeries = 2;
// The most lines the record holds. The 201st line makes note() cut the oldest 100, leaving 101, so
// the trimming is done once in about a hundred lines and not at every one.
constexpr size_t kPlayedKept = 200;

// What the room's visitors say, now and then.
constexpr std::array kLines = {
    "主播今天的歌真好听", "晚上好呀",           "有人在吗？",   "刚下班，来听歌",   "666",
    "主播加油！",         "这首歌叫什么名字？", "哈哈哈哈",     "打卡打卡",         "声音好甜",
    "大家晚饭吃了吗",     "再来一首吧",         "今天人好多啊", "送个鲜花支持一下", "第一次来，多多关照",
    "明天还来",
};
// What the host answers the person.
constexpr std::array kHostAnswers = {
    "谢谢{}的支持！", "{}说得对，哈哈", "欢迎{}常来玩", "{}，想听什么歌可以点哦", "收到，{}！", "{}今天心情怎么样？",
};
// How many of a gift the visitors give at once.
constexpr std::array kGiftCounts = {1, 1, 10, 66, 99};
// What visitors shout through the loudspeaker.
constexpr std::array kShouts = {"今晚八点演示房间不见不散！", "祝主播生日快乐！", "新人求关注，谢谢大家"};

pr::User userOf(const LiveRoom::Visitor& visitor) {
    pr::User user;
    user.id = visitor.id;
    user.account = visitor.account;
    user.nick = visitor.nick;
    user.info = pr::levelInfo(visitor.level);
    return user;
}

// The text between <tag> and </tag> in `xml` ("" when there is none).
std::string element(std::string_view xml, std::string_view tag) {
    // Both brackets are part of the search, so asking for "voice" does not stop at "voiceindex".
    // The first match counts, and a tag with attributes is not found. For "Tx" the opening tag is
    // 4 characters long: found at position 3, its text begins at 7.
    const std::string open = "<" + std::string(tag) + ">", close = "</" + std::string(tag) + ">";
    const size_t from = xml.find(open);
    if (from == std::string_view::npos) return {};
    const size_t to = xml.find(close, from + open.size());
    if (to == std::string_view::npos) return {};
    return std::string(xml.substr(from + open.size(), to - from - open.size()));
}

// Gives `xml` back unchanged when either tag is missing, so a field the sender left out is not
// added. The value goes in without escaping; the callers here pass digits, Base64 and a time of
// day, which hold no markup.
std::string replaceElement(std::string xml, std::string_view tag, std::string_view value) {
    const std::string open = "<" + std::string(tag) + ">", close = "</" + std::string(tag) + ">";
    const size_t from = xml.find(open);
    const size_t to = from == std::string::npos ? std::string::npos : xml.find(close, from + open.size());
    if (to == std::string::npos) return xml;
    return xml.replace(from + open.size(), to - from - open.size(), value);
}

// The 32-bit field at `offset`, or 0 when the payload ends before its fourth byte: offset 56 needs
// at least 60 bytes. A caller cannot tell a missing field from one that holds 0.
int32_t fieldAt(const std::string& payload, size_t offset) {
    return offset + 4 <= payload.size() ? static_cast<int32_t>(readU32(payload, offset)) : 0;
}

}  // namespace

// The callbacks set here and the tasks put on the clock hold `this`, so the object must stay alive
// and in place for as long as the room's server or the clock can still call them.
LiveRoom::LiveRoom(DemoRoomService& room, ServiceClock& clock, uint32_t seed)
    : m_room(room), m_clock(clock), m_random(seed) {
    // The first kPresentAtStart visitors are in the room from the beginning, the others wait in
    // m_away. From then on a visitor is in exactly one of the two lists, and visitorComes and
    // visitorGoes move them across.
    for (size_t i = 0; i < std::size(kVisitors); ++i) {
        (i < kPresentAtStart ? m_present : m_away).push_back(kVisitors[i]);
        if (i < kPresentAtStart) m_room.addPerson(userOf(kVisitors[i]));
    }
    answerThePerson();
    // The cycle is begun through the clock even with no delay, so that beginCycle and the
    // visitors' lists it leads to are used from the clock's tasks and not from the callback of the
    // entry.
    m_room.setOnEntered([this](int) {
        ++m_entries;
        m_clock.after(
            milliseconds(0), [this] { beginCycle(); }, kCycleSeries);
    });
}

// Called from the clock's tasks and from the server's handlers, hence the lock.
void LiveRoom::note(std::string line) {
    std::lock_guard lock(m_mutex);
    m_played.push_back(std::move(line));
    if (m_played.size() > kPlayedKept) m_played.erase(m_played.begin(), m_played.begin() + kPlayedKept / 2);
}

// Returns a copy made under the lock, so the caller can go through it while new lines are being
// added.
std::vector<std::string> LiveRoom::played() const {
    std::lock_guard lock(m_mutex);
    return m_played;
}

// A new cycle from now: whatever the last one still had waiting goes.
void LiveRoom::beginCycle() {
    // Dropping comes first, since everything scheduled below has the same series. It also removes
    // the waiting start of the next cycle; without that, a person who enters again would leave two
    // timetables running side by side. The visitors' lists are not reset: whoever is in the room
    // stays.
    m_clock.drop(kCycleSeries);
    ++m_cycles;
    // The delays below count from about this moment, and clearOfFinalVote works out the vote's
    // times from it.
    m_cycleBegan = platform::Clock::now().count();
    const auto at = [this](milliseconds when, void (LiveRoom::*event)()) {
        m_clock.after(
            when, [this, event] { (this->*event)(); }, kCycleSeries);
    };
    const auto atDo = [this](milliseconds when, std::function<void()> task) {
        m_clock.after(when, std::move(task), kCycleSeries);
    };
    // The tasks below capture this reference by reference and run after beginCycle has returned.
    // They reach the debate object itself, which therefore has to live as long as they can run.
    auto& debate = m_room.debate();
    atDo(seconds(1), [this] {
        const int self = m_room.self();
        const std::string name = m_room.nameOf(self);
        m_room.broadcast(DemoRoomService::chatFrom(DemoRoomService::kHostID, DemoRoomService::kChat[0].name,
                                                   fmt::format("欢迎{}来到演示房间！今晚有辩论，记得投票哦", name)));
        note("the host greets " + name);
    });
    // The debate: announced, begun a few seconds later at the time the announcement names,
    // its final vote, its end.
    atDo(kAnnounceAt, [this, &debate] {
        // The start is timed by the delay announce() returns and not by the constant passed in, so
        // that the debate begins when its announcement says. It is scheduled in the cycle's series
        // too: a restart between the two drops the beginning as well.
        const milliseconds startsIn = debate.announce(kStartsIn);
        note("debate announced (state 1)");
        m_clock.after(
            startsIn,
            [this, &debate] {
                debate.begin();
                note("debate begun (state 2)");
            },
            kCycleSeries);
    });
    atDo(kFinalVoteAt, [this, &debate] {
        debate.openFinalVote();
        note("debate: final vote open");
    });
    atDo(kRunOutAt, [this, &debate] {
        debate.runOut();
        note("debate ran out (state 3): result and prize");
    });
    atDo(kEndAt, [this, &debate] {
        debate.end();
        note("debate ended (state 4)");
    });
    for (auto t = seconds(4); t < kCycle; t += kChatEvery) at(t, &LiveRoom::visitorSays);
    // Arrivals and departures alternate, an arrival first: 12 s and 40 s, 70 s and 100 s, up to
    // 250 s and 285 s. A cycle cut short between a pair, say at 20 s, loses the departure and
    // leaves one visitor more in the room.
    for (const int s : {12, 70, 130, 190, 250}) at(seconds(s), &LiveRoom::visitorComes);
    for (const int s : {40, 100, 160, 220, 285}) at(seconds(s), &LiveRoom::visitorGoes);
    for (const int s : {18, 55, 95, 140, 180, 235}) at(seconds(s), &LiveRoom::visitorGivesGift);
    for (const int s : {25, 115, 205}) at(seconds(s), &LiveRoom::visitorShouts);
    atDo(seconds(45), [this] {
        m_room.playLuxuryGiftAndLuckyWin();
        note("张三's luxury gift and lucky win");
    });
    atDo(seconds(150), [this] {
        m_room.playSpacecraft();
        note("张三's spacecraft (world prop)");
    });
    // The next cycle follows this one as long as the room is open.
    at(kCycle, &LiveRoom::beginCycle);
}

// Moves a time out of the final vote's way: when something starting at `at` with `lead` before it
// would touch the span from kFinalVoteAt to kRunOutAt, it is put off to the end of that span. With
// a lead of 15 s, a time 10 s before the vote opens is moved, one 20 s before is kept. The answer
// holds for the present timetable; a person entering later shifts it.
platform::Nanos LiveRoom::clearOfFinalVote(platform::Nanos at, std::chrono::nanoseconds lead) const {
    const int64_t began = m_cycleBegan.load();
    // A negative start means there is no cycle to keep clear of.
    if (began < 0) return at;
    // The cycle `at` falls in, and the one after it.
    platform::Nanos cycle{began};
    // The division drops the fraction: for a time two and a half cycles after the start it gives
    // 2, which leads to the beginning of the third cycle.
    if (at > cycle) cycle += (at - cycle) / kCycle * kCycle;
    // The following cycle is tested as well, because a long lead can reach its vote from the end
    // of this one, and a time moved by the first pass is tested again.
    for (int next = 0; next < 2; ++next, cycle += kCycle) {
        const platform::Nanos opens = cycle + kFinalVoteAt, closes = cycle + kRunOutAt;
        if (at + lead >= opens && at < closes) at = closes;
    }
    return at;
}

void LiveRoom::visitorSays() {
    if (m_present.empty()) return;
    const Visitor& who = m_present[m_random() % m_present.size()];
    const char* text = kLines[m_random() % kLines.size()];
    m_room.broadcast(DemoRoomService::chatFrom(who.id, who.nick, text));
    ++m_lines;
    note(fmt::format("{} says \"{}\"", who.nick, text));
}

void LiveRoom::visitorComes() {
    if (m_away.empty()) return;
    const size_t pick = m_random() % m_away.size();
    // A copy, because the erase below would leave a reference into m_away pointing at another
    // visitor or past the end.
    const Visitor who = m_away[pick];
    m_away.erase(m_away.begin() + static_cast<std::ptrdiff_t>(pick));
    m_present.push_back(who);
    m_room.addPerson(userOf(who));
    m_room.broadcast(pr::usersEnter({userOf(who)}));
    note(fmt::format("{} enters", who.nick));
}

void LiveRoom::visitorGoes() {
    // One of the room's regulars stays: the room is never empty.
    if (m_present.size() <= 1) return;
    const size_t pick = m_random() % m_present.size();
    const Visitor who = m_present[pick];
    m_present.erase(m_present.begin() + static_cast<std::ptrdiff_t>(pick));
    m_away.push_back(who);
    m_room.removePerson(who.id);
    m_room.broadcast(pr::userLeave(who.id));
    note(fmt::format("{} leaves", who.nick));
}

void LiveRoom::visitorGivesGift() {
    if (m_present.empty()) return;
    const Visitor& who = m_present[m_random() % m_present.size()];
    const GiftKind gift = kGifts[m_random() % std::size(kGifts)];
    // The count 1 stands twice among the five, so a single gift comes up about two times in five.
    const int count = kGiftCounts[m_random() % kGiftCounts.size()];
    m_room.broadcast(pr::giftNotice(gift.index, who.id, DemoRoomService::kHostID, count, count));
    note(fmt::format("{} gives the host {} × {}", who.nick, gift.name, count));
}

void LiveRoom::visitorShouts() {
    if (m_present.empty()) return;
    const Visitor& who = m_present[m_random() % m_present.size()];
    const char* text = kShouts[m_random() % kShouts.size()];
    // Kind 1 is the form the listeners get, as in the person's own loudspeaker below; the balance
    // is 0 because a visitor pays nothing here. The name goes in as Base64 of its GBK bytes, the
    // text as it is.
    m_room.broadcast(
        pr::smallBroadcast(1, std::to_string(who.id), 0, pr::logXml({{"Fr", pr::base64Gbk(who.nick)}, {"Tx", text}})));
    note(fmt::format("{} on the loudspeaker: \"{}\"", who.nick, text));
}

void LiveRoom::hostAnswers(const std::string& heard) {
    const std::string name = m_room.nameOf(m_room.self());
    // Looks for the greeting anywhere in the line, so "主播你好" counts as well.
    const bool greeting = heard.find("你好") != std::string::npos || heard.find("大家好") != std::string::npos;
    // Greetings have their one reply and do not move the counter; other lines take the six
    // templates in turn, so counter values 0 and 6 give the same one. The template is picked at
    // run time, so fmt cannot check it while compiling: a new entry may use one placeholder at
    // most, or formatting throws.
    const std::string text = greeting
                                 ? fmt::format("你好呀{}！", name)
                                 : fmt::format(fmt::runtime(kHostAnswers[m_answers++ % kHostAnswers.size()]), name);
    m_room.broadcast(DemoRoomService::chatFrom(DemoRoomService::kHostID, DemoRoomService::kChat[0].name, text));
    note(fmt::format("the host answers \"{}\"", text));
}

// What the person does, answered on the server's thread (the host's words on the clock's).
void LiveRoom::answerThePerson() {
    m_room.setOnHeard([this] {
        // A line that is absent or empty gets no answer. The text is copied into the task, since
        // another line may have been heard by the time it runs.
        const auto heard = m_room.heard();
        if (!heard || heard->empty()) return;
        note(fmt::format("heard \"{}\"", *heard));
        m_clock.after(
            kAnswerAfter, [this, text = *heard] { hostAnswers(text); }, kAnswerSeries);
    });
    m_room.setOnGift([this](int, int to, int) {
        // Gifts to anyone but the host go without thanks.
        if (to != DemoRoomService::kHostID) return;
        m_clock.after(
            kAnswerAfter,
            [this] {
                const std::string text = fmt::format("谢谢{}送的礼物，爱你哟！", m_room.nameOf(m_room.self()));
                m_room.broadcast(
                    DemoRoomService::chatFrom(DemoRoomService::kHostID, DemoRoomService::kChat[0].name, text));
                note(fmt::format("the host answers \"{}\"", text));
            },
            kAnswerSeries);
    });
    auto& server = m_room.server();
    // A loudspeaker: paid from the coins (kind 2 with the new balance); a big one is also
    // posted back as the service formats it, a small one goes to the others only.
    const auto loudspeaker = [this](TcpPeer& peer, const Frame& frame) {
        // One handler serves both commands; the command alone decides the price and the form of
        // the replies.
        const bool big = frame.command == ROOM_CMD_BIG_BROADCAST;
        // The sender is a fixed field of 20 bytes after the first one; going through c_str() cuts
        // it at the first zero byte, so the padding does not end up in the name.
        const std::string sender = frame.payload.size() > 21 ? frame.payload.substr(1, 20).c_str() : "";
        const uint32_t length = static_cast<uint32_t>(fieldAt(frame.payload, 24));
        const std::string xml = frame.payload.size() >= 28 + length ? frame.payload.substr(28, length) : "";
        // Text that does not convert from GBK is used as it came.
        const std::string utf8 = platform::gbkToUtf8(xml).value_or(xml);
        const std::string text = element(utf8, "Tx");
        // The coins are taken before anything is sent, because the replies carry the balance that
        // is left.
        const int64_t coins = m_room.spend(big ? kBigLoudspeaker : kSmallLoudspeaker);
        const std::string name = m_room.nameOf(m_room.self());
        if (big) {
            peer.sendToAll(pr::bigBroadcast(1, sender, static_cast<int32_t>(coins),
                                            fmt::format("<font color=\"#ff6600\">{}</font>：{}", name, text)));
            peer.send(pr::bigBroadcast(2, sender, static_cast<int32_t>(coins), ""), frame.client);
        } else {
            peer.sendToAll(pr::smallBroadcast(1, sender, static_cast<int32_t>(coins),
                                              pr::logXml({{"Fr", pr::base64Gbk(name)}, {"Tx", text}})),
                           frame.client);
            peer.send(pr::smallBroadcast(2, sender, static_cast<int32_t>(coins), ""), frame.client);
        }
        note(fmt::format("{} loudspeaker \"{}\": coins left {}", big ? "big" : "small", text, coins));
    };
    server.on(ROOM_CMD_SMALL_BROADCAST, loudspeaker);
    server.on(ROOM_CMD_BIG_BROADCAST, loudspeaker);
    // A room notice: posted to everyone in the room (its sender included).
    server.on(ROOM_CMD_TEMP_POST, [this](TcpPeer& peer, const Frame& frame) {
        const std::string xml = frame.payload.size() > 8 ? frame.payload.substr(8).c_str() : "";
        // Here the text is Base64 over GBK, unlike the loudspeaker's, which is read straight from
        // the element.
        const auto gbk = platform::base64Decode(element(xml, "Tx"));
        const std::string text = gbk ? platform::gbkToUtf8(*gbk).value_or("") : "";
        // A notice that is empty or cannot be decoded is dropped: nothing is posted and its sender
        // gets no reply.
        if (text.empty()) return;
        peer.sendToAll(pr::tempPost(1, m_room.self(), text));
        note(fmt::format("room notice \"{}\"", text));
    });
    // A firework (gifts 502 and 510): the sender's result, and the notice to the room.
    server.on(ROOM_CMD_FIRE_ITEM, [this](TcpPeer& peer, const Frame& frame) {
        const int32_t index = fieldAt(frame.payload, 56), value = fieldAt(frame.payload, 72);
        const int32_t room = fieldAt(frame.payload, 64);
        const int64_t coins = m_room.spend(value);
        // The result goes to the sender alone and repeats the sequence of the request, by which
        // the two can be matched. It is sent before the notice that everyone gets.
        peer.send(pr::fireResult(frame.sequence, 1, index, m_room.self(), room, static_cast<int32_t>(coins)),
                  frame.client);
        pr::Firework notice;
        notice.index = index;
        notice.from = m_room.self();
        notice.fromName = m_room.nameOf(notice.from);
        notice.room = room;
        notice.roomName = "演示房间";
        notice.amount = value;
        peer.sendToAll(pr::firework(notice));
        note(fmt::format("firework {}: coins left {}", index, coins));
    });
    // A debate post: numbered and posted to the room as one new post (its text as the service
    // writes texts, in GBK).
    server.on(ROOM_CMD_TALK_VOICE, [this](TcpPeer& peer, const Frame& frame) {
        const uint32_t length = static_cast<uint32_t>(fieldAt(frame.payload, 12));
        if (frame.payload.size() < 16 + length) return;
        std::string xml = frame.payload.substr(16, length);
        // Read before the element is overwritten below. Text that is not valid Base64 becomes an
        // empty text, and the post still goes out.
        const auto txt = platform::base64Decode(element(xml, "txt"));
        // The number is used up even when the post has no such element to write it to, so numbers
        // can have gaps but do not repeat within this object's life.
        xml = replaceElement(std::move(xml), "voiceindex", std::to_string(m_nextPost++));
        xml = replaceElement(std::move(xml), "txt", pr::base64Gbk(txt.value_or("")));
        xml =
            replaceElement(std::move(xml), "date", platform::formatDate(platform::Clock::current().wall(), "HH:mm:ss"));
        // Only the voice element is passed on, in a new outer element; anything the sender put
        // around it is left behind.
        peer.sendToAll(pr::debateXml(ROOM_CMD_TALK_VOICE, 1, "<a>" + element(xml, "voice") + "</a>"));
        note(fmt::format("debate post \"{}\"", txt.value_or("")));
    });
    // The final vote: taken.
    server.on(ROOM_CMD_TALK_VOTE_FINAL, [this](TcpPeer& peer, const Frame& frame) {
        const int side = fieldAt(frame.payload, 16);
        // The reply goes to the voter alone; the others in the room are not told.
        peer.send(pr::fields(ROOM_CMD_TALK_VOTE_FINAL, 56, {{16, 1}}), frame.client);
        note(fmt::format("final vote for side {}", side));
    });
}

}  // namespace peers::demo
