#include "peers/demo/DemoRoomService.h"

#include "peers/chat/RoomPeer.h"
#include "peers/demo/DemoClip.h"
#include "peers/demo/DemoFault.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "protocol/room/RoomCommands.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace peers::demo {

namespace {

Bytes chatLine(const DemoRoomService::ChatLine& line) {
    return DemoRoomService::chatFrom(line.from, line.name, line.text);
}

int32_t field(const std::string& payload, size_t offset) { return static_cast<int32_t>(readU32(payload, offset)); }

// The NUL-ended text of a fixed field.
std::string text(const std::string& payload, size_t offset, size_t width) {
    if (offset >= payload.size()) return {};
    std::string out = payload.substr(offset, width);
    out.resize(out.find('\0') == std::string::npos ? out.size() : out.find('\0'));
    return out;
}

// The send time the room's server writes into a luxury gift or world prop: its own clock's time
// of day, "HH:mm:ss", whole within the record's 12-byte field (the sender's time text, of
// which only the first 12 characters fit, is not passed on).
std::string sendTime() { return platform::formatDate(platform::Clock::current().wall(), "HH:mm:ss"); }

// The user number of an enter request: at 32 of the body after the room key, at 0 of the
// digest form's.
int enteringUser(const Frame& frame) {
    return std::atoi(text(frame.payload, frame.command == ROOM_CMD_ENTER ? 32 : 0, 20).c_str());
}

}  // namespace

Bytes DemoRoomService::chatFrom(int from, std::string_view name, std::string_view text) {
    return room::chatLine(3, "", "",
                          room::logXml({{"B", "0"},
                                        {"I", "0"},
                                        {"U", "0"},
                                        {"FC", "0"},
                                        {"Fr", room::base64Gbk(name)},
                                        {"To", room::base64Gbk("所有人")},
                                        {"CF", std::to_string(from)},
                                        {"CT", "-1"},
                                        {"Ft", "宋体"},
                                        {"Fs", "12"},
                                        {"Tx", std::string(text)}}));
}

std::string DemoRoomService::State::nameOf(int id) const {
    if (id == self) return selfName;
    for (const auto& user : people)
        if (user.id == id) return user.nick;
    // Someone who left is still known by name: a gift or a prop can go to them afterwards.
    if (const auto it = former.find(id); it != former.end()) return it->second;
    return fmt::format("用户{}", id);
}

DemoRoomService::DemoRoomService(const std::string& userID, const std::string& nickname, uint16_t mediaPort)
    : DemoRoomService(userID, nickname, mediaPort, Cast{}) {}

