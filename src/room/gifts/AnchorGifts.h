#pragma once
// The room screen's gift part: the gift, prop, notice and prize lines of the room, the three
// marquees over the video area and the gift picker's place in the screen. Owned by the screen
// (AnchorView::gifts()), which it never outlives.
//
// Threads: the display operations (displayGiftMessage, displayGiftMessageOfLuxurious,
// displayTempPostMessage, displayLuckWinMessage) run on the room event worker under
// g_HandleMessageMutex (checked); the marquee observers (showGiftMarquee, showBriskoPMarquee,
// showWorldPropsPMarquee) on any thread, they only queue. Everything else belongs to the main
// thread and checks it.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"
#include "platform/ui/views/Color.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class ScreenHold;
class AnchorSide;
class AnchorChatPanels;
class AnchorChatLines;
class AnchorInput;
class RoomTool;
class CGiftItem;
class GiftView;
class GiftViewDelegate;
class MarqueeHold;
struct _TAVOddsRes;
struct _TAVTempPost;
namespace platform::ui {
class View;
}

class AnchorGifts {
public:
    // What the gift part asks of the parts made after it (wired by the screen): the world-prop
    // animation shown after a world prop (the send road's), the room left for good (the leaving
    // part's; asked on a worker), the video area the marquees run over, and the screen's
    // location restored when the picker goes down.
    struct Calls {
        std::function<void(int missile)> worldPropsAnimationShow;
        std::function<bool()> isExitRoom;
        std::function<std::shared_ptr<platform::ui::View>()> videoArea;
        std::function<void()> restoreViewLocation;
    };
    AnchorGifts(const ScreenHold& screen, RoomTool& tool, AnchorSide& side, AnchorChatPanels& chatPanels,
                AnchorChatLines& chatLines, AnchorInput& input);
    ~AnchorGifts();
    AnchorGifts(const AnchorGifts&) = delete;
    AnchorGifts& operator=(const AnchorGifts&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // The handler's displays (each takes its record over and frees it).
    void displayGiftMessage(std::shared_ptr<CGiftItem> gift);
    void displayGiftMessageOfLuxurious(std::shared_ptr<CGiftItem> gift);
    void displayLuckWinMessage(std::shared_ptr<_TAVOddsRes> odds);
    void displayTempPostMessage(std::shared_ptr<_TAVTempPost> notice);

    // The gift picker, made once with the view and raised by the input's giftAction.
    void createGiftView(std::shared_ptr<std::atomic<bool>> shouldSend);
    const std::shared_ptr<GiftView>& giftView() const { return m_giftView; }
    void giftDownFromGiftView();
    // Raises the picker from the bottom edge.
    void raiseGiftView();
    // Places the picker (height 398) at y.
    void placeGiftView(double y);

    // Marquees: the two queues are made with the view, the observers registered with it.
    void startMarquees();
    // Drops the marquees not yet shown and cuts the queues' holds short for good (the room is left).
    void cancelMarquees();
    // The person chosen in the gift picker (its person button's tag; below 1 none); read by the
    // send road on the posting thread.
    int giftPeopleSelectTag() const { return m_giftPeopleSelectTag.load(); }
    void setGiftPeopleSelectTag(int tag) { m_giftPeopleSelectTag.store(tag); }
    // Marquee observers (any thread; they queue) and their main-thread halves.
    void showGiftMarquee(const platform::Notification& notification);
    void showBriskoPMarquee(const platform::Notification& notification);
    void showWorldPropsPMarquee(const platform::Notification& notification);
    void showGiftMarqueeOnMainThread(const platform::Notification& notification);
    void showBriskoPMarqueeOnMainThread(const platform::Notification& notification);
    void showWorldPropsPMarqueeOnMainThread(const platform::Notification& notification);
    // The view marquees run over (the video area; the whole view before it is made).
    std::shared_ptr<platform::ui::View> marqueeArea();
    // The room's colour rule (FileHelperAPI::colorWithHexString1).
    static platform::ui::Color colorWithHexString(std::string_view text);
    // Display names of the service's platforms ("Vemora" for codes without a sister platform).
    static std::string platformName(int code);

private:
    struct GiftParties;
    void showLuxuriousGift(const GiftParties& parties, int index, int count);
    void showWorldProp(const GiftParties& parties, bool missile, int fromPlatform, int toPlatform,
                       const std::string& advice, const std::string& sendTime);
    // Posts "GiftMarquee" with `info` and the gift's picture (event thread; never waits for a
    // download).
    void postGiftMarquee(platform::Value info, int index, std::shared_ptr<const platform::Value> giftsMap,
                         const std::string& root);
    // Under the status lock: a current catalogue (2) is marked for reloading (1).
    static void markItemConfigForReload();
    // Queues `show` on the main thread and then holds `queue` for `seconds` of the clock.
    void queueMarquee(platform::OperationQueue* queue, int seconds, std::function<void(AnchorGifts&)> show);

    const ScreenHold& m_screen;
    Calls m_calls;
    RoomTool& m_tool;
    AnchorSide& m_side;
    AnchorChatPanels& m_chatPanels;
    AnchorChatLines& m_chatLines;
    AnchorInput& m_input;
    std::shared_ptr<GiftView> m_giftView;
    std::shared_ptr<GiftViewDelegate> m_giftViewRelay;
    std::unique_ptr<platform::OperationQueue> m_pmOperationQueue;
    std::unique_ptr<platform::OperationQueue> m_worldPropsPMOperationQueue;
    std::atomic<int> m_giftPeopleSelectTag{0};
    // Holds the marquee queues for the display times; cut short when the room is left for
    // good and when the screen goes (declared last: it wakes the queues before they are
    // waited for).
    struct MarqueeHoldOwner {
        MarqueeHoldOwner();
        ~MarqueeHoldOwner();
        std::shared_ptr<MarqueeHold> hold;
    };
    MarqueeHoldOwner m_marqueeHold;
};
