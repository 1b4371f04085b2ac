#pragma once
// The demo room as a live room of `corvina --try`: its server (DemoRoomService) plays a
// schedule that repeats while somebody is in the room, and answers what the person does as a
// live service would. From each entry on, every cycle of kCycle:
//   the host greets whoever entered; a debate is announced and begins a few seconds later, at
//   the time its announcement names, takes votes,
//   opens its final vote, runs out with its result (and a prize for backing the winner), ends;
//   the room's visitors chat every few seconds, come and go, give the host gifts;
//   a loudspeaker, a luxury gift with a lucky win, and another user's spacecraft (a world prop).
// The person's chat lines get an answer from the host, their gifts her thanks; loudspeakers,
// room notices, fireworks, debate posts and final votes are answered as the room's server
// answers them. Who speaks, what is said and which gift goes are drawn from a generator
// seeded with `seed`: the same seed plays the same room. Everything runs on the service
// clock's thread; the room's answers on the server's thread.

#include "peers/demo/DemoRoomService.h"
#include "peers/demo/ServiceClock.h"
#include "platform/foundation/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace peers::demo {

class LiveRoom {
public:
    struct Visitor {
        int id;
        const char* account;
        const char* nick;
        int level;
    };
    // The room's regulars: the first three are in the room when the service starts.
    static constexpr Visitor kVisitors[] = {
        {2101, "lisi", "李四", 3},  {2102, "wangwu", "王五", 12},  {2103, "xiaoming", "小明", 5},
        {2104, "ajie", "阿杰", 2},  {2105, "kele", "可乐", 8},     {2106, "xingxing", "星星", 21},
        {2107, "dabai", "大白", 1}, {2108, "zhaoliu", "赵六", 14},
    };
    static constexpr size_t kPresentAtStart = 3;
    // The gifts of the service's catalogue the visitors give.
    struct GiftKind {
        int index;
        const char* name;
    };
    static constexpr GiftKind kGifts[] = {{1, "鲜花"}, {3, "幸运草"}};
    static constexpr std::chrono::seconds kCycle{300};
    // The debate's times in each cycle, from its start: announced at kAnnounceAt to start
    // kStartsIn later (at the whole second its record names, and it begins then), its final
    // vote open from kFinalVoteAt until it runs out at kRunOutAt, ended at kEndAt.
    static constexpr std::chrono::seconds kAnnounceAt{2};
    static constexpr std::chrono::seconds kStartsIn{3};
    static constexpr std::chrono::seconds kFinalVoteAt{200};
    static constexpr std::chrono::seconds kRunOutAt{260};
    static constexpr std::chrono::seconds kEndAt{280};
    // How often a visitor says something.
    static constexpr std::chrono::seconds kChatEvery{6};
    // How long the host takes to answer the person.
    static constexpr std::chrono::milliseconds kAnswerAfter{1500};
    // The small loudspeaker's and the big one's price in coins (the loudspeaker bar sends the
    // small one and says what it costs).
    static constexpr int64_t kSmallLoudspeaker = 5000;
    static constexpr int64_t kBigLoudspeaker = 5000;

    // Plays `room` on `clock`. The clock stops and the room's server ends before this goes
    // (their threads run this one's answers).
    LiveRoom(DemoRoomService& room, ServiceClock& clock, uint32_t seed);
    LiveRoom(const LiveRoom&) = delete;
    LiveRoom& operator=(const LiveRoom&) = delete;

    // What the room played and answered so far, one line each (the newest 200).
    std::vector<std::string> played() const;
    // When something shown over the room (a push) may come, from `at` on (the platform clock's
    // monotonic time): `at` itself, unless the debate's final vote is open then or opens within
    // `lead` of it; then the moment the vote closes (the debate runs out). The cycles repeat
    // from the last entry on; before any entry, `at`. Any thread.
    platform::Nanos clearOfFinalVote(platform::Nanos at, std::chrono::nanoseconds lead) const;
    // Entries, cycles begun, lines said by others.
    size_t entries() const { return m_entries.load(); }
    size_t cycles() const { return m_cycles.load(); }
    size_t linesSaid() const { return m_lines.load(); }

private:
    void answerThePerson();
    void beginCycle();
    void note(std::string line);
    // The clock's thread only.
    void visitorSays();
    void visitorComes();
    void visitorGoes();
    void visitorGivesGift();
    void visitorShouts();
    void hostAnswers(const std::string& heard);

    DemoRoomService& m_room;
    ServiceClock& m_clock;
    std::mt19937 m_random;  // the clock's thread only
    std::vector<Visitor> m_present;
    std::vector<Visitor> m_away;
    size_t m_answers = 0;
    int m_nextPost = 100;  // the voice index of the person's next debate post (server's thread)
    std::atomic<size_t> m_entries{0};
    std::atomic<size_t> m_cycles{0};
    std::atomic<int64_t> m_cycleBegan{-1};  // the current cycle's start (monotonic ns; -1: none yet)
    std::atomic<size_t> m_lines{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_played;
};

}  // namespace peers::demo
