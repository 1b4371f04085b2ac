#pragma once
// An alert: title, message, a cancel button at index 0 (when given) and the other buttons
// after it in order. show() puts it in the application's alert window; a tap on button N (a
// touch lifted on the button it went down on) tells the delegate clicked(N), then will-dismiss
// and did-dismiss(N), and takes it away.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/AlertViewDelegate.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/View.h"

#include <string>
#include <vector>

namespace platform::ui {

class AlertView : public View {
public:
    // An empty cancel title means no cancel button.
    static std::shared_ptr<AlertView> initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        std::string title, std::string message, const std::shared_ptr<AlertViewDelegate>& delegate,
        std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    AlertView();

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_title = std::move(title);
    }
    const std::string& message() const { return m_message; }
    void setMessage(std::string message) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_message = std::move(message);
    }
    std::shared_ptr<AlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<AlertViewDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }

    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelIndex; }  // -1: none
    int firstOtherButtonIndex() const;

    void show();
    bool isVisible() const { return m_visible; }
    // As a tap on button `index`; an index out of range is ignored (false).
    bool tapButtonAtIndex(int index);
    // Takes the alert away as if button `index` was chosen, without clicked().
    void dismissWithClickedButtonIndexAnimated(int index, bool animated);

    // The alert as it is drawn and tapped, in its own coordinates: a box 270 points wide
    // centred in its bounds, the title's and the message's lines, and the buttons side by side
    // along the box's bottom (stacked beyond two).
    struct Layout {
        Rect panel;
        Font titleFont, messageFont, buttonFont;
        std::vector<std::string> titleLines, messageLines;
        std::vector<Rect> buttons;
    };
    Layout layout() const;

    std::string className() const override { return "AlertView"; }
    std::vector<std::string> texts() const override;
    // The whole box takes touches, where it reaches past the bounds too.
    bool pointInside(Point point) const override;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches&) override {}
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches&) override { m_pressed = -1; }

protected:
    void describeProperties(std::string& out) const override;

private:
    std::string m_title, m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::vector<std::string> m_buttons;
    int m_cancelIndex = -1;
    bool m_visible = false;
    int m_pressed = -1;  // the button a touch went down on
};

}  // namespace platform::ui
