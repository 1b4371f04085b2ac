#pragma once
// A pop-out menu: a start button that, tapped, fans its items out around it; tapping an
// item closes the menu and tells the delegate the item's index. The menu view covers the
// area it is given (the screen's view); while closed only the start button takes touches,
// while open a touch anywhere else in the area closes it (and goes no further), and so does
// going back (View::setWayBack).
// An item shows its pictures; its name lies outside it, beyond it as seen from the start
// button, in dark text on a light tag that reads over whatever is below.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/composites/PopoutMenuDelegate.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

namespace platform::ui {

class PopoutMenu;

// One item: background pictures (normal, highlighted), a content picture and a name.
class PopoutMenuItem : public Button {
public:
    static std::shared_ptr<PopoutMenuItem> make(std::shared_ptr<Image> image, std::shared_ptr<Image> highlightedImage,
                                                std::shared_ptr<Image> contentImage,
                                                std::shared_ptr<Image> highlightedContentImage, std::string name);
    PopoutMenuItem() : Button(Rect(0, 0, 50, 50)) {}
    const std::string& name() const { return m_name; }
    const std::shared_ptr<Image>& contentImage() const { return m_contentImage; }
    // The tag showing the name.
    const std::shared_ptr<Label>& nameLabel() const { return m_nameLabel; }
    std::string className() const override { return "PopoutMenuItem"; }
    // The item's name, as a titled button's title.
    std::vector<std::string> texts() const override { return {m_name}; }

private:
    std::string m_name;
    std::shared_ptr<Image> m_contentImage;
    std::shared_ptr<Label> m_nameLabel;
};

class PopoutMenu : public View {
public:
    static constexpr double kRadius = 100;
    // The start button's side, and how far its centre sits from the frame's left and bottom edges.
    static constexpr double kStartSide = 50;
    static constexpr double kStartInset = 30;

    static std::shared_ptr<PopoutMenu> make(const Rect& frame, std::vector<std::shared_ptr<PopoutMenuItem>> items);
    explicit PopoutMenu(const Rect& frame) : View(frame) {}

    std::shared_ptr<PopoutMenuDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<PopoutMenuDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }
    const std::vector<std::shared_ptr<PopoutMenuItem>>& items() const { return m_items; }
    const std::shared_ptr<Button>& startButton() const { return m_start; }
    // Where the start button sits (its centre); the bottom left corner by default.
    void setStartPoint(Point p);
    bool isOpen() const { return m_open; }
    void open();
    void close();

    std::shared_ptr<View> hitTest(Point point) override;
    void touchesBegan(const Touches& touches) override;
    void layoutSubviews() override;
    std::string className() const override { return "PopoutMenu"; }

private:
    void select(const PopoutMenuItem* item);
    std::weak_ptr<PopoutMenuDelegate> m_delegate;
    std::vector<std::shared_ptr<PopoutMenuItem>> m_items;
    std::shared_ptr<Button> m_start;
    Point m_startPoint;
    bool m_open = false;
};

}  // namespace platform::ui
