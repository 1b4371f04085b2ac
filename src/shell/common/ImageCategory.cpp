/*
 * Turns image names into bundle files and loads them. Every load goes through imageWithNameType,
 * which joins name and type with a dot and asks the bundle for that file; the other loaders supply
 * the type "png", add stretching, or first translate the name through a fixed table. The two text
 * helpers split a file name at its first dot, so their results can be handed straight to that
 * function. Nothing is kept between calls, and a failed load travels up as null.
 */
#include "shell/common/ImageCategory.h"

#include "platform/foundation/Paths.h"

#include <array>
#include <utility>

namespace imagecat {

std::string getImageName(std::string_view text) {
    const auto dot = text.find('.');
    return std::string(dot == std::string_view::npos ? text : text.substr(0, dot));
}

std::string getImageType(std::string_view text) {
    const auto dot = text.find('.');
    // A text that ends in its first dot, such as "tab.", gives an empty type here, not "png".
    return dot == std::string_view::npos ? std::string("png") : std::string(text.substr(dot + 1));
}

std::shared_ptr<platform::ui::Image> imageWithNameType(std::string_view name, std::string_view type) {
    // Without this test an empty name would ask for a file called ".png".
    if (name.empty()) return nullptr;
    std::string file(name);
    file += '.';
    file += type;
    return platform::ui::Image::imageWithContentsOfFile(platform::paths::bundleFile(file));
}

std::shared_ptr<platform::ui::Image> imageWithNameTypeLiftCapWidthTopCapHeight(std::string_view name,
                                                                               std::string_view type,
                                                                               double leftCapWidth,
                                                                               double topCapHeight) {
    auto image = imageWithNameType(name, type);
    return image ? image->stretchableImageWithLeftCapWidthTopCapHeight(leftCapWidth, topCapHeight) : nullptr;
}

std::shared_ptr<platform::ui::Image> imageWithName(std::string_view name) { return imageWithNameType(name, "png"); }

std::shared_ptr<platform::ui::Image> namedImage(std::string_view name) {
    // Name asked for → file drawn.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kNamed{{
        {"BG_textField", "BG_textField"},
        {"Nav_item_right_gray", "Nav_item_right_gray"},
        {"Nav_item_right_red", "Nav_item_right_gray"},
        {"Icon_lock", "Icon_lock"},
        {"Btn_60_62", "Btn_60_62"},
        {"Btn_80_82", "Btn_80_82"},
        {"Btn_80_82_white", "Btn_80_82_white"},
        {"BG_white_box40_41", "BG_white_box40_41"},
        {"BG_input_tableview", "BG_input_tableview"},
        {"BG_white_box", "BG_white_box"},
        {"BG_send_chat", "BG_send_chat"},
        {"BG_balance", "BG_balance"},
        {"BG_input60_62", "BG_input60_62"},
        {"BG_input", "BG_input"},
        {"BG_setting_1", "BG_setting_1"},
        {"BG_setting_white", "BG_setting_white"},
    }};
    for (const auto& [asked, file] : kNamed) {
        if (asked != name) continue;
        auto image = imageWithName(file);
        if (!image || asked == "Icon_lock") return image;
        // Half-size caps leave the stretching to the middle: an image 40 wide and 41 high gets
        // caps of 20 and 20.5.
        return image->stretchableImageWithLeftCapWidthTopCapHeight(image->size().width / 2, image->size().height / 2);
    }
    return nullptr;
}

}  // namespace imagecat
