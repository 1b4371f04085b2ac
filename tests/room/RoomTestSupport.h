#pragma once
// The room screen tests' fixture: the screen fixture of the shell plus a room screen whose
// view is loaded (so it observes "PostMessage"), a session with a small catalogue (faces,
// special faces, words, gifts, users), a recorder of the lines the screen posts and of the
// reports its handler took, and a loopback room the client can enter.

#include "base/CMutex.h"
#include "peers/base/TcpPeer.h"
#include "platform/foundation/NotificationCenter.h"
#include "room/AnchorView.h"
#include "shell/ScreenTestSupport.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace roomtest {

inline constexpr int kMe = 1000;
inline constexpr int kZhang = 2002;  // level 5, badges 0x3
inline constexpr int kLi = 2003;     // level 20
inline constexpr int kRobot = 2004;  // level 5

struct Line {
    std::string name;  // notification name
    std::string html;  // the line (std::string object), or "" for other objects
    platform::Value userInfo;
};

// Records the room's notifications, posted on any thread.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<Line> lines() const;
    std::vector<Line> lines(const std::string& name) const;
    std::vector<int> handledCodes() const;
    // Waits (bounded, real time) until `predicate` holds over the recorded lines and codes.
    bool waitFor(const std::function<bool(const std::vector<Line>&, const std::vector<int>&)>& predicate) const;
    bool waitLines(const std::string& name, size_t count) const;
    bool waitHandled(int code) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<Line> m_lines;
    std::vector<int> m_codes;
};

// The session's catalogue of the room tests (faces, special faces, words, gifts, users).
void fillSession();
// The person record of the room's user list.
platform::Value person(int level, int vp = 0, int managerLevel = 0, std::string gender = "男", int king = 0);
// What the host's level badge overlaps in the room's top bar: the back button (the bar's left
// item, 5 points in) or the drawn text of the host's name or fans count. "" when nothing.
std::string levelBadgeOverlaps(AnchorView& anchor);

class RoomScreenTest : public ScreenTest {
protected:
    RoomScreenTest();
    ~RoomScreenTest() override;

    // Feeds one report into the road, as the room client's receive thread does.
    static void feed(int code, int arg0 = 0, int arg1 = 0, void* record = nullptr);
    // Waits until the road has handled everything queued so far.
    static void settle();

    std::shared_ptr<AnchorView> anchor;
    std::unique_ptr<Recorder> recorder;
};

// A loopback room server and the room client entered into it with the road's callback. The
// room lists the user (kMe), kZhang, kLi and kRobot.
class EnteredRoom {
public:
    explicit EnteredRoom(Recorder& recorder);
    ~EnteredRoom();
    bool entered() const { return m_entered; }
    peers::TcpPeer& peer() { return m_peer; }

private:
    peers::TcpPeer m_peer;
    const std::shared_ptr<CMutex> m_mutex = std::make_shared<CMutex>();
    bool m_entered = false;
};

}  // namespace roomtest
