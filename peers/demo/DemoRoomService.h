#pragma once
// The demo service's room server on 127.0.0.1: it hands out the room key, accepts the enter
// request (after the key or with a password digest), names the media server, gives the
// room's media settings (the host's clip), the user's coins, the compressed user list (the
// host on the first microphone) and two public chat lines, and keeps the text of each chat
// line it hears. It answers the user's gifts (the result and the gift notice), user look-ups
// and world props (broadcast back to the room), and plays what others do in the room on cue:
// a luxury gift and a lucky win, and another user's spacecraft. Every frame the client sends
// is kept (TcpPeer); the service notes what it answered, one line per frame.

#include "peers/base/TcpPeer.h"
#include "peers/chat/RoomPeer.h"
#include "peers/demo/DemoDebateScript.h"
#include "peers/demo/Wallet.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace peers::demo {

class DemoRoomService {
public:
    struct ChatLine {
        int from;
        const char* name;
        const char* text;
    };
    static constexpr int64_t kRoomID = 50001;
    static constexpr int kHostID = 2001;
    static constexpr int kGuestID = 2002;
    static constexpr int kHostLevel = 26;
    static constexpr int kGuestLevel = 6;
    // The lines the room's others say after the entry, the host first.
    static constexpr ChatLine kChat[] = {
        {kHostID, "主播小美", "欢迎来到演示房间！"},
        {kGuestID, "张三", "晚上好，大家好"},
    };
    // The kind of coin change that sets the balance alone.
    static constexpr int64_t kCashChange = 5;
    // The user's coins on entering: enough for a world prop (1,000,000) and gifts.
    static constexpr int64_t kCoins = 2000000;
    // The gifts of the demo's catalogue the room plays: a luxury gift and a lucky gift.
    static constexpr int kLuxuryGift = 10;
    static constexpr int kLuckyGift = 3;
    // The world props, and what one costs the user (the price the world-prop dialog shows).
    static constexpr int kSpacecraft = 2001;
    static constexpr int kMissile = 2002;
    static constexpr int64_t kWorldPropPrice = 1000000;
    // The firework and the god of wealth of the catalogue, and their prices (paid as the room
    // answers them, from the value the request carries).
    static constexpr int kFirework = 502;
    static constexpr int kGodOfWealth = 510;
    static constexpr int64_t kFireworkPrice = 5000;
    static constexpr int64_t kGodOfWealthPrice = 10000;
    // The plain gifts' prices in coins, one each, as the catalogue gives them: the flower, the
    // lucky gift and the luxury gift.
    static constexpr int kFlower = 1;
    static constexpr int64_t kFlowerPrice = 100;
    static constexpr int64_t kLuckyGiftPrice = 10;
    static constexpr int64_t kLuxuryGiftPrice = 10000;
    // What one of gift `index` costs (a gift the catalogue does not hold costs a flower's).
    static constexpr int64_t giftPrice(int index) {
        return index == kLuckyGift ? kLuckyGiftPrice : index == kLuxuryGift ? kLuxuryGiftPrice : kFlowerPrice;
    }

    // Who a room has and what they say to an entering user: the demo room's host on the first
    // microphone and 张三, unless another room's are given.
    struct Cast {
        ChatLine host = kChat[0];
        int hostLevel = kHostLevel;
        ChatLine guest = kChat[1];
        int guestLevel = kGuestLevel;
        bool hostOnMicrophone = true;  // seen and heard (the media server relays the demo host only)
    };

    // `userID` and `nickname` are the entering user's; the media server listens on
    // 127.0.0.1:`mediaPort`.
    DemoRoomService(const std::string& userID, const std::string& nickname, uint16_t mediaPort);
    DemoRoomService(const std::string& userID, const std::string& nickname, uint16_t mediaPort, const Cast& cast);
    DemoRoomService(const DemoRoomService&) = delete;
    DemoRoomService& operator=(const DemoRoomService&) = delete;

    const char* host() const { return m_server.host(); }
    uint16_t port() const { return m_server.port(); }
    // The server itself: every frame the client sent is kept there.
    const TcpPeer& server() const { return m_server; }
    // For a script that adds answers of its own (handlers run on the server's thread).
    TcpPeer& server() { return m_server; }
    // A public chat line of user `from`, as the server tells the room: to everyone (user -1).
    static Bytes chatFrom(int from, std::string_view name, std::string_view text);
    // Sends a frame to everyone in the room (every open connection).
    void broadcast(std::string_view frame) { m_server.sendToAll(frame); }

