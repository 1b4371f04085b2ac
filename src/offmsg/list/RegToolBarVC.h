#pragma once
// A small register/login bar: a text on "f9e8b5" and a button "registerLoginBtn" that asks the
// delegate to show the login screen. Registered by name; no screen makes it (the offline list
// draws its own login bar). Main thread.

#include "platform/ui/controllers/ViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

class RegToolBarVCDelegate {
public:
    virtual ~RegToolBarVCDelegate() = default;
    virtual void showRegLoginView() {}
};

class RegToolBarVC : public platform::ui::ViewController {
public:
    static std::shared_ptr<RegToolBarVC> make() { return std::make_shared<RegToolBarVC>(); }

    void setDelegate(std::weak_ptr<RegToolBarVCDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<platform::ui::Label>& txtLable() const { return m_txtLable; }
    const std::shared_ptr<platform::ui::Button>& regLoginButn() const { return m_regLoginButn; }

    void viewDidLoad() override;
    void clickRegLoginButn();
    std::string className() const override { return "RegToolBarVC"; }

private:
    std::weak_ptr<RegToolBarVCDelegate> m_delegate;
    std::shared_ptr<platform::ui::Label> m_txtLable;
    std::shared_ptr<platform::ui::Button> m_regLoginButn;
};
