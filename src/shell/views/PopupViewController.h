#pragma once
// A small pop-up with a title, a message and two buttons, presented by its callers through
// platform::ui::PopupPresenter. The texts may be set before the view is loaded; the buttons
// pass themselves to the delegate. Portrait only. Main thread.

#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "shell/views/PopupViewControllerDelegate.h"

#include <memory>
#include <string>

class PopupViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kNibName = "PopupViewController";

    // The layout named "PopupViewController" is the only one there is; another name is logged
    // and gets the same layout.
    static std::shared_ptr<PopupViewController> initWithNibNameBundle(const std::string& nibName = kNibName);

    void setTitleMessageLeftButtonNameRightButtonName(std::string title, std::string message,
                                                      std::string leftButtonName, std::string rightButtonName);
    void setDelegate(const std::shared_ptr<PopupViewControllerDelegate>& delegate) { m_delegate = delegate; }

    void leftButtonClick(const std::shared_ptr<platform::ui::Button>& sender);
    void rightButtonClick(const std::shared_ptr<platform::ui::Button>& sender);

    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }

    void loadView() override;
    void viewDidLoad() override;
    // Forgets the outlets.
    void viewDidUnload();
    std::string className() const override { return "PopupViewController"; }

    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ui::Label>& messageLabel() const { return m_messageLabel; }
    const std::shared_ptr<platform::ui::Button>& leftButton() const { return m_leftButton; }
    const std::shared_ptr<platform::ui::Button>& rightButton() const { return m_rightButton; }

private:
    void writeTexts();

    std::string m_myTitle, m_myMessage, m_myLeftButtonName, m_myRightButtonName;
    std::weak_ptr<PopupViewControllerDelegate> m_delegate;
    std::shared_ptr<platform::ui::Label> m_titleLabel, m_messageLabel;
    std::shared_ptr<platform::ui::Button> m_leftButton, m_rightButton;
};
