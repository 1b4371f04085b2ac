#include "offmsg/views/OffChatPictures.h"

namespace offchatpictures {

using platform::ui::Image;

std::shared_ptr<Image> named(const std::string& name, platform::ui::Size size) {
    if (auto image = Image::imageNamed(name)) return image;
    return Image::make(name, size);
}

std::shared_ptr<Image> stretchable(const std::string& name, double leftCap, double topCap) {
    auto image = named(name, {leftCap * 2 + 1, topCap * 2 + 1});
    return image->stretchableImageWithLeftCapWidthTopCapHeight(leftCap, topCap);
}

std::shared_ptr<Image> avatarPlaceholder() { return named("main_head_profile", {50, 50}); }

}  // namespace offchatpictures