DemoRoomService::DemoRoomService(const std::string& userID, const std::string& nickname, uint16_t mediaPort,
                                 const Cast& cast) {
    m_server.onConnect([](TcpPeer& peer, int client) { peer.send(room::roomKey("DEMO42"), client); });
    const auto person = [](int id, std::string account, std::string nick) {
        room::User user;
        user.id = id;
        user.account = std::move(account);
        user.nick = std::move(nick);
        return user;
    };
    const int self = std::atoi(userID.c_str());
    m_heard->self = m_heard->firstSelf = self;
    m_heard->selfName = m_heard->firstSelfName = nickname;
    // The user the service was made for has the demo user's debate record; anyone else who
    // enters (a guest, a new account) has none.
    m_debate.setLevel(self, DemoDebateScript::kDemoUserLevel);
    m_heard->people = {person(cast.host.from, "host", cast.host.name),
                       person(cast.guest.from, "guest", cast.guest.name)};
    m_heard->people[0].info = room::levelInfo(cast.hostLevel);
    m_heard->people[1].info = room::levelInfo(cast.guestLevel);
    const auto nameOf = [state = m_heard](int id) {
        std::lock_guard lock(state->mutex);
        return state->nameOf(id);
    };
    auto accept = [state = m_heard, person, mediaPort, cast](TcpPeer& peer, const Frame& frame) {
        if (demoFault() == DemoFault::RoomRefused) {  // the user is on the room's black list
            room::EnterReply refused;
            refused.result = 6;
            peer.send(room::enterReply(refused), frame.client);
            return;
        }
        std::vector<room::User> people;
        std::function<void(int)> onEntered;
        std::shared_ptr<Wallet> wallet;
        {
            std::lock_guard lock(state->mutex);
            // Whoever enters is the room's own user from now on (the account signed in may
            // have changed since the service started).
            if (const int entering = enteringUser(frame); entering > 0 && entering != state->self) {
                state->self = entering;
                state->selfName = entering == state->firstSelf ? state->firstSelfName : fmt::format("用户{}", entering);
            }
            state->entered[frame.client] = state->self;
            people.push_back(person(state->self, "demo", state->selfName));
            people.back().info = room::levelInfo(state->selfLevel);
            people.insert(people.end(), state->people.begin(), state->people.end());
            onEntered = state->onEntered;
            wallet = state->wallet;
        }
        const int64_t coins = wallet->coins();
        peer.send(room::enterReply({}), frame.client);
        peer.send(room::avHead(coins, 500, 0), frame.client);
        peer.send(room::avServerAddress("127.0.0.1;", std::to_string(mediaPort) + ";", "", ""), frame.client);
        // The room's media: the clip's H.264 pictures and MP3 sound, a play delay of twice "abt".
        peer.send(room::avConfig(
                      1, 0,
                      fmt::format("<vt>0</vt><vw>{}</vw><vh>{}</vh><vf>{}</vf><vr>0</vr><at>0</at><as>{}</as>"
                                  "<ac>1</ac><abs>16</abs><ar>0</ar><ab>1</ab><abt>100</abt>",
                                  DemoClip::kWidth, DemoClip::kHeight, DemoClip::kFrameRate, DemoClip::kSampleRate)),
                  frame.client);
        std::vector<room::Host> hosts;
        if (cast.hostOnMicrophone) hosts.push_back({cast.host.from, 0});
        peer.send(room::userList(people, {}, hosts), frame.client);
        // The coins as they stand (a returning user's).
        peer.send(room::coinChange(4, coins, 500), frame.client);
        for (const ChatLine& line : {cast.host, cast.guest}) peer.send(chatLine(line), frame.client);
        if (onEntered) onEntered(frame.client);
    };
    // A gift of the user (index at 4, receiver at 24, count at 44 of the body): paid from the
    // coins at 100 each; the result to the sender and the notice to the room.
    m_server.on(ROOM_CMD_GIFT, [state = m_heard](TcpPeer& peer, const Frame& frame) {
        const int32_t index = field(frame.payload, 4), to = field(frame.payload, 24), count = field(frame.payload, 44);
        int self = 0;
        std::function<void(int, int, int)> onGift;
        std::shared_ptr<Wallet> wallet;
        {
            std::lock_guard lock(state->mutex);
            self = state->self;
            onGift = state->onGift;
            wallet = state->wallet;
        }
        // A count of none or less gives nothing (result -2); one the coins do not cover is refused
        // (result -1, with the balance as it stands); neither costs anything nor reaches the room.
        const std::optional<int64_t> coins =
            count > 0 ? wallet->spendIfCovered(static_cast<int64_t>(count) * giftPrice(index)) : std::nullopt;
        if (!coins) {
            const int32_t result = count > 0 ? -1 : -2;
            const int64_t left = wallet->coins();
            state->note(fmt::format("0x{:x} gift {} × {} to {}: result {} (coins {}), nothing given", ROOM_CMD_GIFT,
                                    index, count, to, result, left));
            peer.send(room::giftResult(index, result, self, to, static_cast<int32_t>(left), 500), frame.client);
            return;
        }
        // Noted before the answer goes: whoever has the answer finds the note.
        state->note(fmt::format("0x{:x} gift {} × {} to {}: result 1 (coins left {}) and the gift notice",
                                ROOM_CMD_GIFT, index, count, to, *coins));
        peer.send(room::giftResult(index, 1, self, to, static_cast<int32_t>(*coins), 500), frame.client);
        peer.sendToAll(room::giftNotice(index, self, to, count, count));
        if (onGift) onGift(index, to, count);
    });
    // A look-up of a user number (at 4 of the body; platform at 32): found in the room.
    m_server.on(ROOM_CMD_SEARCH_USER, [state = m_heard, nameOf](TcpPeer& peer, const Frame& frame) {
        const int32_t id = field(frame.payload, 4), platformCode = field(frame.payload, 32);
        const std::string nick = nameOf(id);
        state->note(fmt::format("0x{:x} look-up of {} on platform {}: found \"{}\"", ROOM_CMD_SEARCH_USER, id,
                                platformCode, nick));
        peer.send(room::searchAnswer(0, id, 0, room::base64Gbk(nick), platformCode, 1), frame.client);
    });
    // A world prop of the user: paid from the coins at kWorldPropPrice, the new balance to the
    // sender, then broadcast back to the room as sent; one the coins do not cover is refused
    // to the sender alone (result -1) and costs nothing.
    m_server.on(ROOM_CMD_LUXURY_GIFT, [state = m_heard](TcpPeer& peer, const Frame& frame) {
        room::Luxury prop;
        prop.index = field(frame.payload, 0);
        prop.to = field(frame.payload, 16);
        std::shared_ptr<Wallet> wallet;
        {
            std::lock_guard lock(state->mutex);
            prop.from = state->self;
            prop.fromName = state->selfName;
            prop.toName = state->nameOf(prop.to);
            wallet = state->wallet;
        }
        prop.time = sendTime();
        prop.advice = platform::gbkToUtf8(text(frame.payload, 156, 50)).value_or("");
        prop.toPlatform = field(frame.payload, 260);
        prop.fromPlatform = field(frame.payload, 272);
        const std::optional<int64_t> coins = wallet->spendIfCovered(kWorldPropPrice);
        if (!coins) {
            state->note(fmt::format("0x{:x} world prop {} to {}: refused, the coins ({}) do not cover {}",
                                    ROOM_CMD_LUXURY_GIFT, prop.index, prop.to, wallet->coins(), kWorldPropPrice));
            prop.result = -1;
            peer.send(room::luxury(prop), frame.client);
            return;
        }
        state->note(fmt::format(
            "0x{:x} world prop {} to {} (platform {}), message \"{}\": broadcast to the room, {} coins paid ({} left)",
            ROOM_CMD_LUXURY_GIFT, prop.index, prop.to, prop.toPlatform, prop.advice, kWorldPropPrice, *coins));
        peer.send(room::coinChange(DemoRoomService::kCashChange, *coins, 0), frame.client);
        peer.sendToAll(room::luxury(prop));
    });
    // A chat line of the user: its "Tx" in GBK inside the XML after the 28 bytes of the body's
    // head. The others in the room hear it (the sender shows its own line itself).
    // A whisper (the private flag, the body's first byte) is for its receiver ("CT") alone: the
    // others do not get it, and the host hears only what is said to the room or to him.
    m_server.on(ROOM_CMD_CHAT, [heard = m_heard](TcpPeer& peer, const Frame& frame) {
        const std::string& body = frame.payload;
        const size_t open = body.find("<Tx>"), close = body.find("</Tx>");
        if (open == std::string::npos || close == std::string::npos || close < open) return;
        const auto text = platform::gbkToUtf8(std::string_view(body).substr(open + 4, close - open - 4));
        const bool whisper = !body.empty() && body[0] != 0;
        const size_t to = body.find("<CT>");
        const int receiver = to == std::string::npos ? 0 : std::atoi(body.c_str() + to + 4);
        const bool toHost = receiver <= 0 || receiver == kHostID;
        std::function<void()> onHeard;
        ChatLine line{0, "", ""};
        std::string name;
        {
            std::lock_guard lock(heard->mutex);
            if (toHost) {
                heard->text = text.value_or("(not GBK)");
                onHeard = heard->onHeard;
            }
            line.from = heard->self;
            name = heard->selfName;
        }
        if (text && !whisper) {
            line.name = name.c_str();
            line.text = text->c_str();
            peer.sendToAll(chatLine(line), frame.client);
        }
        if (onHeard) onHeard();
    });
    m_server.on(ROOM_CMD_ENTER, accept);      // enter after the room key
    m_server.on(ROOM_CMD_ENTER_MD5, accept);  // enter with a password digest
}

