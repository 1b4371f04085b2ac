#pragma once
// The system notice: the notice text addressed to the signed-in account in a read-only text
// view; a notice without any text shows the product's welcome text. Main thread.

#include "platform/ui/controllers/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class TextView;
}

class SystemViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kProductName = "Vemora";

    static std::shared_ptr<SystemViewController> initWithNibNameBundle(const std::string& nibName = {});

    const std::string& viewTitle() const { return m_viewTitle; }
    void setViewTitle(std::string title) { m_viewTitle = std::move(title); }
    const std::optional<std::string>& textContent() const { return m_textContent; }
    // Shown the next time the view loads or appears.
    void setTextContent(std::optional<std::string> text);

    const std::shared_ptr<platform::ui::TextView>& textView() const { return m_textView; }
    // The text the view shows for the account and the notice.
    static std::string shownText(const std::optional<std::string>& text);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string className() const override { return "SystemViewController"; }

private:
    std::string m_viewTitle;
    std::optional<std::string> m_textContent;
    std::shared_ptr<platform::ui::TextView> m_textView;
};
