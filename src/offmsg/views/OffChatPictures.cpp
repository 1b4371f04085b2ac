/*
 * Looks pictures up by bundle name and keeps them in function-local maps that are never emptied;
 * the stretchable and avatar helpers both go through the named lookup.
 */
#include "offmsg/views/OffChatPictures.h"

#include <map>
#include <tuple>
#include <unordered_map>

namespace offchatpictures {

using platform::ui::Image;

std::shared_ptr<Image> named(const std::string& name, platform::ui::Size size) {
    // Every cell of a conversation asks for the same few pictures: each is decoded once.
    static std::map<std::tuple<std::string, double, double>, std::shared_ptr<Image>> pictures;  // main thread
    auto& picture = pictures[{name, size.width, size.height}];
    if (!picture) picture = Image::imageNamed(name);
    if (!picture) picture = Image::make(name, size);
    return picture;
}

std::shared_ptr<Image> stretchable(const std::string& name, double leftCap, double topCap) {
    auto image = named(name, {leftCap * 2 + 1, topCap * 2 + 1});
    return image->stretchableImageWithLeftCapWidthTopCapHeight(leftCap, topCap);
}

std::shared_ptr<Image> face(const std::string& number) {
    static std::unordered_map<std::string, std::shared_ptr<Image>> faces;  // main thread
    auto it = faces.find(number);
    // A null result is stored too, so an absent face is looked up once and stays null.
    if (it == faces.end()) it = faces.emplace(number, Image::imageNamed(number)).first;
    return it->second;
}

std::shared_ptr<Image> avatarPlaceholder() { return named("main_head_profile", {50, 50}); }

}  // namespace offchatpictures
