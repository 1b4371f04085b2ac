#pragma once
// A grey full-screen overlay: black at alpha 0.3; a touch that ends on it runs the block.

#include "platform/ui/controllers/ViewController.h"

#include <functional>

class BriskoGrayViewController : public platform::ui::ViewController {
public:
    static std::shared_ptr<BriskoGrayViewController> initWithCompelte(std::function<void()> show);
    explicit BriskoGrayViewController(std::function<void()> show) : m_show(std::move(show)) {}
    std::string className() const override { return "BriskoGrayViewController"; }

    void viewDidLoad() override;
    void touchesEnded(const platform::ui::Touches& touches) override;

private:
    std::function<void()> m_show;
};
