#pragma once
// The pieces the room's input bars (the chat bar and the other input bars) share: picture
// buttons, the typing field of their second row, the typed text with its emoticon names
// turned into their codes, and the person button's addressee. Main thread.

#include "platform/foundation/Value.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace InputBarParts {

// A custom button showing `image` as its background.
std::shared_ptr<platform::ui::Button> imageButton(const char* image, const platform::ui::Rect& frame);
// A white label showing `text` in the system font at 14, on a clear background.
std::shared_ptr<platform::ui::Label> whiteLabel(const char* text, const platform::ui::Rect& frame);
// The divider line across `bar` at `y`, `width` long.
void addDivider(platform::ui::View& bar, double y, double width);
// The typing field over its background picture (the picture's frame is the field's grown by
// one point on the left and top), both added to `bar`: a lined field with the send key, the
// system font at 18, `placeholder` and `delegate`.
std::shared_ptr<platform::ui::TextField> addTypingField(
    platform::ui::View& bar, const platform::ui::Rect& frame, const char* placeholder,
    const std::shared_ptr<platform::ui::TextFieldDelegate>& delegate);
// Appends the face `picked` (its twelve-character code, then its name) to `field` as "[name]",
// and its name and code to `names` and `codes` for withFaceCodes.
void appendFace(platform::ui::TextField& field, const std::string& picked, std::vector<std::string>& names,
                std::vector<std::string>& codes);
// `text` with every emoticon name `names[i]` replaced by its code `codes[i]` (case matters).
std::string withFaceCodes(std::string text, const std::vector<std::string>& names,
                          const std::vector<std::string>& codes);
// A bar's person button shows whom its input goes to: everyone (tag -1, "所有人"), or the
// online user `entry` (its "USER_ID" as the tag, its "USER_NAME" as the title).
void showEveryone(platform::ui::Button& button);
void showPerson(platform::ui::Button& button, const platform::Value& entry);

// A button's action that calls `method` on `bar` while the bar lives (the action holds it weakly).
template <class Bar>
platform::ui::Control::Action barAction(const std::shared_ptr<Bar>& bar, void (Bar::*method)()) {
    std::weak_ptr<Bar> weak = bar;
    return [weak, method](const std::shared_ptr<platform::ui::Control>&) {
        if (auto s = weak.lock()) ((*s).*method)();
    };
}
// A button's action that calls `method` on the delegate of `bar`, while the bar lives and has one.
template <class Bar, class Delegate>
platform::ui::Control::Action delegateAction(const std::shared_ptr<Bar>& bar, void (Delegate::*method)()) {
    std::weak_ptr<Bar> weak = bar;
    return [weak, method](const std::shared_ptr<platform::ui::Control>&) {
        if (auto s = weak.lock())
            if (auto d = s->delegate()) ((*d).*method)();
    };
}

}  // namespace InputBarParts
