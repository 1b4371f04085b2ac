#pragma once
// An action sheet: buttons in the phone's order — the destructive one first, then the
// others, then cancel last. Shown in the application's alert window; a tap on button N (a
// touch lifted on the button it went down on) tells the delegate clicked(N) and did-dismiss(N).

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/ActionSheetDelegate.h"
#include "platform/ui/views/View.h"

#include <string>
#include <vector>

namespace platform::ui {

class ActionSheet : public View {
public:
    // Empty titles mean no such button.
    static std::shared_ptr<ActionSheet> initWithTitleDelegateCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
        std::string title, const std::shared_ptr<ActionSheetDelegate>& delegate, std::string cancelButtonTitle,
        std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
    ActionSheet();

    const std::string& title() const { return m_title; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ActionSheetDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }
    int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelIndex; }
    int destructiveButtonIndex() const { return m_destructiveIndex; }

    // Shown over the screen (the view only says where the phone would anchor it).
    void showInView(const std::shared_ptr<View>& view);
    bool isVisible() const { return m_visible; }
    bool tapButtonAtIndex(int index);
    void dismissWithClickedButtonIndexAnimated(int index, bool animated);

    // The sheet as it is drawn and tapped, in its own coordinates: a box along the bottom of
    // its bounds, the title's row (when it has one) and a row a button.
    struct Layout {
        Rect panel;
        Rect titleRow;  // empty without a title
        std::vector<Rect> buttons;
    };
    Layout layout() const;

    std::string className() const override { return "ActionSheet"; }
    std::vector<std::string> texts() const override;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches&) override {}
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches&) override { m_pressed = -1; }

protected:
    void describeProperties(std::string& out) const override;

private:
    std::string m_title;
    std::weak_ptr<ActionSheetDelegate> m_delegate;
    std::vector<std::string> m_buttons;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    bool m_visible = false;
    int m_pressed = -1;  // the button a touch went down on
};

}  // namespace platform::ui
