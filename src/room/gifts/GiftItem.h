#pragma once
// One gift cell of the gift picker (64 × 85): the picture loaded from the network (a
// default picture until it arrives) under a mask, the name and the price, and a clear
// button whose tag is the gift's position in the catalogue. Main thread.

#include "platform/ui/views/View.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class ImageView;
class Label;
class WebImageView;
}  // namespace platform::ui

class GiftItemDelegate {
public:
    virtual ~GiftItemDelegate() = default;
    virtual void selectedGift(int position) = 0;
};

class GiftItem : public platform::ui::View {
public:
    static constexpr double kWidth = 64;
    static constexpr double kHeight = 85;

    // `pictureUrl` is the picture root joined with the gift's picture name.
    static std::shared_ptr<GiftItem> make(const platform::ui::Rect& frame, int position, const std::string& pictureUrl,
                                          const std::string& name, const std::string& price);
    explicit GiftItem(const platform::ui::Rect& frame) : View(frame) {}

    void setDelegate(std::weak_ptr<GiftItemDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<platform::ui::WebImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::ui::ImageView>& maskImageView() const { return m_maskImageView; }
    const std::shared_ptr<platform::ui::Label>& nameLable() const { return m_nameLable; }
    const std::shared_ptr<platform::ui::Label>& valueLabel() const { return m_valueLabel; }
    const std::shared_ptr<platform::ui::Button>& btnSelected() const { return m_btnSelected; }

    std::string className() const override { return "GiftItem"; }

private:
    std::shared_ptr<platform::ui::WebImageView> m_imageView;
    std::shared_ptr<platform::ui::ImageView> m_maskImageView;
    std::shared_ptr<platform::ui::Label> m_nameLable;
    std::shared_ptr<platform::ui::Label> m_valueLabel;
    std::shared_ptr<platform::ui::Button> m_btnSelected;
    std::weak_ptr<GiftItemDelegate> m_delegate;
};
