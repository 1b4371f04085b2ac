#pragma once
// The room screen's seats: the thirteen microphone slots as the room reports them (the host
// list, a host taking a seat, the private microphones), the picture tokens that make the seat
// carousel fetch a fresh screenshot of a host, and that carousel under the video area (its data
// source and delegate). Owned by the room screen (AnchorView::seats()), which it never outlives;
// the carousel holds it through a pointer that shares the screen's ownership, weakly.
//
// Threads: the seat events (anchorListLoaded, anchorSeated, dealPrivatePhone, microphoneRefused)
// run on the room event worker under g_HandleMessageMutex (checked) and change the seat table under
// g_MicMutex, which the carousel reads on the main thread; the tokens (pictureToken, getShowImage)
// and reloadCarouselOnMain may be used on any thread (the token table is locked); the carousel and
// delayGetShowImage belong to the main thread and check it.

#include "platform/foundation/Value.h"
#include "platform/ui/composites/Carousel.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class ScreenHold;
class AnchorChatLines;
class AnchorLayout;
struct _TPrivateMicInfo;
namespace platform::ui {
class Label;
class WebImageView;
}  // namespace platform::ui

class AnchorSeats final : public platform::ui::CarouselDataSource, public platform::ui::CarouselDelegate {
public:
    // What the seats ask of the stage's parts made after them (wired by the screen): the media
    // part's video switches and its outputs' default pictures (made on the event worker), the video area's page
    // following the shown slot and its refusals, and the full screen's floating controls.
    struct Calls {
        std::function<void(int hostId)> initFirstVideoShow;
        std::function<void()> prepareDefaultFrames;
        std::function<void(int slot)> onChangeAnchor;
        std::function<void()> changAVView;
        std::function<void()> followShownPage;
        std::function<bool()> refuseWhenElsewhere;
        std::function<bool()> vipRefused;
        std::function<void()> showPrivateAlertView;
        std::function<void()> lockBtnShow;
        std::function<void()> floatAppear;
    };
    AnchorSeats(const ScreenHold& screen, AnchorChatLines& chatLines, AnchorLayout& layout);
    ~AnchorSeats() override;
    AnchorSeats(const AnchorSeats&) = delete;
    AnchorSeats& operator=(const AnchorSeats&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // The picture address of a user without token and with one.
    static std::string showImageAddress(int userId);
    static std::string showImageAddress(const std::string& userId, const std::string& token);
    // A new picture token: a random number up to 2147483647 and the current minute ("mm").
    static std::string makePictureToken();
    // The token of the newest picture request of a user ("" when none).
    std::string pictureToken(const std::string& userId) const;
    // A new token for the user (the cached picture of the old one forgotten), then the carousel
    // reloaded; and the same again 10 s later (main thread).
    void getShowImage(const std::string& userId);
    void delayGetShowImage(const std::string& userId);
    void initAnchorList() {}
    // The carousel reloaded, queued on the main thread.
    void reloadCarouselOnMain();

    // The seat events (each takes its record over and frees it).
    void anchorListLoaded(int firstHostId);
    void anchorSeated(int seat, int userId);
    void dealPrivatePhone(std::shared_ptr<_TPrivateMicInfo> info);
    // A microphone request of a user in the room refused: its line in the public panel.
    void microphoneRefused(int result, int userId);

    // The carousel: made into `parent` with the private slots emptied (view load); one item view
    // per slot (a placeholder for index -1); a tap on a slot shows its host (private slots for VIP
    // users only).
    void initCarouselView(platform::ui::View& parent);
    const std::shared_ptr<platform::ui::Carousel>& carousel() const { return m_carousel; }
    std::shared_ptr<platform::ui::View> carouselViewForItemAtIndex(int index, std::shared_ptr<platform::ui::View> view);
    void carouselDidSelectItemAtIndex(int index);

    // The carousel's data source and delegate.
    int numberOfItemsInCarousel(platform::ui::Carousel& carousel) override;
    int numberOfVisibleItemsInCarousel(platform::ui::Carousel& carousel) override;
    int numberOfPlaceholdersInCarousel(platform::ui::Carousel& carousel) override;
    std::shared_ptr<platform::ui::View> carouselViewForItemAtIndexReusingView(
        platform::ui::Carousel& carousel, int index, std::shared_ptr<platform::ui::View> view) override;
    std::shared_ptr<platform::ui::View> carouselPlaceholderViewAtIndexReusingView(
        platform::ui::Carousel& carousel, int index, std::shared_ptr<platform::ui::View> view) override;
    double carouselItemWidth(platform::ui::Carousel& carousel) override;
    bool carouselShouldWrap(platform::ui::Carousel& carousel, bool wrap) override;
    double carouselItemAlphaForOffset(platform::ui::Carousel& carousel, double offset) override;
    void carouselDidScroll(platform::ui::Carousel& carousel) override;
    void carouselDidSelectItemAtIndex(platform::ui::Carousel& carousel, int index) override;

private:
    void setPictureToken(const std::string& userId, const std::string& token);
    // The shown slot changed under the screen: the switch and the pages follow on the main thread.
    void followShownSlotOnMain();
    // An item's picture: the host's screenshot with his newest token, or "暂无" for an empty slot.
    void showHostOfSlot(int user, platform::ui::WebImageView& picture, platform::ui::Label& name);

    const ScreenHold& m_screen;
    Calls m_calls;
    AnchorChatLines& m_chatLines;
    AnchorLayout& m_layout;
    // Guards m_randomDic: the seat events renew tokens on the handler's thread, the carousel
    // reads them on the main thread.
    mutable std::mutex m_randomDicMutex;
    platform::Value m_randomDic;
    std::shared_ptr<platform::ui::Carousel> m_carousel;
};
