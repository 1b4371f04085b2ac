/*
 * Makes the shared controls of the input bars and handles emoticons in typed text. appendFace puts
 * a readable "[name]" token in the field and records the token and its code at the same index of
 * two lists; withFaceCodes later uses those lists to turn the tokens into codes. The caller owns
 * both lists and must keep them in step with each other and with the field's text.
 */
#include "room/input/InputBarParts.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

#include <algorithm>

namespace ui = platform::ui;

namespace InputBarParts {

std::shared_ptr<ui::Button> imageButton(const char* image, const ui::Rect& frame) {
    auto button = ui::Button::buttonWithType(ui::Button::Type::Custom);
    button->setFrame(frame);
    button->setBackgroundImageForState(ui::Image::imageNamed(image), ui::ControlStates::Normal);
    return button;
}

std::shared_ptr<ui::Label> whiteLabel(const char* text, const ui::Rect& frame) {
    auto label = ui::Label::make(frame);
    label->setText(text);
    label->setTextColor(ui::Color::whiteColor());
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFontOfSize(14));
    return label;
}

void addDivider(ui::View& bar, double y, double width) {
    auto line = ui::ImageView::initWithImage(ui::Image::imageNamed("vertical_linear.png"));
    line->setFrame(ui::Rect{0, y, width, 2});
    bar.addSubview(line);
}

void appendFace(ui::TextField& field, const std::string& picked, std::vector<std::string>& names,
                std::vector<std::string>& codes) {
    // The first twelve characters are the code (ASCII), the rest the name.
    const std::string code = picked.substr(0, std::min<size_t>(12, picked.size()));
    // substr throws when its start lies past the end, hence the size test. A 17-character pick
    // splits into a 12-character code and a 5-character name; one of twelve or fewer has an empty
    // name.
    const std::string name = picked.size() > 12 ? picked.substr(12) : std::string();
    const std::string token = "[" + name + "]";
    // The token is stored with its brackets, so the same word typed without them is not replaced.
    names.push_back(token);
    field.setText(field.text() + token);
    codes.push_back(code);
}

std::shared_ptr<ui::TextField> addTypingField(ui::View& bar, const ui::Rect& frame, const char* placeholder,
                                              const std::shared_ptr<ui::TextFieldDelegate>& delegate) {
    auto background = ui::ImageView::initWithImage(ui::Image::imageNamed("shurukuang.png"));
    // One point larger on every side: a field at (11, 43) of 190 by 28 gets a picture at (10, 42)
    // of 192 by 30.
    background->setFrame(ui::Rect{frame.origin.x - 1, frame.origin.y - 1, frame.size.width + 2, frame.size.height + 2});
    // Added before the field so that the picture lies behind it.
    bar.addSubview(background);
    auto field = ui::TextField::make(frame);
    field->setBorderStyle(ui::TextField::BorderStyle::Line);
    field->setReturnKeyType(ui::ReturnKeyType::Send);
    field->setFont(ui::Font::systemFontOfSize(18));
    field->setPlaceholder(placeholder);
    field->setDelegate(delegate);
    bar.addSubview(field);
    return field;
}

// Works on its own copy, so the field goes on showing the tokens. A token the user has deleted is
// simply not found, and a repeated entry finds nothing left after the first has replaced every
// occurrence.
std::string withFaceCodes(std::string text, const std::vector<std::string>& names,
                          const std::vector<std::string>& codes) {
    for (size_t i = 0; i < names.size() && i < codes.size(); ++i) {
        const std::string& name = names[i];
        // An empty name would match at every position.
        if (name.empty()) continue;
        // The search resumes after the inserted code, so a code that contains its own name cannot
        // loop forever. A token found at 3 and replaced by a 12-character code continues from 15.
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + codes[i].size()))
            text.replace(at, name.size(), codes[i]);
    }
    return text;
}

void showEveryone(platform::ui::Button& button) {
    button.setTag(-1);
    button.setTitleForState("所有人", platform::ui::ControlStates::Normal);
}

void showPerson(platform::ui::Button& button, const platform::Value& entry) {
    button.setTag(entry["USER_ID"].intValue());
    button.setTitleForState(entry["USER_NAME"].stringValue(), platform::ui::ControlStates::Normal);
}

}  // namespace InputBarParts
