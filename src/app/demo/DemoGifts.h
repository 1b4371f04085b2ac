#pragma once
// Steps of `corvina --demo` in the room, after its chat lines: a gift sent through the room
// screen's gift picker (the host's name tapped in the public panel, the quick menu's "礼物", a
// person and a count from the picker's sheets, a tap on the gift), and the marquees of what others do in the room — a
// luxury gift and a lucky win the room's server plays on cue. The pilot only taps and reads the screens; the marquee
// watch looks at the room's video area on every main-loop pass while later steps run (a prize marquee waits behind the
// gift marquee for that one's whole display time). Main thread.

#include "app/demo/DemoMarqueeShots.h"
#include "platform/foundation/Clock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DemoRoom;
class PMarquee;
namespace platform {
class Timer;
}

// Notes every marquee (tag 888) that appears over the room's video area: its texts, place and
// display time, and when it appeared.
class DemoMarqueeWatch {
public:
    struct Seen {
        std::string kind;   // "gift", "prize" or "world prop"
        std::string texts;  // the texts, separated by spaces
        double x = 0, y = 0, width = 0, height = 0;
        int holdSeconds = 0;     // how long its queue holds it on screen
        double passSeconds = 0;  // one pass of its row
        int laps = 0;
        double appearedAfter = 0;  // seconds since the watch started
    };

    // `out`: where the looks at the marquees in a window go (DemoMarqueeShots).
    DemoMarqueeWatch(DemoRoom& room, const std::string& out);
    ~DemoMarqueeWatch();
    DemoMarqueeWatch(const DemoMarqueeWatch&) = delete;
    DemoMarqueeWatch& operator=(const DemoMarqueeWatch&) = delete;

    // Looks at the video area now (the watch also looks by itself every 50 ms).
    void look();
    const std::vector<Seen>& seen() const { return m_seen; }
    // Seconds since the watch started.
    double elapsed() const;
    size_t count(const std::string& kind) const;
    static std::string describe(const Seen& marquee);
    const DemoMarqueeShots& shots() const { return m_shots; }

private:
    DemoRoom& m_room;
    platform::Nanos m_start;
    std::vector<std::weak_ptr<PMarquee>> m_known;
    std::vector<Seen> m_seen;
    std::shared_ptr<platform::Timer> m_timer;
    DemoMarqueeShots m_shots;
};

class DemoGifts {
public:
    // The person and count chosen in the picker, and the gift tapped.
    static constexpr const char* kPerson = "主播小美";
    static constexpr const char* kCount = "18";
    static constexpr const char* kGift = "鲜花";

    explicit DemoGifts(DemoRoom& room) : m_room(room) {}

    // Sends the gift through the picker and waits until the room's server has it and the
    // gift-record panel shows its line. Transcript lines into `lines`.
    bool sendGift(std::chrono::seconds timeout, const std::function<bool()>& stopped, std::vector<std::string>& lines,
                  std::string& error);
    // The room's server plays a luxury gift and a lucky win; waits until the gift marquee
    // shows and the lucky win's public line is written. The prize marquee follows later.
    bool luxuryAndLuckyWin(DemoMarqueeWatch& watch, std::chrono::seconds timeout, const std::function<bool()>& stopped,
                           std::vector<std::string>& lines, std::string& error);
    // Runs the main loop until the prize marquee has shown (bounded by its queue's hold and
    // `slack`), then lists every marquee seen.
    bool reportMarquees(DemoMarqueeWatch& watch, std::chrono::seconds slack, const std::function<bool()>& stopped,
                        std::vector<std::string>& lines, std::string& error);

    // Closes, with their "关闭", the pages shown over the room screen; a line for each.
    static std::vector<std::string> closePagesOverRoom(DemoRoom& room, std::chrono::seconds timeout);
    // Opens the gift picker through the room screen's quick menu. Shared with the world props.
    static bool openPicker(DemoRoom& room, std::chrono::seconds timeout, std::string& error);
    // Chooses `row` of the picker sheet on screen (turning its wheel) and taps "完成".
    static bool chooseInSheet(const std::string& row, std::string& error);

private:
    // The steps of sendGift, in order: the host's name tapped in the public panel, the person
    // and count chosen in the opened picker's sheets, the gift tapped and its record awaited.
    bool tapHostName(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                     std::vector<std::string>& lines, std::string& error);
    bool choosePersonAndCount(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                              std::vector<std::string>& lines, std::string& error);
    bool tapGiftUntilRecorded(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                              std::vector<std::string>& lines, std::string& error);
    // The gift-record panel's line of the gift sent (empty before it is written).
    std::string giftRecordLine() const;
    // The server's record of the gift and the panels' lines of it.
    void reportGiftSent(std::vector<std::string>& lines);

    DemoRoom& m_room;
};
