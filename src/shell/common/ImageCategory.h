#pragma once
// Image loading by name and type, as the tab bar and several screens use it: the name is the
// text before the first ".", the type the text after it ("png" when there is none); the file
// is read from the bundle as it is, bypassing the image cache. Main thread.

#include "platform/ui/views/Image.h"

#include <memory>
#include <string>
#include <string_view>

namespace imagecat {

// "tab.hall.png" → "tab"; a text without "." is returned whole.
std::string getImageName(std::string_view text);
// "tab.hall.png" → "hall.png"; "png" for a text without ".".
std::string getImageType(std::string_view text);

// The bundle file "<name>.<type>"; nullptr when it is missing or cannot be read.
std::shared_ptr<platform::ui::Image> imageWithNameType(std::string_view name, std::string_view type);
// The same, stretchable with the given left cap width and top cap height.
std::shared_ptr<platform::ui::Image> imageWithNameTypeLiftCapWidthTopCapHeight(std::string_view name,
                                                                               std::string_view type,
                                                                               double leftCapWidth,
                                                                               double topCapHeight);
// Type "png".
std::shared_ptr<platform::ui::Image> imageWithName(std::string_view name);

// The sixteen named images of the screens ("BG_textField", "Icon_lock", "Nav_item_right_red",
// ...), stretchable from their middle except "Icon_lock"; nullptr for any other name. The
// red right-hand item image is drawn from "Nav_item_right_gray", as the screens always had it.
std::shared_ptr<platform::ui::Image> namedImage(std::string_view name);

}  // namespace imagecat
