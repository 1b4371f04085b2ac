#pragma once
// Pictures of the offline-message views by bundle name. A picture the bundle lacks is stood
// in for by an empty picture of that name, so the views still say what they show. Each is
// decoded once and shared. Main thread.

#include "platform/ui/views/Image.h"

#include <memory>
#include <string>

namespace offchatpictures {

std::shared_ptr<platform::ui::Image> named(const std::string& name, platform::ui::Size size = {1, 1});
// The same, stretchable with the given caps.
std::shared_ptr<platform::ui::Image> stretchable(const std::string& name, double leftCap, double topCap);
// The picture of face `number`, decoded once and shared by every face view.
std::shared_ptr<platform::ui::Image> face(const std::string& number);
// "main_head_profile", the placeholder of every avatar.
std::shared_ptr<platform::ui::Image> avatarPlaceholder();

}  // namespace offchatpictures
