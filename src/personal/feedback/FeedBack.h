#pragma once
// The plain feedback form ("反馈意见"): one text view whose text is posted to the feedback
// service with fixed age-group and gender values. The view moves up while the keyboard
// would cover the text view, and back where it rests when editing ends; a line break ends
// editing instead of being typed. Failures are
// only logged. Portrait only. Main thread.

#include "platform/services/FeedbackClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextView.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Label;
}

class FeedBack : public platform::ui::ViewController,
                 public platform::services::FeedbackClientDelegate,
                 public platform::ui::TextViewDelegate {
public:
    // How far below its top the text view must stay clear of the keyboard.
    static constexpr double kTextViewReach = 110;

    // Takes the shared feedback client with the application's key, this screen as delegate.
    static std::shared_ptr<FeedBack> make();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::string className() const override { return "FeedBack"; }
    unsigned supportedInterfaceOrientations() const override {
        return platform::ui::InterfaceOrientationMask::Portrait;
    }

    void sendAction();
    void hideKeyBoard();

    void getFinishedWithError(const std::string& error) override;
    void postFinishedWithError(const std::string& error) override;
    void textViewDidBeginEditing(platform::ui::TextView& view) override;
    bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& view, platform::ui::Range range,
                                                        const std::string& text) override;

    const std::shared_ptr<platform::ui::Label>& feedLabel() const { return m_feedLabel; }
    const std::shared_ptr<platform::ui::TextView>& feedTextView() const { return m_feedTextView; }

private:
    std::shared_ptr<platform::ui::Label> m_feedLabel;
    std::shared_ptr<platform::ui::TextView> m_feedTextView;
    // Where the view rests while it is moved up for the keyboard.
    std::optional<platform::ui::Rect> m_restFrame;
};
