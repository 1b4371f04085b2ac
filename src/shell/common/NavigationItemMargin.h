#pragma once
// Bar buttons pulled 9 points towards the screen edge from system 7.0 on: a fixed space of
// width −9 goes before the button. Before 7.0 the side holds the button alone; with no
// button the side holds the space alone, whatever the version.

#include <memory>

namespace platform::ui {
class BarButtonItem;
class NavigationItem;
}  // namespace platform::ui

namespace margin {

inline constexpr double kMarginSpace = -9;

void setLeftBarButtonItem(platform::ui::NavigationItem& item,
                          const std::shared_ptr<platform::ui::BarButtonItem>& button);
void setRightBarButtonItem(platform::ui::NavigationItem& item,
                           const std::shared_ptr<platform::ui::BarButtonItem>& button);

}  // namespace margin