void DemoRoomService::addPerson(const room::User& person) {
    std::lock_guard lock(m_heard->mutex);
    for (auto& user : m_heard->people)
        if (user.id == person.id) {
            user = person;
            return;
        }
    m_heard->people.push_back(person);
}

void DemoRoomService::removePerson(int id) {
    std::lock_guard lock(m_heard->mutex);
    for (const auto& user : m_heard->people)
        if (user.id == id) m_heard->former[id] = user.nick;
    std::erase_if(m_heard->people, [id](const room::User& user) { return user.id == id; });
}

std::vector<room::User> DemoRoomService::people() const {
    std::lock_guard lock(m_heard->mutex);
    return m_heard->people;
}

int64_t DemoRoomService::headCount() const {
    std::vector<int> connections;
    size_t people = 0;
    {
        std::lock_guard lock(m_heard->mutex);
        people = m_heard->people.size();
        for (const auto& [client, user] : m_heard->entered) connections.push_back(client);
    }
    const bool in = std::any_of(connections.begin(), connections.end(), [this](int c) { return m_server.isOpen(c); });
    return static_cast<int64_t>(people) + (in ? 1 : 0);
}

std::string DemoRoomService::nameOf(int id) const {
    std::lock_guard lock(m_heard->mutex);
    return m_heard->nameOf(id);
}