    // The people the entry's user list names besides the entering user: the host and 张三 at
    // first; others come and go (any thread; the room is told by whoever calls). A person's level
    // is the second value of the user's "INFO" (room::levelInfo).
    void addPerson(const room::User& person);
    void removePerson(int id);
    std::vector<room::User> people() const;
    // How many are in the room: its people, and the user while a connection the user entered
    // on is open (any thread).
    int64_t headCount() const;
    // The nickname of a person in the room ("用户<id>" for one not in it).
    std::string nameOf(int id) const;
    // The user who entered last (the constructor's until someone enters).
    int self() const;
    // The level the entry's user list gives the entering user (1, a visitor's, unless set).
    void setSelfLevel(int level);
    // Takes `amount` from that user's coins; the coins left.
    int64_t spend(int64_t amount);
    // The user's coins are `wallet`'s from now on (a room of its own, kCoins, until then): the
    // entry gives its balance, gifts and whatever the room sells spend from it. Set before the
    // client connects.
    void useWallet(std::shared_ptr<Wallet> wallet);
    // Tells every connection on which the user entered the room its balance of `coins` (a coin
    // change that sets the balance), as the service's rooms learn of a payment (any thread).
    void tellCoins(int64_t coins);
    // Called on the server's thread after each entry was answered, with its connection (set
    // before the client connects).
    void setOnEntered(std::function<void(int client)> onEntered);
    // Called on the server's thread after each gift of the user was answered: the gift's index,
    // its receiver and how many.
    void setOnGift(std::function<void(int index, int to, int count)> onGift);

    // Called on the server's thread after each chat line was heard (set before the client connects).
    void setOnHeard(std::function<void()> onHeard);
    // The text of the last chat line heard ("(not GBK)" when it was not), and forgetting it.
    std::optional<std::string> heard() const;
    void forgetHeard();
    // The room's debate, played on demand.
    DemoDebateScript& debate() { return m_debate; }

    // Frames of `command` the client has sent so far (any thread).
    size_t received(uint32_t command) const { return m_server.commandCount(command); }
    // One line per gift, look-up and world prop the client sent and what the service answered
    // (any thread).
    std::vector<std::string> answered() const;

    // On cue, to the room: 张三 gives the host a luxury gift, then wins with a lucky gift
    // (once at 10 times).
    void playLuxuryGiftAndLuckyWin();
    // On cue: 张三 sends the host a spacecraft (platform 1 to platform 1), broadcast to the room.
    void playSpacecraft();

private:
    struct State {
        mutable std::mutex mutex;
        std::optional<std::string> text;
        std::function<void()> onHeard;
        std::function<void(int)> onEntered;
        std::function<void(int, int, int)> onGift;
        std::vector<std::string> answered;
        std::vector<room::User> people;
        std::map<int, std::string> former;  // those who were in the room and left, by number
        int self = 0;
        std::string selfName;
        int firstSelf = 0;  // the user the service was made for, and the name it knows
        std::string firstSelfName;
        int selfLevel = 1;
        std::map<int, int> entered;  // connection → the user who entered the room on it
        std::shared_ptr<Wallet> wallet = std::make_shared<Wallet>(kCoins);
        std::string nameOf(int id) const;  // under the mutex
        void note(std::string line) {
            std::lock_guard lock(mutex);
            answered.push_back(std::move(line));
        }
    };
    // Shared with the handlers, which run on the server's thread.
    std::shared_ptr<State> m_heard = std::make_shared<State>();
    TcpPeer m_server;
    // It answers each connection for the user who entered on it, and sells props for the
    // room's coins.
    DemoDebateScript m_debate{m_server,
                              [state = m_heard](int client) {
                                  std::lock_guard lock(state->mutex);
                                  const auto it = state->entered.find(client);
                                  return it == state->entered.end() ? 0 : it->second;
                              },
                              [state = m_heard] {
                                  std::lock_guard lock(state->mutex);
                                  return state->wallet;
                              }};
};

}  // namespace peers::demo
