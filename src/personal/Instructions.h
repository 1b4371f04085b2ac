#pragma once
// The usage page ("使用说明"): the product introduction as a fixed HTML text in a web view
// filling the screen below the bars. Main thread.

#include "platform/ui/controllers/ViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class WebView;
}

class Instructions : public platform::ui::ViewController {
public:
    static std::shared_ptr<Instructions> make();

    void loadView() override;
    void viewDidLoad() override;
    std::string className() const override { return "Instructions"; }
    unsigned supportedInterfaceOrientations() const override {
        return platform::ui::InterfaceOrientationMask::Portrait;
    }

    void backAction();
    // The introduction filled into "<P>产品简介<P>%@".
    static std::string introductionHtml();

    const std::shared_ptr<platform::ui::WebView>& wvDesc() const { return m_wvDesc; }

private:
    std::shared_ptr<platform::ui::WebView> m_wvDesc;
};