int DemoRoomService::self() const {
    std::lock_guard lock(m_heard->mutex);
    return m_heard->self;
}

void DemoRoomService::setSelfLevel(int level) {
    std::lock_guard lock(m_heard->mutex);
    m_heard->selfLevel = level;
}

int64_t DemoRoomService::spend(int64_t amount) {
    std::shared_ptr<Wallet> wallet;
    {
        std::lock_guard lock(m_heard->mutex);
        wallet = m_heard->wallet;
    }
    return wallet->spend(amount);
}

void DemoRoomService::tellCoins(int64_t coins) {
    std::vector<int> connections;
    {
        std::lock_guard lock(m_heard->mutex);
        for (const auto& [client, user] : m_heard->entered) connections.push_back(client);
    }
    const Bytes change = room::coinChange(kCashChange, coins, 0);
    for (const int client : connections) m_server.send(change, client);  // a closed one takes nothing
}

void DemoRoomService::useWallet(std::shared_ptr<Wallet> wallet) {
    if (!wallet) return;
    std::lock_guard lock(m_heard->mutex);
    m_heard->wallet = std::move(wallet);
}

void DemoRoomService::setOnEntered(std::function<void(int client)> onEntered) {
    std::lock_guard lock(m_heard->mutex);
    m_heard->onEntered = std::move(onEntered);
}

void DemoRoomService::setOnGift(std::function<void(int index, int to, int count)> onGift) {
    std::lock_guard lock(m_heard->mutex);
    m_heard->onGift = std::move(onGift);
}

void DemoRoomService::setOnHeard(std::function<void()> onHeard) {
    std::lock_guard lock(m_heard->mutex);
    m_heard->onHeard = std::move(onHeard);
}

std::vector<std::string> DemoRoomService::answered() const {
    std::lock_guard lock(m_heard->mutex);
    return m_heard->answered;
}

namespace {

// One of `index` from the guest to the host, as the room's server tells the room.
room::Luxury fromGuestToHost(int32_t index) {
    room::Luxury gift;
    gift.index = index;
    gift.num = 1;
    gift.from = DemoRoomService::kGuestID;
    gift.to = DemoRoomService::kHostID;
    gift.fromName = DemoRoomService::kChat[1].name;
    gift.toName = DemoRoomService::kChat[0].name;
    gift.time = sendTime();
    return gift;
}

}  // namespace

void DemoRoomService::playLuxuryGiftAndLuckyWin() {
    m_server.sendToAll(room::luxury(fromGuestToHost(kLuxuryGift)));
    // The lucky gift's winnings: gift index, sender, prize, then the wins at 10, 50, 100 and
    // 500 times.
    m_server.sendToAll(room::addMoney({0, 0, 0, kLuckyGift, kGuestID, 0, 100, 1, 0, 0, 0}));
}

void DemoRoomService::playSpacecraft() {
    room::Luxury prop = fromGuestToHost(kSpacecraft);
    prop.advice = "送你上天";
    prop.toPlatform = 1;
    prop.fromPlatform = 1;
    m_server.sendToAll(room::luxury(prop));
}

std::optional<std::string> DemoRoomService::heard() const {
    std::lock_guard lock(m_heard->mutex);
    return m_heard->text;
}

void DemoRoomService::forgetHeard() {
    std::lock_guard lock(m_heard->mutex);
    m_heard->text.reset();
}

}  // namespace peers::demo
