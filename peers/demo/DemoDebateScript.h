#pragma once
// The demo room's debate, played by its room server: a topic hosted by the room's host, which
// is announced (state 1, starting in a minute), begins (state 2) with the posts so far and a
// new one, takes the users' votes for a side, answering each with its result and the new counts,
// opens its final vote, runs out of time (state 3) with the final result and, for a user who
// backed the winning side, a prize, and ends
// (state 4); each new announcement starts from the topic's own counts. The stage calls
// (announce, begin, openFinalVote, runOut, end) send to everyone in the room; the answers to the
// client's debate requests (votes, the lucky-bag contents and purchases, the asking user's debate
// level, follows and the host's fans) run on the server's thread.
//
// Each user has a bag of vote props (kVoteProps at first): a vote for a side takes one (none
// left: refused), a prize adds its props, and props bought with coins (kPropPrice each, from
// the room's wallet) add theirs. Votes for a side are taken until the final vote opens.

#include "peers/base/TcpPeer.h"
#include "peers/demo/Wallet.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace peers::demo {

class DemoDebateScript {
public:
    struct Post {
        int index;
        int from;
        const char* name;
        int type;  // 2 text, 1000 deleted by the host
        const char* text;
    };
    static constexpr int kTopicID = 812;
    static constexpr const char* kTitle = "早起和晚睡哪个更难";
    static constexpr const char* kBlueSide = "早起更难";
    static constexpr const char* kRedSide = "晚睡更难";
    static constexpr int kBlueVotes = 3;
    static constexpr int kRedVotes = 5;
    static constexpr int kHostFans = 128;
    // The vote props a user holds before any vote, prize or purchase; what one costs in coins;
    // the lucky bag the props are (the only one the service sells).
    static constexpr int kVoteProps = 5;
    static constexpr int kPropPrice = 10;
    static constexpr int kPropBag = 4;
    static constexpr int kPrize = 3;
    // The demo user's debate level and its progress (the profile record gives the same). Above
    // the levels the new-user guide opens for: the demo user is no newcomer.
    static constexpr int kDebateLevel = 3;
    static constexpr int kDebateScore = 80;
    static constexpr int kDebateLevelFull = 120;
    // The posts before the user came, the newest last, and the one said after: by the room's
    // host, its guest and two of its regulars (LiveRoom), under their numbers in the room.
    static constexpr Post kPosts[] = {
        {1, 2001, "主播小美", 2, "欢迎来杠！今天的题目：早起和晚睡哪个更难？"},
        {2, 2002, "张三", 2, "当然是早起，闹钟响三遍都起不来"},
        {3, 2101, "李四", 1000, "（被删除的发言）"},
    };
    static constexpr Post kNewPost = {4, 2102, "王五", 2, "晚睡才难，十点就困了"};

    // A user's debate level as the service keeps it: the level, the score so far and the score
    // the level ends at. A user the service keeps none for has none (all 0), as a new account or
    // a guest.
    struct Level {
        int level = 0;
        int score = 0;
        int full = 0;
    };
    static constexpr Level kDemoUserLevel{kDebateLevel, kDebateScore, kDebateLevelFull};

    // Who follows whom, as the service keeps it: how many follow a user, and a follow of
    // `to` by `from` (true when it is new; false when `from` followed `to` already). Called on
    // the server's thread.
    struct Follows {
        std::function<int(int user)> fansOf;
        std::function<bool(int from, int to)> follow;
        // How `from` stands to `to`: 0 not following, 1 following, 2 following each other.
        std::function<int(int from, int to)> relation;
    };

    // Installs the answers on `server` (the room server; it outlives this script). `userOn`
    // names the user who entered the room on a connection (0: none yet); `wallet` gives the
    // coins the props are bought with. Both are called on the server's thread.
    DemoDebateScript(TcpPeer& server, std::function<int(int client)> userOn,
                     std::function<std::shared_ptr<Wallet>()> wallet);
    DemoDebateScript(const DemoDebateScript&) = delete;
    DemoDebateScript& operator=(const DemoDebateScript&) = delete;

    // The room's debate record and state 1: the topic starts `startsIn` from now, at the whole
    // second the record names (the room screen counts down to it and turns to the debate then);
    // how long from now that is. Whoever plays the debate begins it then.
    std::chrono::milliseconds announce(std::chrono::seconds startsIn = std::chrono::seconds(60));
    // State 2, the posts so far and a new post.
    void begin();
    // The final vote opens (the debate goes on).
    void openFinalVote();
    // From now on the final vote opens as soon as a vote for a side is heard (after its answer).
    void openFinalVoteOnVote();
    // State 3, the final counts with the blue side winning, and the prize when the user backed it.
    void runOut();
    // State 4.
    void end();

    // The debate level the service keeps for `user` (any thread).
    void setLevel(int user, Level level);
    // The vote props `user` holds (any thread).
    int props(int user) const;
    // From now on follows and fans are `follows`' (until then the host has kHostFans fans, and
    // whoever asks to follow him follows him already). Set before the client connects.
    void useFollows(Follows follows);

    // What the server received of the debate, one line each ("vote: side 1 (blue) on topic 812").
    std::vector<std::string> heard() const;
    size_t votes() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<std::string> heard;
        size_t votes = 0;
        bool finalVoteOnVote = false;
        int blue = kBlueVotes;
        int red = kRedVotes;
        int side = 0;              // the side the user backed in this topic (0: none)
        bool late = false;         // the final vote is open: votes for a side are too late
        std::set<int> backedBlue;  // who backed the blue side in this topic
        std::map<int, Level> levels;
        std::map<int, int> props;  // a user not in it holds kVoteProps
        Follows follows;
        int propsOf(int user) const {  // under the mutex
            const auto it = props.find(user);
            return it == props.end() ? kVoteProps : it->second;
        }
        // Notes what was asked (`line`) and gives the follows to answer it with.
        Follows followsFor(std::string line) {
            std::lock_guard lock(mutex);
            heard.push_back(std::move(line));
            return follows;
        }
    };
    TcpPeer& m_server;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace peers::demo
