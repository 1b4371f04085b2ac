#pragma once
// The look the sign-in screens share: the program's blue under the status bar at the screen's
// top (the screens hide the navigation bar and give the status bar the light style), and
// buttons with a blue title, filled blue with a white title, or white outlined in blue, and
// fields in a white box with a grey border.

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <string>

namespace loginlook {

inline platform::ui::Color primary() { return *platform::ui::Color::fromHexString("#3D82C9"); }

// The band under the status bar at the screen's top.
constexpr double kStatusBarBand = 20;

// The blue band under the status bar, as wide as `width`, keeping the screen's width.
inline std::shared_ptr<platform::ui::View> statusBarBand(double width) {
    auto band = platform::ui::View::make({0, 0, width, kStatusBarBand});
    band->setBackgroundColor(primary());
    band->setAutoresizingMask(platform::ui::View::FlexibleWidth);
    return band;
}

// A plain title in blue, or a button filled blue with a white title, or a white one outlined
// in blue with a blue title.
enum class Look { Plain, Filled, Outlined };

inline std::shared_ptr<platform::ui::Button> textButton(const platform::ui::Rect& frame, const std::string& title,
                                                        Look look) {
    using namespace platform::ui;
    auto button = Button::make(frame);
    button->setTitleForState(title, ControlStates::Normal);
    button->titleLabel()->setFont(Font::systemFontOfSize(look == Look::Plain ? 16 : 17));
    button->setTitleColorForState(look == Look::Filled ? Color::whiteColor() : primary(), ControlStates::Normal);
    if (look == Look::Plain) return button;
    button->setBackgroundColor(look == Look::Filled ? primary() : Color::whiteColor());
    button->setCornerRadius(6);
    if (look == Look::Outlined) {
        button->setBorderWidth(1);
        button->setBorderColor(primary());
    }
    return button;
}

// Puts `field` in a white box with a grey border, its text clear of the border.
inline void boxField(platform::ui::TextField& field) {
    using namespace platform::ui;
    field.setFont(Font::systemFontOfSize(16));
    field.setBorderStyle(TextField::BorderStyle::RoundedRect);
    field.setBackgroundColor(Color::whiteColor());
    field.setCornerRadius(6);
    field.setBorderWidth(1);
    field.setBorderColor(*Color::fromHexString("#C8C8CE"));
}

}  // namespace loginlook
