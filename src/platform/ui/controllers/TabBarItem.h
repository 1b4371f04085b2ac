/*
 * Plain storage: the setters replace a value and notify nobody. ViewController holds one of these
 * by value, and TabBarController hands its address to the bar, so an item is valid just as long as
 * its controller.
 */
#pragma once
// A controller's entry in a tab bar: title, images, tag and badge text.

#include "platform/ui/views/Image.h"

#include <memory>
#include <string>

namespace platform::ui {

class TabBarItem {
public:
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); }
    const std::shared_ptr<Image>& selectedImage() const { return m_selectedImage; }
    void setSelectedImage(std::shared_ptr<Image> image) { m_selectedImage = std::move(image); }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Empty: no badge.
    const std::string& badgeValue() const { return m_badge; }
    void setBadgeValue(std::string badge) { m_badge = std::move(badge); }

private:
    std::string m_title;
    // Either may be null; selectedImage() does not fall back to the normal image.
    std::shared_ptr<Image> m_image, m_selectedImage;
    int m_tag = 0;
    std::string m_badge;
};

}  // namespace platform::ui
