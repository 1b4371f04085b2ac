#pragma once
// The thin recharge bar of the room screen: a button across the whole bar that runs the
// recharge block, a close button at its right end that removes the bar (and then tells the
// close block, so that what lay under the bar can take its place), and a red line along its
// bottom. Main thread.

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>

class RechargeBarView : public platform::ui::View {
public:
    static std::shared_ptr<RechargeBarView> initWithFrame(const platform::ui::Rect& frame);
    explicit RechargeBarView(const platform::ui::Rect& frame);

    void setRechargeBlock(std::function<void()> block) { m_rechargeBlock = std::move(block); }
    void setCloseBlock(std::function<void()> block) { m_closeBlock = std::move(block); }
    void rechargeBtnAction();
    // Removes the bar without running the block.
    void closeBtnAction();

    const std::shared_ptr<platform::ui::Button>& rechargeButton() const { return m_rechargeButton; }
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return m_closeButton; }
    const std::shared_ptr<platform::ui::View>& lineView() const { return m_line; }

    std::string className() const override { return "RechargeBarView"; }

private:
    void build(const platform::ui::Rect& frame);

    std::function<void()> m_rechargeBlock, m_closeBlock;
    std::shared_ptr<platform::ui::Button> m_rechargeButton, m_closeButton;
    std::shared_ptr<platform::ui::View> m_line;
};
