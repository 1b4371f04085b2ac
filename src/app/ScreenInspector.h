#pragma once
// Looks at what the key window shows as a person would, and says what is wrong with it:
// a picture drawn as a crossed box (its name did not resolve), a label whose text does not fit
// its view, a control whose middle lies under the navigation bar or the tab bar, a navigation
// bar's title off the bar's middle, text that cannot be read on what lies behind it (contrast
// below 1.5:1 in the drawn picture), a list or other scroll view running below what shows
// of it (past its containers or under the tab bar), whose last part no scrolling brings into
// sight, and a screen that shows nothing between its bars: one colour there, or nothing but a
// loading indicator (a spinner or a progress box) over one colour. What needs the picture's
// pixels (the contrast, the blank screen) is judged apart from the look at the view tree, so
// that a recorder can have it done off the main thread.

#include "platform/ui/views/Image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class NavigationBar;
class View;
}  // namespace platform::ui

class ScreenInspector {
public:
    // The windows drawn (the picture is kept for writing) and every finding, one line each:
    // look() then finish(). Main thread.
    void inspect();
    // The windows drawn and what the view tree says (main thread); then finish(), once, on any
    // thread: the picture made and the contrast of the texts judged on it.
    void look();
    void finish();
    const std::shared_ptr<platform::ui::Image>& picture() const { return m_picture; }
    const std::vector<std::string>& findings() const { return m_findings; }

    // The contrast ratio of two colours (1 to 21), from their relative luminance.
    static double contrast(const platform::ui::Rgba& a, const platform::ui::Rgba& b);

private:
    void visit(const std::shared_ptr<platform::ui::View>& view, const platform::ui::Rect& visible);
    void checkLabel(const std::shared_ptr<platform::ui::View>& view, const platform::ui::Rect& visible);
    void checkControl(const std::shared_ptr<platform::ui::View>& view, const platform::ui::Rect& visible);
    void checkBarTitle(const platform::ui::NavigationBar& bar);
    void checkScrollEnd(const std::shared_ptr<platform::ui::View>& view, const platform::ui::Rect& box,
                        const platform::ui::Rect& visible);
    // Notes what is between the bars and draws the screen without its loading indicators
    // (main thread); judgeBlank() judges it on the pictures.
    void checkBlank(const std::vector<std::shared_ptr<platform::ui::View>>& windows);
    void judgeBlank();
    // The most common colour of the picture in `rect` (window points).
    platform::ui::Rgba backgroundIn(const platform::ui::Rect& rect) const;
    // The share of `picture`'s pixels in `rect` (window points) that are its most common colour.
    static double plainShare(const platform::ui::Image& picture, const platform::ui::Rect& rect);

    // A text whose contrast with what lies behind it is judged on the picture.
    struct TextOnScreen {
        std::string name;
        platform::ui::Rgba colour;
        platform::ui::Rect ink;  // the text's box where it shows, window points
    };

    // The part between the bars to be judged blank or not, and when loading indicators show
    // there, the first one's name and the screen drawn without them.
    struct Blank {
        platform::ui::Rect area;
        std::string indicator;
        std::function<std::shared_ptr<platform::ui::Image>()> without;
    };

    std::function<std::shared_ptr<platform::ui::Image>()> m_drawn;
    Blank m_blank;
    std::vector<TextOnScreen> m_texts;
    std::shared_ptr<platform::ui::Image> m_picture;
    std::vector<platform::ui::Rect> m_bars;  // the shown navigation and tab bars, in window points
    std::vector<std::string> m_findings;
};
