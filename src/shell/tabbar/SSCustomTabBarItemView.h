#pragma once
// One item of the bottom tab bar: a button with an icon (23 × 23, centred near the top), a
// title below it (system 10) and a hidden new-message mark "main_tab_new.png". Selected, it
// shows the selected icon and a white title; otherwise the normal icon and a grey title.
// It also keeps a badge that is never placed on screen.

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "shell/tabbar/UIBadgeView.h"

#include <memory>
#include <string>

class SSCustomTabBarItemView : public platform::ui::Button {
public:
    static std::shared_ptr<SSCustomTabBarItemView> initWithFrameTitleImageHightImage(
        const platform::ui::Rect& frame, const std::string& title, std::shared_ptr<platform::ui::Image> image,
        std::shared_ptr<platform::ui::Image> hightImage);
    explicit SSCustomTabBarItemView(const platform::ui::Rect& frame);

    void selectState(bool selected);
    void setBadgeValue(const std::string& value);

    // The item's own title label and icon view (not the button's).
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ui::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::ui::Image>& iconImage() const { return m_iconImage; }
    void setIconImage(std::shared_ptr<platform::ui::Image> image) { m_iconImage = std::move(image); }
    const std::shared_ptr<platform::ui::Image>& selectedIconImage() const { return m_selectedIconImage; }
    void setSelectedIconImage(std::shared_ptr<platform::ui::Image> image) { m_selectedIconImage = std::move(image); }
    const std::shared_ptr<platform::ui::ImageView>& messageImageView() const { return m_messageImageView; }
    const std::shared_ptr<UIBadgeView>& badgeView() const { return m_badgeView; }
    const std::string& badgeValue() const { return m_badgeValue; }

    std::string className() const override { return "SSCustomTabBarItemView"; }

private:
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::shared_ptr<platform::ui::Image> m_iconImage, m_selectedIconImage;
    std::shared_ptr<platform::ui::ImageView> m_messageImageView;
    std::shared_ptr<UIBadgeView> m_badgeView;
    std::string m_badgeValue;
};
