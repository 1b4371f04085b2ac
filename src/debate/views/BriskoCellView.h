#pragma once
// One debate topic tile: the cover picture with the room number, a live, about-to-begin or
// play-count badge, and the title; a tap asks the delegate to open the topic. Main thread only.

#include "debate/views/BriskoCellViewDelegate.h"
#include "platform/ui/views/View.h"

#include <memory>

namespace platform::ui {
class Button;
class ImageView;
class Label;
class WebImageView;
}  // namespace platform::ui

class Brisko;
class Room;

class BriskoCellView : public platform::ui::View {
public:
    static std::shared_ptr<BriskoCellView> initWithFrame(const platform::ui::Rect& frame);
    explicit BriskoCellView(const platform::ui::Rect& frame);

    // Shows the topic; a state other than live, not begun or over leaves the badges as they were.
    void setBrisko(const std::shared_ptr<Brisko>& topic);
    const std::shared_ptr<Brisko>& brisko() const { return m_brisko; }

    void setDelegate(const std::shared_ptr<BriskoCellViewDelegate>& delegate) { m_delegate = delegate; }

    const std::shared_ptr<platform::ui::WebImageView>& liveImageView() const { return m_liveImageView; }
    const std::shared_ptr<platform::ui::Label>& numLabel() const { return m_numLabel; }
    const std::shared_ptr<platform::ui::ImageView>& liveImage() const { return m_liveImage; }
    const std::shared_ptr<platform::ui::ImageView>& soonBeginImage() const { return m_soonBeginImage; }
    const std::shared_ptr<platform::ui::ImageView>& playNumBg() const { return m_playNumBg; }
    const std::shared_ptr<platform::ui::Label>& playNumLabel() const { return m_playNumLabel; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ui::Button>& button() const { return m_button; }

    std::string className() const override { return "BriskoCellView"; }

private:
    void build();
    void showBadges(bool live, bool soon, bool playCount);

    std::shared_ptr<Brisko> m_brisko;
    std::shared_ptr<Room> m_room;
    std::weak_ptr<BriskoCellViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::WebImageView> m_liveImageView;
    std::shared_ptr<platform::ui::ImageView> m_avatar;
    std::shared_ptr<platform::ui::Label> m_numLabel;
    std::shared_ptr<platform::ui::ImageView> m_liveImage;
    std::shared_ptr<platform::ui::ImageView> m_soonBeginImage;
    std::shared_ptr<platform::ui::ImageView> m_playNumBg;
    std::shared_ptr<platform::ui::Label> m_playNumLabel;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::Button> m_button;
};
