/*
 * Builds one tab item as a button that carries its own icon, title and new-message mark, and
 * switches icon and title between two looks. The constructor lays the views out from the frame;
 * the factory then stores both images, fills in the text and attaches the views.
 */
#include "shell/tabbar/SSCustomTabBarItemView.h"

#include "platform/ui/text/Font.h"

using namespace platform::ui;

SSCustomTabBarItemView::SSCustomTabBarItemView(const Rect& frame) : Button(frame) {
    const double w = frame.width();
    const double h = frame.height();
    // In a 64 × 49 item the icon starts at x = 20.5 and ends at y = 29, just where the 20-point
    // title strip begins.
    m_imageView = ImageView::make({(w - 23) / 2, 6, 23, 23});
    m_imageView->setBackgroundColor(Color::clearColor());

    m_titleLabel = Label::make({0, h - 20, w, 20});
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setFont(Font::systemFontOfSize(10));
    m_titleLabel->setBackgroundColor(Color::clearColor());
    m_titleLabel->setTextColor(Color::whiteColor());

    m_messageImageView = ImageView::make({w / 2, 3, 25, 18});
    m_messageImageView->setImage(Image::imageNamed("main_tab_new.png"));
    m_messageImageView->setHidden(true);

    // Starts with no width; the first setBadgeString() gives it one.
    m_badgeView = UIBadgeView::make({w / 2, 0, 0, 18});
}

std::shared_ptr<SSCustomTabBarItemView> SSCustomTabBarItemView::initWithFrameTitleImageHightImage(
    const Rect& frame, const std::string& title, std::shared_ptr<Image> image, std::shared_ptr<Image> hightImage) {
    auto item = std::make_shared<SSCustomTabBarItemView>(frame);
    item->m_iconImage = std::move(image);
    item->m_selectedIconImage = std::move(hightImage);
    item->m_imageView->setImage(item->m_iconImage);
    item->m_titleLabel->setText(title);
    item->addSubview(item->m_imageView);
    item->addSubview(item->m_titleLabel);
    // Added last because the mark overlaps the icon's upper right part and must be drawn over it.
    item->addSubview(item->m_messageImageView);
    return item;
}

// Reads the stored images, so an icon replaced through its setter appears only at the next call.
void SSCustomTabBarItemView::selectState(bool selected) {
    m_imageView->setImage(selected ? m_selectedIconImage : m_iconImage);
    m_titleLabel->setTextColor(selected ? Color::whiteColor() : Color(0.6, 0.6, 0.6, 1));
}

void SSCustomTabBarItemView::setBadgeValue(const std::string& value) {
    m_badgeValue = value;
    m_badgeView->setBadgeString(value);
}
