#pragma once
// The gift picker of the room screen (398 points high): one page of gift cells per gift
// category chosen by the tab strip, the user's coins and score, the recharge, person, count
// and close buttons. A tapped gift is checked (login, target) on a worker and goes to the
// send road as "SendGift"; refusals go out as local notices on "SendPublicChatMessage".
// Views on the main thread; the worker reads only what the main thread handed it.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/views/View.h"
#include "room/gifts/GiftHeadView.h"
#include "room/gifts/GiftItem.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class Label;
class ScrollView;
}  // namespace platform::ui

class GiftViewDelegate {
public:
    virtual ~GiftViewDelegate() = default;
    virtual void creatPeopleViewFromGiftView() = 0;
    virtual void giftDownFromGiftView() = 0;
    virtual void pushTorechargeView() = 0;
};

class GiftView : public platform::ui::View, public GiftItemDelegate, public GiftHeadViewDelegate {
public:
    static constexpr double kHeight = 398;
    static constexpr double kPageHeight = 255;

    // `shouldSend` is the send road's gift flag, raised right before each post.
    static std::shared_ptr<GiftView> make(const platform::ui::Rect& frame,
                                          std::shared_ptr<std::atomic<bool>> shouldSend);
    GiftView(const platform::ui::Rect& frame, std::shared_ptr<std::atomic<bool>> shouldSend);
    ~GiftView() override;

    // Builds the tabs and pages from the session's catalogue (once).
    void setGiftItem();
    void setDelegate(std::weak_ptr<GiftViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // Told the chosen person's id (tag) whenever it changes.
    void setPeopleSelectHandler(std::function<void(int)> handler) { m_peopleSelectHandler = std::move(handler); }

    void selectedGift(int position) override;
    void switchButtonClick(int position) override;
    void selectGiftCount();
    // "-1" or a user id of the room's user list.
    void updatePeopleNameOfGift(const platform::Notification& notification);
    // An array of two numbers: coins and score.
    void updateUserCash(const platform::Notification& notification);

    const std::shared_ptr<platform::ui::Button>& people_select_btn() const { return m_peopleSelectBtn; }
    const std::shared_ptr<platform::ui::Button>& num_btn() const { return m_numBtn; }
    const std::vector<std::string>& num_array() const { return m_numArray; }
    const std::shared_ptr<platform::ui::Label>& goldLabel() const { return m_goldLabel; }
    const std::shared_ptr<platform::ui::Label>& scoreLabel() const { return m_scoreLabel; }
    const std::shared_ptr<platform::ui::Button>& close_btn() const { return m_closeBtn; }
    const std::shared_ptr<platform::ui::Button>& recharge_btn() const { return m_rechargeBtn; }
    const std::shared_ptr<GiftHeadView>& headView() const { return m_headView; }
    // The gift pages in category order.
    std::vector<std::shared_ptr<platform::ui::ScrollView>> pages() const;

    std::string className() const override { return "GiftView"; }

private:
    void build();
    void observe();

    std::shared_ptr<std::atomic<bool>> m_shouldSend;
    std::weak_ptr<GiftViewDelegate> m_delegate;
    std::function<void(int)> m_peopleSelectHandler;
    std::shared_ptr<platform::ui::Button> m_peopleSelectBtn, m_numBtn, m_closeBtn, m_rechargeBtn;
    std::shared_ptr<platform::ui::Label> m_goldLabel, m_scoreLabel;
    std::vector<std::string> m_numArray{"1", "18", "38", "99", "888", "999", "1314", "9999"};
    std::shared_ptr<GiftHeadView> m_headView;
    bool m_built = false;
};
