#pragma once
// A container that shows a debate screen below a navigation bar: "返回" pops it, "用户" does
// nothing. While it is on screen the hang-up and information bars and the tab bar are hidden.

#include "platform/ui/controllers/ViewController.h"

class BriskoChatsController;

class BriskoRoomController : public platform::ui::ViewController {
public:
    static std::shared_ptr<BriskoRoomController> initWithNibNameBundle();
    std::string className() const override { return "BriskoRoomController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void backAction();
    void userAction() {}
    int32_t style() const { return m_style; }
    void setStyle(int32_t style) { m_style = style; }
    const std::shared_ptr<BriskoChatsController>& chat() const { return m_chat; }

private:
    int32_t m_style = 0;
    std::shared_ptr<BriskoChatsController> m_chat;
};
