#pragma once
// The pieces the room's input bars (the chat bar and the other input bars) share: picture
// buttons, the typing field of their second row, and the typed text with its emoticon names
// turned into their codes. Main thread.

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace InputBarParts {

// A custom button showing `image` as its background.
std::shared_ptr<platform::ui::Button> imageButton(const char* image, const platform::ui::Rect& frame);
// The typing field over its background picture (the picture's frame is the field's grown by
// one point on the left and top), both added to `bar`: a lined field with the send key, the
// system font at 18, `placeholder` and `delegate`.
std::shared_ptr<platform::ui::TextField> addTypingField(
    platform::ui::View& bar, const platform::ui::Rect& frame, const char* placeholder,
    const std::shared_ptr<platform::ui::TextFieldDelegate>& delegate);
// `text` with every emoticon name `names[i]` replaced by its code `codes[i]` (case matters).
std::string withFaceCodes(std::string text, const std::vector<std::string>& names,
                          const std::vector<std::string>& codes);

}  // namespace InputBarParts
